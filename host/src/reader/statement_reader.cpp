/*
 * Turns one statement file into JSON on standard output, in a process that first restricts itself.
 * The command line is parsed whole before any limit is set, so a wrong argument ends the run
 * early. The limits and the new-handler come next, and only then is the file opened and parsed.
 * The answer is built in full before the first write, so a failure while parsing leaves standard
 * output empty.
 */
#include "statement_reader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "statement_answer.h"
#include "statement_file.h"

namespace veyra {
namespace {

bool parse_count(const char* text, std::uint64_t& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  // strtoull turns "-1" into a huge value instead of failing, hence the sign test; errno catches
  // overflow and *end trailing text such as "10s".
  if (errno != 0 || *end != '\0' || text[0] == '-') return false;
  value = parsed;
  return true;
}

void set_limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  setrlimit(resource, &limit);
}

bool write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

int run_statement_reader(int argc, char** argv) {
  std::uint64_t cpu_seconds = 0, memory_bytes = 0;
  const char* file = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // After "--" a FILE may begin with a dash. An option without its value, or a second FILE, ends
    // in kReaderUsage.
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--cpu-seconds" && i + 1 < argc) {
      if (!parse_count(argv[++i], cpu_seconds)) return kReaderUsage;
    } else if (options && argument == "--memory-bytes" && i + 1 < argc) {
      if (!parse_count(argv[++i], memory_bytes)) return kReaderUsage;
    } else if (!file && (!options || argument.empty() || argument[0] != '-')) {
      file = argv[i];
    } else {
      return kReaderUsage;
    }
  }
  if (!file) return kReaderUsage;

  // The limits come first: nothing of the file is read without them. A crash leaves no core.
  set_limit(RLIMIT_CORE, 0, 0);
  // With 10, SIGXCPU comes at 10 seconds of CPU time and SIGKILL at 11. Zero leaves the inherited
  // limit.
  if (cpu_seconds > 0) set_limit(RLIMIT_CPU, cpu_seconds, cpu_seconds + 1);
  if (memory_bytes > 0) set_limit(RLIMIT_AS, memory_bytes, memory_bytes);
  // An allocation that fails is the memory limit: said by the exit code, with nothing written.
  std::set_new_handler([] { _exit(kReaderOutOfMemory); });

  try {
    const std::string answer = read_statement_file(file).dump();
    return write_all(answer) ? 0 : kReaderFailed;
  } catch (const std::bad_alloc&) {
    _exit(kReaderOutOfMemory);
  } catch (const std::exception&) {
    return kReaderFailed;
  }
}

}  // namespace veyra
