/*
 * Turns statement bytes into one JSON answer, either data or an error code. The content, then the
 * extension, decides between OFX and CSV. For OFX, libofx parses a temporary copy while its
 * callbacks fill a Collected, and a plain scan of the same bytes supplies the raw dates and
 * amounts. The two lists are joined by position, so both must keep file order and agree in length.
 */
#include "statement_file.h"

#include <libofx/libofx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;

json failure(std::string_view code, const std::string& file_name) {
  return {{"error", code}, {"fileName", file_name}};
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for negative values, which bytes from 0x80 up are
  // where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(start, end - start));
}

bool has_non_ascii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The header word is sought only in the first 4096 bytes but the tag in the whole text, so a file
// without a header still counts.
bool looks_like_ofx(std::string_view bytes) {
  const std::string head = lower(bytes.substr(0, 4096));
  return head.find("ofxheader") != std::string::npos || lower(bytes).find("<ofx>") != std::string::npos;
}

// The value of a header line "NAME:value" of an OFX 1.x file, or of the XML declaration's
// encoding, lower-cased; empty when absent.
std::string header_value(std::string_view bytes, std::string_view name) {
  const std::string head = lower(bytes.substr(0, 4096));
  const std::string key = lower(name) + ":";
  size_t at = 0;
  while ((at = head.find(key, at)) != std::string::npos) {
    // A match counts only at the start of a line; in "xcharset:1252" the key "charset:" is passed
    // over and the search goes on behind it.
    if (at == 0 || head[at - 1] == '\n' || head[at - 1] == '\r') {
      size_t end = head.find_first_of("\r\n", at);
      return trimmed(head.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size()));
    }
    at += key.size();
  }
  return {};
}

std::string xml_encoding(std::string_view bytes) {
  const std::string head = lower(bytes.substr(0, 512));
  if (head.find("<?xml") == std::string::npos) return {};
  size_t at = head.find("encoding=");
  if (at == std::string::npos) return "utf-8";  // XML's own default
  at += 9;
  if (at >= head.size()) return {};
  // The value ends at the same quote character that opened it. Without a closing one the result is
  // empty, and charset_agrees turns to the header lines.
  const char quote = head[at];
  const size_t end = head.find(quote, at + 1);
  return end == std::string::npos ? std::string() : head.substr(at + 1, end - at - 1);
}

// Whether the file's declared character set agrees with its bytes. Plain ASCII always does.
// A single-byte set (1252, Latin-1) whose bytes read as UTF-8 with accented letters is a file
// saved as UTF-8 under the wrong header; a missing set leaves accents unreadable.
bool charset_agrees(std::string_view bytes) {
  if (!has_non_ascii(bytes)) return true;
  std::string encoding = xml_encoding(bytes);
  if (encoding.empty()) {
    const std::string declared = header_value(bytes, "ENCODING");
    const std::string charset = header_value(bytes, "CHARSET");
    if (declared == "utf-8" || declared == "utf8") encoding = "utf-8";
    else if (charset == "1252" || charset == "windows-1252" || charset == "iso-8859-1" || charset == "8859-1" ||
             charset == "latin1" || charset == "iso8859-1")
      encoding = "single-byte";
  } else if (encoding == "utf8") {
    encoding = "utf-8";
  } else if (encoding == "windows-1252" || encoding == "iso-8859-1" || encoding == "latin1") {
    encoding = "single-byte";
  }
  if (encoding == "utf-8") return is_valid_utf8(bytes);
  // In windows-1252 an accented e is the lone byte E9, which before a plain letter is not UTF-8,
  // so the header is believed. The pair C3 A9 is valid UTF-8 and contradicts it.
  if (encoding == "single-byte") return !is_valid_utf8(bytes);
  return false;
}

// The raw texts of <DTPOSTED> and <TRNAMT> of each <STMTTRN>, in file order. libofx reads
// unreadable dates as "now" and unreadable amounts as 0 without a word, so the page must see
// which rows the bank wrote badly.
struct RawEntry {
  std::string date;
  std::string amount;
};

