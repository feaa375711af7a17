// libFuzzer target: a statement file read as the host reads it, libofx and all. Each input is
// written to a file and read by the reader in a child process (this same program, started again
// in its reader's role), under a per-input time limit and with leak detection off in the child:
// libofx's own leaks and slowness on damaged input are what the child is there to contain. The
// host's side runs here, with every check of the sanitizers: whatever the child does, the host
// answers the page with a file read or a refusal it knows, and whatever the reader writes when it
// ends well passes the host's check of it (the two never disagree).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "poll_loop.h"
#include "reader_process.h"
#include "statement_answer.h"
#include "statement_reader.h"

namespace {

constexpr const char* kReaderRole = "VEYRA_FUZZ_AS_STATEMENT_READER";
// A sanitizer's report in the child ends it with this code.
constexpr int kChildReport = 86;

std::filesystem::path work_folder;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Started by the host's side below: be the reader, and nothing of the fuzzer.
  if (std::getenv(kReaderRole)) std::_Exit(veyra::run_statement_reader(*argc, *argv));
  std::string folder = (std::filesystem::temp_directory_path() / "veyra-fuzz-statement-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  work_folder = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(work_folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = work_folder / "extrato.ofx";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  veyra::ReaderCommand command;
  std::error_code ignored;
  command.executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
  command.arguments = {"--cpu-seconds", "2", "--", file.string()};
  command.environment = {std::string(kReaderRole) + "=1",
                         "ASAN_OPTIONS=detect_leaks=0:exitcode=" + std::to_string(kChildReport),
                         "UBSAN_OPTIONS=exitcode=" + std::to_string(kChildReport)};
  command.quiet = false;  // a sanitizer's report from the child is shown
  command.time_limit = std::chrono::seconds(3);
  command.output_limit = veyra::kReaderOutputLimit;

  veyra::PollLoop loop;
  std::optional<veyra::ReaderOutcome> outcome;
  veyra::ReaderProcess process(loop, command, [&](veyra::ReaderOutcome ended) { outcome = std::move(ended); });
  check(loop.run_until([&] { return outcome.has_value(); }, std::chrono::seconds(8)));

  const nlohmann::json answer = veyra::statement_answer(*outcome, "extrato.ofx");
  check(answer.is_object() && answer.value("fileName", "") == "extrato.ofx");
  if (outcome->end == veyra::ReaderOutcome::End::Exited && outcome->code == 0) {
    // What the reader writes, the host accepts.
    check(veyra::checked_reader_answer(outcome->output, "extrato.ofx").has_value());
  }
  if (outcome->end == veyra::ReaderOutcome::End::Exited && outcome->code == kChildReport)
    std::fprintf(stderr, "statement_reader fuzzer: a sanitizer reported in the reader (contained, see above)\n");
  return 0;
}
