#include "statement_file.h"

#include <libofx/libofx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;

json failure(std::string_view code, const std::string& file_name) { return {{"error", code}, {"fileName", file_name}}; }

std::string trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  size_t start = 0, end = text.size();
  while (start < end && space(text[start])) ++start;
  while (end > start && space(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

bool looks_like_ofx(std::string_view bytes) {
  return contains_ignoring_case(bytes.substr(0, 4096), "ofxheader") || contains_ignoring_case(bytes, "<ofx>");
}

const char* account_type_name(int type) {
  switch (type) {
    case OfxAccountData::OFX_CHECKING: return "checking";
    case OfxAccountData::OFX_SAVINGS: return "savings";
    case OfxAccountData::OFX_MONEYMRKT: return "moneymarket";
    case OfxAccountData::OFX_CREDITLINE: return "creditline";
    case OfxAccountData::OFX_CMA: return "cma";
    case OfxAccountData::OFX_CREDITCARD: return "creditcard";
    case OfxAccountData::OFX_INVESTMENT: return "investment";
    case OfxAccountData::OFX_401K: return "401k";
  }
  return "other";
}

struct Collected {
  std::vector<json> statements;                       // in the order their accounts appeared
  std::map<std::string, size_t> by_key;               // account key -> index in statements
  std::vector<std::pair<std::string, json>> entries;  // account key, entry
  std::vector<std::string> statement_keys;            // the account of each statement libofx reported, in order
  bool bad_text = false;                              // a text that is not UTF-8 after conversion
};

// When `valid` is 0 the value is not read. Bad UTF-8 gives an empty text and sets bad_text for
// good, so one bad field makes read_ofx refuse the whole file.
std::string text_of(const char* value, int valid, Collected& collected) {
  if (!valid) return {};
  std::string text = trimmed(value);
  if (!is_valid_utf8(text)) {
    collected.bad_text = true;
    return {};
  }
  return text;
}

json& statement_for(Collected& collected, const std::string& key) {
  auto found = collected.by_key.find(key);
  if (found != collected.by_key.end()) return collected.statements[found->second];
  collected.by_key[key] = collected.statements.size();
  collected.statements.push_back({{"accountKey", key},
                                  {"bankId", ""},
                                  {"branchId", ""},
                                  {"accountNumber", ""},
                                  {"accountType", "other"},
                                  {"currency", ""},
                                  {"closingBalance", nullptr},
                                  {"entries", json::array()}});
  return collected.statements.back();
}

// A second call for the same key updates the same statement. Type and currency change only when a
// value is present; the other fields are overwritten even with an empty text.
int on_account(const OfxAccountData data, void* context) {
  auto& collected = *static_cast<Collected*>(context);
  const std::string key = text_of(data.account_id, data.account_id_valid, collected);
  json& statement = statement_for(collected, key);
  statement["bankId"] = text_of(data.bank_id, data.bank_id_valid, collected);
  statement["branchId"] = text_of(data.branch_id, data.branch_id_valid, collected);
  statement["accountNumber"] = text_of(data.account_number, data.account_number_valid, collected);
  if (data.account_type_valid) statement["accountType"] = account_type_name(data.account_type);
  const std::string currency = text_of(data.currency, data.currency_valid, collected);
  if (!currency.empty()) statement["currency"] = currency;
  return 0;
}

// Called once for each statement of the file, in file order (before its entries).
int on_statement(const OfxStatementData data, void* context) {
  auto& collected = *static_cast<Collected*>(context);
  const std::string key = text_of(data.account_id, data.account_id_valid, collected);
  collected.statement_keys.push_back(key);
  if (!data.account_id_valid || !data.currency_valid) return 0;
  statement_for(collected, key)["currency"] = text_of(data.currency, 1, collected);
  return 0;
}

// The date is left out and the amount is provisional: read_ofx adds the one and may void the other
// from the raw text. A number that is not finite becomes null, as JSON cannot express it.
int on_transaction(const OfxTransactionData data, void* context) {
  auto& collected = *static_cast<Collected*>(context);
  json entry = {{"fitId", text_of(data.fi_id, data.fi_id_valid, collected)},
                {"name", text_of(data.name, data.name_valid, collected)},
                {"memo", text_of(data.memo, data.memo_valid, collected)},
                {"amount", data.amount_valid && std::isfinite(data.amount) ? json(data.amount) : json(nullptr)}};
  collected.entries.emplace_back(text_of(data.account_id, data.account_id_valid, collected), std::move(entry));
  return 0;
}

// libofx keeps its message switches in globals and reads whole files through OpenSP; one
// parse at a time, with every message off (it would otherwise write to stderr).
std::mutex libofx_mutex;

Collected parse_with_libofx(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> hold(libofx_mutex);
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg = ofx_DEBUG5_msg =
      ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
  Collected collected;
  LibofxContextPtr context = libofx_get_new_context();
  ofx_set_account_cb(context, on_account, &collected);
  ofx_set_statement_cb(context, on_statement, &collected);
  ofx_set_transaction_cb(context, on_transaction, &collected);
  // The return value says little: libofx reports any departure from the DTD (a missing
  // balance, say) as a failure while still delivering every entry. What was delivered, and
  // the checks around it, decide.
  libofx_proc_file(context, file.c_str(), OFX);
  libofx_free_context(context);
  return collected;
}

// A private copy of the checked bytes for libofx, which reads only from a path: what it
// parses is exactly what was checked, whatever happens to the user's file meanwhile. It lies
// in the temporary folder, which the host makes private to each read (TMPDIR), so libofx's
// own temporary file and OpenSP's look-up of a "catalog" beside the file stay in it too.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(std::string_view bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veyra-statement-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
    // Stored only now, because mkstemp has overwritten the XXXXXX in the pattern with the name it
    // chose.
    path_ = pattern;
    size_t written = 0;
    while (written < bytes.size()) {
      // A write may take fewer bytes than asked, so the loop goes on from the count reached; a
      // call interrupted by a signal is repeated.
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        // errno is saved before close can change it. The file is removed here because the
        // destructor does not run when the constructor throws.
        const int error = errno;
        ::close(fd);
        std::filesystem::remove(path_);
        throw std::system_error(error, std::generic_category(), "write");
      }
      written += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  ~TemporaryCopy() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The balance the bank gives at the statement's end, or null.
json closing_balance(const RawBalance& raw) {
  if (!raw.present || !readable_amount(raw.amount)) return nullptr;
  const double amount = amount_value(raw.amount);
  if (!std::isfinite(amount)) return nullptr;
  const std::string date = calendar_date(raw.date);
  return {{"amount", amount}, {"date", date.empty() ? json(nullptr) : json(date)}};
}

json read_ofx(std::string_view bytes, const std::string& file_name) {
  if (!contains_ignoring_case(bytes, "</ofx>")) return failure("truncated", file_name);
  const OfxText text = ofx_text_for_libofx(bytes);
  if (text.kind == OfxText::Kind::Refused) return failure("charset", file_name);
  const RawStatementFile raw = raw_statement_file(bytes);
  // libofx ends a text at a NUL byte. Inside an entry that entry is refused (below); anywhere
  // else (an account's number, the header) nothing of the file can be trusted whole.
  if (raw.nul_bytes != raw.nul_bytes_in_entries) return failure("damaged", file_name);

  Collected collected;
  {
    TemporaryCopy copy(text.kind == OfxText::Kind::Copy ? std::string_view(text.bytes) : bytes);
    collected = parse_with_libofx(copy.path());
  }
  if (collected.bad_text) return failure("charset", file_name);
  if (collected.entries.empty()) return failure("no_entries", file_name);
  if (raw.entries.size() != collected.entries.size()) return failure("damaged", file_name);

  // libofx reports the statements in file order, as the raw scan finds them; when the two
  // disagree (a statement libofx could not make out) no balance is given rather than a wrong one.
  if (raw.statements.size() == collected.statement_keys.size()) {
    for (size_t i = 0; i < raw.statements.size(); ++i)
      statement_for(collected, collected.statement_keys[i])["closingBalance"] = closing_balance(raw.statements[i]);
  }

  for (size_t i = 0; i < collected.entries.size(); ++i) {
    auto& [key, entry] = collected.entries[i];
    const RawEntry& source = raw.entries[i];
    const std::string date = calendar_date(source.date);
    entry["date"] = date.empty() ? json(nullptr) : json(date);
    entry["type"] = transaction_type(source.type);
    if (!readable_amount(source.amount)) entry["amount"] = nullptr;
    if (date.empty()) entry["problem"] = "date";
    else if (entry["amount"].is_null()) entry["problem"] = "amount";
    else if (source.has_nul) entry["problem"] = "text";
    statement_for(collected, key)["entries"].push_back(std::move(entry));
  }
  json statements = json::array();
  for (json& statement : collected.statements) {
    if (statement["entries"].empty()) continue;
    const std::string currency = statement["currency"].get<std::string>();
    if (!currency.empty() && ascii_lower(currency) != "brl") {
      json refused = failure("currency", file_name);
      refused["currency"] = currency;
      return refused;
    }
    statements.push_back(std::move(statement));
  }
  json answer = {{"format", "ofx"}, {"fileName", file_name}, {"statements", std::move(statements)}};
  if (text.read_as_utf8) answer["readAsUtf8"] = true;
  return answer;
}

}  // namespace

json read_statement_bytes(std::string_view bytes, const std::string& file_name) {
  if (bytes.size() > kStatementFileLimit) return failure("too_large", file_name);
  if (trimmed(bytes).empty()) return failure("empty", file_name);
  const std::string extension = ascii_lower(std::filesystem::path(file_name).extension().string());
  if (looks_like_ofx(bytes)) return read_ofx(bytes, file_name);
  if (extension == ".ofx" || extension == ".qfx") return failure("not_ofx", file_name);
  if (extension != ".csv") return failure("unknown_type", file_name);
  if (is_valid_utf8(bytes)) return {{"format", "csv"}, {"fileName", file_name}, {"text", bytes}, {"encoding", "utf-8"}};
  return {
      {"format", "csv"}, {"fileName", file_name}, {"text", windows1252_to_utf8(bytes)}, {"encoding", "windows-1252"}};
}

json read_statement_file(const std::filesystem::path& file) {
  const std::string shown = shown_file_name(file);
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return failure("unreadable", shown);
  if (static_cast<unsigned long long>(info.st_size) > kStatementFileLimit) return failure("too_large", shown);
  const SmallFile read = read_small_file(file, kStatementFileLimit);
  if (read.status != SmallFile::Status::Read) return failure("unreadable", shown);
  return read_statement_bytes(read.text, shown);
}

}  // namespace veyra
