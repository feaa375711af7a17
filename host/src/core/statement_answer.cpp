/*
 * Starts the statement reader in a child process and turns however that child ended into one JSON
 * answer for the page. A read begins by building the command line and its limits; when the process
 * reports its outcome on the loop, the outcome is mapped either to a refusal or, for exit code 0,
 * to the reader's own output after checking. The check runs from the outside in: nesting depth on
 * the raw text, then parsing, then the exact keys and types of each level. No state is kept
 * between reads.
 */
#include "statement_answer.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "statement_text.h"

namespace veyra {
namespace {

using nlohmann::json;

// Codes the reader writes, and those the host adds.
constexpr std::array<std::string_view, 10> kReaderErrors = {"unreadable", "too_large",   "empty",   "not_ofx",
                                                            "truncated",  "damaged",     "charset", "no_entries",
                                                            "currency",   "unknown_type"};
constexpr std::array<std::string_view, 9> kAccountTypes = {
    "checking", "savings", "moneymarket", "creditline", "cma", "creditcard", "investment", "401k", "other"};

// The type test must come first, since get_ref throws on a value that is not a string.
template <size_t N>
bool one_of(const json& value, const std::array<std::string_view, N>& names) {
  return value.is_string() && std::find(names.begin(), names.end(), value.get_ref<const std::string&>()) != names.end();
}

json refusal(std::string_view code, const std::string& file_name) { return {{"error", code}, {"fileName", file_name}}; }

// Whether `text` nests arrays and objects at most `depth` deep (strings skipped), so that no
// answer makes the parser, or a later walk over its value, go deeper than the reader ever does.
bool shallow_enough(std::string_view text, int depth) {
  int level = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With depth 5, five containers may be open at once and the sixth opening bracket refuses
      // the text.
      if (++level > depth) return false;
    } else if (c == ']' || c == '}') {
      // Stray closing brackets can take the level below zero, but the parser then refuses such
      // text at the first of them.
      --level;
    }
  }
  return true;
}

// An object with exactly the `required` keys, and perhaps some of the `optional` ones.
bool has_keys(const json& value, std::initializer_list<std::string_view> required,
              std::initializer_list<std::string_view> optional = {}) {
  // Each required key must be there, then the count of known keys is compared with the object's
  // size, so one unknown key makes them differ: 4 required and 1 optional present give 5, and a
  // sixth member fails. The two lists must not share a name, or it would be counted twice.
  if (!value.is_object()) return false;
  size_t present = 0;
  for (std::string_view key : required) {
    if (!value.contains(key)) return false;
    ++present;
  }
  for (std::string_view key : optional) present += value.contains(key) ? 1 : 0;
  return present == value.size();
}

// A text of the file as libofx gave it: a C string, so never with a NUL.
bool is_text(const json& value) {
  return value.is_string() && value.get_ref<const std::string&>().find('\0') == std::string::npos;
}

// An empty text passes as no currency given, and letter case is ignored.
bool is_brl_or_none(const json& value) {
  return is_text(value) &&
         (value.get_ref<const std::string&>().empty() || ascii_lower(value.get_ref<const std::string&>()) == "brl");
}

bool is_date_or_null(const json& value) {
  return value.is_null() || (value.is_string() && is_calendar_date(value.get_ref<const std::string&>()));
}

bool is_entry(const json& entry) {
  // This goes first because operator[] on a const json requires the key to exist; the lookups
  // below rely on it.
  if (!has_keys(entry, {"fitId", "type", "date", "amount", "name", "memo"}, {"problem"})) return false;
  for (const char* key : {"fitId", "name", "memo"})
    if (!is_text(entry[key])) return false;
  const json& type = entry["type"];
  if (!type.is_string() ||
      (!type.get_ref<const std::string&>().empty() && !is_transaction_type(type.get_ref<const std::string&>())))
    return false;
  const json& date = entry["date"];
  const json& amount = entry["amount"];
  if (!is_date_or_null(date) || !(amount.is_null() || amount.is_number())) return false;
  // The reader names the first thing wrong, in this order: the date, the amount, the texts.
  const std::string problem =
      entry.contains("problem") && entry["problem"].is_string() ? entry["problem"].get<std::string>() : "";
  // A "problem" that is present must be a non-empty string; one of another type was read as empty
  // above and is refused here too.
  if (entry.contains("problem") && problem.empty()) return false;
  // A null date decides alone, even when the amount is null as well: both null with "amount" as
  // the problem is refused.
  if (date.is_null()) return problem == "date";
  if (amount.is_null()) return problem == "amount";
  // With date and amount both present, the entry either has no problem or has one in its texts.
  return problem.empty() || problem == "text";
}

bool is_closing_balance(const json& balance) {
  if (balance.is_null()) return true;
  return has_keys(balance, {"amount", "date"}) && balance["amount"].is_number() && is_date_or_null(balance["date"]);
}

bool is_statement(const json& statement) {
  if (!has_keys(statement, {"accountKey", "bankId", "branchId", "accountNumber", "accountType", "currency",
                            "closingBalance", "entries"}))
    return false;
  for (const char* key : {"accountKey", "bankId", "branchId", "accountNumber"})
    if (!is_text(statement[key])) return false;
  if (!one_of(statement["accountType"], kAccountTypes) || !is_brl_or_none(statement["currency"]) ||
      !is_closing_balance(statement["closingBalance"]))
    return false;
  const json& entries = statement["entries"];
  // A statement without entries is refused here; the reader has the "no_entries" error for that.
  return entries.is_array() && !entries.empty() && std::all_of(entries.begin(), entries.end(), is_entry);
}

