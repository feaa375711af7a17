// The host's side of reading a statement file: it starts the reader program
// (host/src/reader/statement_reader.h) in a child process with time and memory limits, and
// makes the page's answer of how the child ended and of what it wrote, which is outside input
// like the file itself: every field and type is checked to be what the reader writes
// (statement_file.h), and anything else refuses the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main_loop.h"
#include "reader_process.h"

namespace veyra {

// The reader's exit codes besides 0 (its answer is on standard output).
inline constexpr int kReaderUsage = 2;
inline constexpr int kReaderOutOfMemory = 3;
inline constexpr int kReaderFailed = 4;

// The executable's name, installed in the same folder as the application's executable (the
// build tree) or in ../libexec/veyra/ beside it (the package).
inline constexpr const char* kStatementReaderName = "veyra-statement-reader";

struct StatementReaderSetup {
  std::filesystem::path executable;
  // Wall clock and CPU time of one read (the CPU limit in whole seconds, rounded up).
  std::chrono::milliseconds time_limit{10000};
  // The reader's address space; 0: none (a reader built with AddressSanitizer needs far more).
  std::uint64_t memory_limit = std::uint64_t{1} << 30;
  std::vector<std::string> environment;  // "NAME=value" for the reader, over the host's own
  bool quiet = true;                     // the reader's standard error to /dev/null
};

// The most a reader may write: a 20 MiB CSV whose every byte JSON escapes as \u00XX, and room.
inline constexpr std::size_t kReaderOutputLimit = std::size_t{8} * 20 * 1024 * 1024;

// Starts reading `file`; `done` runs once on the loop with the page's answer: what
// read_statement_file gives (statement_file.h), a refusal of the host's own —
// {"error": "too_complex"} (over the time or memory limit), {"error": "reader_failed"} (the
// reader could not start, crashed, or wrote something it never writes) — or null when the
// read was cancelled (ReaderProcess::cancel). "fileName" is always the host's own.
std::unique_ptr<ReaderProcess> start_statement_read(MainLoop& loop, const StatementReaderSetup& setup,
                                                    const std::filesystem::path& file,
                                                    std::function<void(nlohmann::json)> done);

// The page's answer for a reader that ended as `outcome`, reading a file shown as `file_name`.
nlohmann::json statement_answer(const ReaderOutcome& outcome, const std::string& file_name);

// The reader's answer when `text` is exactly what the reader writes (statement_file.h), with
// "fileName" set to `file_name`; nullopt for anything else.
std::optional<nlohmann::json> checked_reader_answer(std::string_view text, const std::string& file_name);

// Where the reader is: VEYRA_STATEMENT_READER when set (tests use it to put a failing reader in
// its place), else kStatementReaderName beside `executable` (the running program), else in
// ../libexec/veyra/ from there.
std::filesystem::path statement_reader_path(const std::function<std::optional<std::string>(const char*)>& env,
                                            const std::filesystem::path& executable);

}  // namespace veyra