// Reads from behind the tag to the next '<', so an element needs no closing tag:
// "<TRNAMT>-12.50<FITID>7" gives "-12.50".
std::string element_text(std::string_view block, std::string_view tag) {
  const size_t at = block.find(tag);
  if (at == std::string_view::npos) return {};
  const size_t start = at + tag.size();
  const size_t end = block.find('<', start);
  return trimmed(block.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Gives one element for each opening tag, with empty texts where the date or amount is absent,
// because read_ofx compares the count and pairs by index.
std::vector<RawEntry> raw_entries(std::string_view bytes) {
  std::vector<RawEntry> entries;
  constexpr std::string_view kOpen = "<STMTTRN>";
  size_t at = 0;
  while ((at = bytes.find(kOpen, at)) != std::string_view::npos) {
    const size_t start = at + kOpen.size();
    size_t end = bytes.find("</STMTTRN>", start);
    // The entry ends at its closing tag or the next opening tag, whichever comes first. npos is
    // the largest size_t, so it survives the minimum only when neither was found; the block then
    // runs to the end.
    end = std::min(end, bytes.find(kOpen, start));
    const std::string_view block = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    entries.push_back({element_text(block, "<DTPOSTED>"), element_text(block, "<TRNAMT>")});
    at = start;
  }
  return entries;
}

// "YYYYMMDD..." as "YYYY-MM-DD" when it names a real calendar day, else empty. The bank's own
// calendar day is kept: no time zone may move an entry to the day before or after.
std::string calendar_date(const std::string& raw) {
  if (raw.size() < 8) return {};
  for (int i = 0; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(raw[i]))) return {};
  // The ninth character may be a digit of the time, a '[' or a '.'; "20240131x" is refused.
  // Nothing after that character is looked at.
  if (raw.size() > 8 && std::isdigit(static_cast<unsigned char>(raw[8])) == 0 && raw[8] != '[' && raw[8] != '.') return {};
  const int year = std::stoi(raw.substr(0, 4)), month = std::stoi(raw.substr(4, 2)), day = std::stoi(raw.substr(6, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || month < 1 || month > 12 || day < 1) return {};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // 20240229 passes, as 2024 divides by 4 and not by 100. 20230229 fails against the 28 in kDays,
  // and so does 19000229, as 1900 divides by 100 but not by 400.
  if (day > (month == 2 && leap ? 29 : kDays[month - 1])) return {};
  return raw.substr(0, 4) + "-" + raw.substr(4, 2) + "-" + raw.substr(6, 2);
}

// An OFX amount: an optional sign, digits, and at most one decimal point or comma. Thousands
// separators ("1.234,56") are not OFX and would be misread, so they make the row unreadable.
bool readable_amount(const std::string& raw) {
  size_t i = 0;
  if (i < raw.size() && (raw[i] == '+' || raw[i] == '-')) ++i;
  int digits = 0, separators = 0;
  // "-1234,56" counts six digits and one separator and passes. "1.234,56" stops at the comma, its
  // second separator; a lone "-" ends with no digit and fails.
  for (; i < raw.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(raw[i]))) ++digits;
    else if ((raw[i] == '.' || raw[i] == ',') && separators == 0) ++separators;
    else return false;
  }
  return digits > 0;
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

// What the callbacks gather during one parse. Entries stay in one flat list, in the order
// delivered, because read_ofx must pair them with raw_entries by index before it sorts them into
// accounts.
struct Collected {
  std::vector<json> statements;            // in the order their accounts appeared
  // Holds an index and not a pointer, because the vector may move its elements when it grows.
  std::map<std::string, size_t> by_key;    // account key -> index in statements
  std::vector<std::pair<std::string, json>> entries;  // account key, entry
  bool bad_text = false;                   // a text that is not UTF-8 after conversion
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

// Appends a statement with default fields for a new key, so an entry whose account was never
// announced still has a place. The reference holds only until a later call appends.
json& statement_for(Collected& collected, const std::string& key) {
  auto found = collected.by_key.find(key);
  if (found != collected.by_key.end()) return collected.statements[found->second];
  collected.by_key[key] = collected.statements.size();
  collected.statements.push_back({{"accountKey", key}, {"bankId", ""}, {"branchId", ""}, {"accountNumber", ""},
                                  {"accountType", "other"}, {"currency", ""}, {"entries", json::array()}});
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

int on_statement(const OfxStatementData data, void* context) {
  auto& collected = *static_cast<Collected*>(context);
  // Without an account id there is no statement to attach to, and without a currency there is
  // nothing to add.
  if (!data.account_id_valid || !data.currency_valid) return 0;
  json& statement = statement_for(collected, text_of(data.account_id, 1, collected));
  statement["currency"] = text_of(data.currency, 1, collected);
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
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
      ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
  Collected collected;
  LibofxContextPtr context = libofx_get_new_context();
  // The callbacks write through this pointer to a local, so it must outlive libofx_proc_file,
  // during which they run.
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
// parses is exactly what was checked, whatever happens to the user's file meanwhile.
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

json read_ofx(std::string_view bytes, const std::string& file_name) {
  // Tested first, so a file that lacks its closing tag is reported as truncated even if its
  // character set disagrees too.
  if (lower(bytes).find("</ofx>") == std::string::npos) return failure("truncated", file_name);
  if (!charset_agrees(bytes)) return failure("charset", file_name);

  // Must live until the parse is over, since its destructor deletes the file.
  TemporaryCopy copy(bytes);
  Collected collected = parse_with_libofx(copy.path());
  if (collected.bad_text) return failure("charset", file_name);
  if (collected.entries.empty()) return failure("no_entries", file_name);
  const std::vector<RawEntry> raw = raw_entries(bytes);
  // With 12 opening tags and 11 delivered entries, index i could join one entry's amount to
  // another's date, so the file is refused.
  if (raw.size() != collected.entries.size()) return failure("damaged", file_name);

  for (size_t i = 0; i < collected.entries.size(); ++i) {
    auto& [key, entry] = collected.entries[i];
    const std::string date = calendar_date(raw[i].date);
    entry["date"] = date.empty() ? json(nullptr) : json(date);
    // Without this, the 0 that libofx gives for an unreadable amount would pass as a real zero.
    if (!readable_amount(raw[i].amount)) entry["amount"] = nullptr;
    // An entry carries one problem at most: a bad date takes precedence over a bad amount.
    if (date.empty()) entry["problem"] = "date";
    else if (entry["amount"].is_null()) entry["problem"] = "amount";
    statement_for(collected, key)["entries"].push_back(std::move(entry));
  }
  json statements = json::array();
  for (json& statement : collected.statements) {
    // Accounts without entries are dropped before the currency test, so an empty account in
    // dollars does not cause a refusal.
    if (statement["entries"].empty()) continue;
    const std::string currency = statement["currency"].get<std::string>();
    // An absent currency is let through; a single statement in anything but BRL refuses the whole
    // file.
    if (!currency.empty() && lower(currency) != "brl") {
      json refused = failure("currency", file_name);
      refused["currency"] = currency;
      return refused;
    }
    statements.push_back(std::move(statement));
  }
  return {{"format", "ofx"}, {"fileName", file_name}, {"statements", std::move(statements)}};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t code;
    // C0 and C1 could only spell codes below 0x80, and F5 upwards codes above U+10FFFF, so none of
    // them may lead. `extra` counts the bytes that follow; `code` starts with the payload bits of
    // the first.
    if (c >= 0xC2 && c <= 0xDF) extra = 1, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, code = c & 0x07;
    else return false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n) return false;
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
      // sign.
      code = (code << 6) | (next & 0x3F);
    }
    // Catches what the byte tests let through: E0 80 AF yields 0x2F, an overlong form, and ED A0
    // 80 yields the surrogate 0xD800.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

std::string windows1252_to_utf8(std::string_view bytes) {
  // 0x80-0x9F of windows-1252; 0 marks the bytes it leaves undefined.
  static constexpr uint16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                         0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    uint32_t code = c;
    // Outside 0x80-0x9F a byte equals its Unicode code: 0xE9 becomes C3 A9. Byte 0x80 maps to
    // 0x20AC and takes three bytes. No code exceeds 0xFFFD, so a four-byte form is not needed.
    if (c >= 0x80 && c <= 0x9F) code = kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

json read_statement_bytes(std::string_view bytes, const std::string& file_name) {
  if (bytes.size() > kStatementFileLimit) return failure("too_large", file_name);
  if (trimmed(bytes).empty()) return failure("empty", file_name);
  const std::string extension = lower(std::filesystem::path(file_name).extension().string());
  // Content goes before the extension, so OFX text in a file named .csv is still read as OFX.
  if (looks_like_ofx(bytes)) return read_ofx(bytes, file_name);
  if (extension == ".ofx" || extension == ".qfx") return failure("not_ofx", file_name);
  if (extension != ".csv") return failure("unknown_type", file_name);
  if (is_valid_utf8(bytes)) return {{"format", "csv"}, {"fileName", file_name}, {"text", bytes}, {"encoding", "utf-8"}};
  // Each byte has a conversion, if only to U+FFFD, so a CSV that is not UTF-8 is still passed on.
  return {{"format", "csv"}, {"fileName", file_name}, {"text", windows1252_to_utf8(bytes)}, {"encoding", "windows-1252"}};
}

json read_statement_file(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // The name goes into the JSON answer, whose texts must be UTF-8, while a Linux file name may
  // hold other bytes.
  const std::string shown = is_valid_utf8(name) ? name : windows1252_to_utf8(name);
  struct stat info{};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return failure("unreadable", shown);
  // read_small_file answers Refused for a large file as for other causes, so the size is tested
  // here to report too_large. A file that grows past the limit afterwards comes out as unreadable.
  if (static_cast<unsigned long long>(info.st_size) > kStatementFileLimit) return failure("too_large", shown);
  const SmallFile read = read_small_file(file, kStatementFileLimit);
  if (read.status != SmallFile::Status::Read) return failure("unreadable", shown);
  return read_statement_bytes(read.text, shown);
}

}  // namespace veyra