bool is_ofx_answer(const json& answer) {
  if (!has_keys(answer, {"format", "fileName", "statements"}, {"readAsUtf8"})) return false;
  // The flag is either left out or true; an explicit false is refused.
  if (answer.contains("readAsUtf8") && answer["readAsUtf8"] != true) return false;
  const json& statements = answer["statements"];
  return statements.is_array() && !statements.empty() &&
         std::all_of(statements.begin(), statements.end(), is_statement);
}

bool is_csv_answer(const json& answer) {
  return has_keys(answer, {"format", "fileName", "text", "encoding"}) && answer["text"].is_string() &&
         (answer["encoding"] == "utf-8" || answer["encoding"] == "windows-1252");
}

// Also decides the key set: "currency" must accompany the error of that name and may not appear
// with another one.
bool is_refusal(const json& answer) {
  if (!answer.contains("error") || !one_of(answer["error"], kReaderErrors)) return false;
  if (answer["error"] != "currency") return has_keys(answer, {"error", "fileName"});
  // Only another currency than the real refuses a file.
  return has_keys(answer, {"error", "fileName", "currency"}) && is_text(answer["currency"]) &&
         !answer["currency"].get_ref<const std::string&>().empty() && !is_brl_or_none(answer["currency"]);
}

}  // namespace

// The depth is checked before parsing, as the parser already builds the nested value.
std::optional<json> checked_reader_answer(std::string_view text, const std::string& file_name) {
  // The deepest answer: {"statements": [{"entries": [{...}]}]}, or a statement's balance.
  if (!shallow_enough(text, 5)) return std::nullopt;
  json answer = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // ends here.
  if (!answer.is_object() || !answer.contains("fileName") || !answer["fileName"].is_string()) return std::nullopt;
  bool valid = false;
  // An "error" key takes precedence over "format"; an answer with both fails the exact key check
  // of a refusal.
  if (answer.contains("error")) valid = is_refusal(answer);
  else if (answer.contains("format") && answer["format"] == "ofx") valid = is_ofx_answer(answer);
  else if (answer.contains("format") && answer["format"] == "csv") valid = is_csv_answer(answer);
  if (!valid) return std::nullopt;
  answer["fileName"] = file_name;
  return answer;
}

json statement_answer(const ReaderOutcome& outcome, const std::string& file_name) {
  using End = ReaderOutcome::End;
  switch (outcome.end) {
    case End::Cancelled: return nullptr;
    case End::OverTime: return refusal("too_complex", file_name);
    case End::Exited:
      // Exit code 0 alone is not enough: output that fails the check becomes "reader_failed".
      if (outcome.code == 0) {
        if (auto answer = checked_reader_answer(outcome.output, file_name)) return std::move(*answer);
        return refusal("reader_failed", file_name);
      }
      return refusal(outcome.code == kReaderOutOfMemory ? "too_complex" : "reader_failed", file_name);
    case End::Signaled:
      // The CPU limit: SIGXCPU at its soft value, SIGKILL at its hard one (or the system's
      // own killer, short of memory).
      return refusal(outcome.code == SIGXCPU || outcome.code == SIGKILL ? "too_complex" : "reader_failed", file_name);
    case End::OverOutput:
    case End::NotStarted: break;
  }
  return refusal("reader_failed", file_name);
}

std::unique_ptr<ReaderProcess> start_statement_read(MainLoop& loop, const StatementReaderSetup& setup,
                                                    const std::filesystem::path& file, std::function<void(json)> done) {
  ReaderCommand command;
  command.executable = setup.executable;
  // Rounded up, then at least 1: 1500 ms gives 2 seconds, and 0 ms gives 1.
  const auto cpu_seconds = std::chrono::ceil<std::chrono::seconds>(setup.time_limit).count();
  command.arguments = {"--cpu-seconds", std::to_string(std::max<long long>(1, cpu_seconds))};
  if (setup.memory_limit > 0) {
    command.arguments.emplace_back("--memory-bytes");
    command.arguments.push_back(std::to_string(setup.memory_limit));
  }
  // By the usual convention this ends the options, so a file name starting with a dash is still
  // taken as a file.
  command.arguments.emplace_back("--");
  command.arguments.push_back(file.string());
  command.environment = setup.environment;
  command.quiet = setup.quiet;
  command.time_limit = setup.time_limit;
  command.output_limit = kReaderOutputLimit;
  // The callback owns its copies of the name and of `done`, so it does not depend on `file` or
  // `setup` after this returns. The caller must keep the returned object until the answer comes:
  // destroying it earlier kills the child and `done` never runs.
  return std::make_unique<ReaderProcess>(
      loop, command, [done = std::move(done), name = shown_file_name(file)](const ReaderOutcome& outcome) {
        done(statement_answer(outcome, name));
      });
}

std::filesystem::path statement_reader_path(const std::function<std::optional<std::string>(const char*)>& env,
                                            const std::filesystem::path& executable) {
  // An empty variable counts as unset; a set one is used without checking that the file exists.
  if (auto chosen = env("VEYRA_STATEMENT_READER"); chosen && !chosen->empty()) return *chosen;
  const std::filesystem::path folder = executable.parent_path();
  std::error_code ignored;
  // The error_code overload does not throw on a file system error; the folder then counts as not
  // having the reader.
  if (std::filesystem::exists(folder / kStatementReaderName, ignored)) return folder / kStatementReaderName;
  // For /opt/app/bin/host this gives a path under /opt/app/libexec/veyra. It is not checked
  // either: a missing program shows up later as NotStarted, hence "reader_failed".
  return folder.parent_path() / "libexec" / "veyra" / kStatementReaderName;
}

}  // namespace veyra
