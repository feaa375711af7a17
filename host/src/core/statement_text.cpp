/*
 * Works out what a statement file's bytes say without an OFX parser. One path,
 * ofx_text_for_libofx, compares the declared character set with the bytes, then passes them as
 * they are, rewrites them as UTF-8 under a matching header, or refuses them. The other,
 * raw_statement_file, cuts out entries and balances by tag search and keeps their texts unparsed,
 * for calendar_date, readable_amount, amount_value and transaction_type to judge later. The
 * functions share no mutable state. Helpers that return a string_view point into the caller's
 * bytes, which must outlive the view.
 */
#include "statement_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace veyra {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && is_space(text[start])) ++start;
  while (end > start && is_space(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool has_non_ascii(std::string_view bytes) {
  // The cast matters where char is signed: there a byte such as 0xE9 is negative and would never
  // compare as 0x80 or more.
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower_char(a[i]) != lower_char(b[i])) return false;
  return true;
}

size_t find_ignoring_case(std::string_view text, std::string_view needle, size_t from = 0) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  const char first = lower_char(needle[0]);
  // The bound is written as a sum because text.size() - needle.size() would wrap round when the
  // text is shorter than the needle.
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (lower_char(text[i]) != first) continue;
    if (equals_ignoring_case(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

// The text of a leaf element inside `block`: what follows `tag` up to the next '<', trimmed.
std::string_view element_text(std::string_view block, std::string_view tag) {
  const size_t at = block.find(tag);
  if (at == std::string_view::npos) return {};
  const size_t start = at + tag.size();
  // OFX 1.x leaf elements may have no closing tag, so the next '<' ends the value whatever tag it
  // opens: "<TRNAMT>-12.50\n<FITID>7" gives "-12.50".
  const size_t end = block.find('<', start);
  return trimmed(block.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Where the XML declaration is, if the file has one: "<?xml" before any other markup.
size_t xml_declaration(std::string_view bytes) {
  const size_t first = bytes.find('<');
  if (first == std::string_view::npos) return std::string_view::npos;
  return equals_ignoring_case(bytes.substr(first, 5), "<?xml") ? first : std::string_view::npos;
}

// The XML declaration's encoding, lower-cased: "utf-8" when it names none (XML's default), and
// empty when the declaration is cut. Also where the name lies, for a rewrite.
struct XmlEncoding {
  std::string name;
  size_t value_start = std::string_view::npos;  // the first character of the name
  size_t value_end = std::string_view::npos;
  size_t declaration_end = std::string_view::npos;  // the '?' of "?>"
};

// The offsets returned count from the start of `bytes`, not of the declaration, so
// with_utf8_header can replace the name in place. An empty name with value_start unset means the
// declaration could not be read; "utf-8" with value_start unset means it names no encoding.
XmlEncoding xml_encoding(std::string_view bytes, size_t declaration) {
  XmlEncoding found;
  const size_t end = bytes.find("?>", declaration);
  if (end == std::string_view::npos) return found;
  found.declaration_end = end;
  const std::string_view text = bytes.substr(declaration, end - declaration);
  size_t at = find_ignoring_case(text, "encoding");
  if (at == std::string_view::npos) {
    found.name = "utf-8";
    return found;
  }
  // Steps over the 8 letters of "encoding"; XML allows white space on both sides of the '='.
  at += 8;
  while (at < text.size() && is_space(text[at])) ++at;
  if (at >= text.size() || text[at] != '=') return found;
  ++at;
  while (at < text.size() && is_space(text[at])) ++at;
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return found;
  // The closing quote must be the same character as the opening one, single or double.
  const size_t close = text.find(text[at], at + 1);
  if (close == std::string_view::npos) return found;
  found.name = ascii_lower(text.substr(at + 1, close - at - 1));
  found.value_start = declaration + at + 1;
  found.value_end = declaration + close;
  return found;
}

// A header line "NAME:value" of an OFX 1.x file (the lines before the first '<'): where the line
// starts and ends, and its value lower-cased.
struct HeaderLine {
  size_t start = std::string_view::npos;
  size_t end = std::string_view::npos;  // the line break (or the header's end)
  std::string value;
};

HeaderLine header_line(std::string_view bytes, std::string_view name) {
  HeaderLine found;
  // With no '<' in the bytes, find gives npos and the min makes the whole text the header.
  const std::string_view header = bytes.substr(0, std::min(bytes.find('<'), bytes.size()));
  size_t line = 0;
  while (line < header.size()) {
    // Either character ends a line, so CRLF yields an extra empty line between the two, which the
    // length test below skips.
    size_t end = header.find_first_of("\r\n", line);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view text = trimmed(header.substr(line, end - line));
    // The length test comes first because it keeps text[name.size()] in range. The colon must
    // follow the name directly, so a longer name that merely begins with this one does not match.
    if (text.size() > name.size() && text[name.size()] == ':' &&
        equals_ignoring_case(text.substr(0, name.size()), name)) {
      found.start = line;
      found.end = end;
      found.value = ascii_lower(trimmed(text.substr(name.size() + 1)));
      return found;
    }
    line = end + 1;
  }
  return found;
}

bool names_utf8(std::string_view name) { return name == "utf-8" || name == "utf8"; }

// Expects a lower-cased name, as header_line and xml_encoding give it. The Latin-1 names stand
// beside windows-1252 because both lead to the same conversion; the two sets differ only in
// 0x80-0x9F.
bool names_single_byte(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "1252", "windows-1252", "cp1252", "iso-8859-1", "8859-1", "iso8859-1", "latin1", "latin-1", "iso_8859-1"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// The copy's text with a header that says UTF-8: the XML declaration's encoding, or the OFX 1.x
// header's ENCODING (CHARSET then says NONE), added when missing.
std::string with_utf8_header(std::string text) {
  const size_t declaration = xml_declaration(text);
  if (declaration != std::string_view::npos) {
    const XmlEncoding encoding = xml_encoding(text, declaration);
    // A declaration that names no encoding is left alone, since UTF-8 is already XML's default.
    if (encoding.value_start != std::string_view::npos)
      text.replace(encoding.value_start, encoding.value_end - encoding.value_start, "UTF-8");
    return text;
  }
  const HeaderLine charset = header_line(text, "CHARSET");
  if (charset.start != std::string_view::npos) text.replace(charset.start, charset.end - charset.start, "CHARSET:NONE");
  // Looked up only after CHARSET is rewritten, because that can shift the text:
  // "CHARSET:ISO-8859-1" shrinks from 18 characters to 12, and offsets taken earlier would be 6
  // too far for a later line.
  const HeaderLine encoding = header_line(text, "ENCODING");
  if (encoding.start != std::string_view::npos)
    text.replace(encoding.start, encoding.end - encoding.start, "ENCODING:UTF-8");
  else text.insert(0, "ENCODING:UTF-8\r\n");
  return text;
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
    // The lead byte gives the number of continuation bytes and the top bits of the code. 0xC0 and
    // 0xC1 could only begin overlong forms, and anything above 0xF4 lies beyond U+10FFFF, so they
    // fall through to the refusal.
    if (c >= 0xC2 && c <= 0xDF) extra = 1, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, code = c & 0x07;
    else return false;
    for (int k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the text is invalid, and this test keeps the read below
      // in range.
      if (i + k >= n) return false;
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 | 0x29 =
      // 0xE9.
      code = (code << 6) | (next & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 has the right shape but decodes to 0,
    // which is overlong for three bytes.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

std::string windows1252_to_utf8(std::string_view bytes) {
  // 0x80-0x9F of windows-1252; 0 marks the bytes it leaves undefined.
  static constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    uint32_t code = c;
    // Outside 0x80-0x9F a windows-1252 byte equals its Unicode code point, so only this range
    // needs the table.
    if (c >= 0x80 && c <= 0x9F) code = kHigh[c - 0x80] ? kHigh[c - 0x80] : 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes are enough, as no code here exceeds 0xFFFD. The euro sign, byte 0x80, becomes
      // 0x20AC and then E2 82 AC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string shown_file_name(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return is_valid_utf8(name) ? name : windows1252_to_utf8(name);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  // Bytes beyond ASCII stay as they are, so the length is kept and valid UTF-8 remains valid.
  for (char& c : out) c = lower_char(c);
  return out;
}

bool contains_ignoring_case(std::string_view text, std::string_view needle) {
  return find_ignoring_case(text, needle) != std::string_view::npos;
}

std::string calendar_date(std::string_view raw) {
  if (raw.size() < 8) return {};
  for (int i = 0; i < 8; ++i)
    if (!is_digit(raw[i])) return {};
  // After the day may come a digit of the time, a '.' or the '[' of a zone. Anything else means
  // the eight digits are not a plain date, so "20240131x" is refused.
  if (raw.size() > 8 && !is_digit(raw[8]) && raw[8] != '[' && raw[8] != '.') return {};
  const auto number = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (raw[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays below.
  if (year < 1900 || month < 1 || month > 12 || day < 1) return {};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // The conditional covers `month == 2 && leap` as a whole. "20000229" passes because 2000 divides
  // by 400, while "19000229" is refused: 1900 is no leap year, so the limit is 28.
  if (day > (month == 2 && leap ? 29 : kDays[month - 1])) return {};
  std::string date(raw.substr(0, 4));
  date += '-';
  date += raw.substr(4, 2);
  date += '-';
  date += raw.substr(6, 2);
  return date;
}

bool is_calendar_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  std::string compact(text.substr(0, 4));
  compact += text.substr(5, 2);
  compact += text.substr(8, 2);
  // Takes the separators out and lets calendar_date rebuild them; a day it refuses comes back
  // empty and cannot equal the ten characters.
  return calendar_date(compact) == text;
}

bool readable_amount(std::string_view raw) {
  size_t i = 0;
  if (i < raw.size() && (raw[i] == '+' || raw[i] == '-')) ++i;
  int digits = 0, separators = 0;
  for (; i < raw.size(); ++i) {
    if (is_digit(raw[i])) ++digits;
    else if ((raw[i] == '.' || raw[i] == ',') && separators == 0) ++separators;
    else return false;
  }
  // At least one digit is required, so "", "-" and "," are unreadable, while ".5" and "5," pass.
  // White space is refused too, so callers pass trimmed text.
  return digits > 0;
}

double amount_value(std::string_view raw) {
  std::string text(raw);
  std::replace(text.begin(), text.end(), ',', '.');
  // Call readable_amount first: strtod reports no error here and gives 0 for text without a
  // number. Too many digits give infinity, which callers must test for. strtod takes its decimal
  // point from the C locale in force, and '.' is that of the default "C" locale.
  return std::strtod(text.c_str(), nullptr);
}

bool is_transaction_type(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  // Bytes beyond ASCII fail on either kind of char: negative when signed, above 0x7F when
  // unsigned.
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F && !(c >= 'a' && c <= 'z'); });
}

std::string transaction_type(std::string_view raw) {
  // Upper-casing has to come before the check, which refuses lower case. " debit " gives "DEBIT",
  // but "debit card" gives an empty string because of the inner space.
  std::string type(trimmed(raw));
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return is_transaction_type(type) ? type : std::string();
}

RawStatementFile raw_statement_file(std::string_view bytes) {
  RawStatementFile file;
  file.nul_bytes = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0'));

  constexpr std::string_view kOpen = "<STMTTRN>", kClose = "</STMTTRN>";
  size_t at = bytes.find(kOpen);
  size_t close = bytes.find(kClose);  // the first closing tag not before the entry being read
  while (at != std::string_view::npos) {
    const size_t start = at + kOpen.size();
    // `close` only moves forward, and only once an entry starts beyond it, so the closing tags are
    // scanned once over the file rather than again for each entry.
    if (close != std::string_view::npos && close < start) close = bytes.find(kClose, start);
    const size_t next = bytes.find(kOpen, start);
    // npos is the largest size_t, so a missing tag drops out of the min and the end of the bytes
    // is the last resort.
    const size_t end = std::min({close, next, bytes.size()});
    const std::string_view block = bytes.substr(start, end - start);
    RawEntry entry;
    entry.date = element_text(block, "<DTPOSTED>");
    entry.amount = element_text(block, "<TRNAMT>");
    entry.type = element_text(block, "<TRNTYPE>");
    const size_t nuls = static_cast<size_t>(std::count(block.begin(), block.end(), '\0'));
    entry.has_nul = nuls > 0;
    // Entry blocks never overlap, so no NUL is counted twice. read_ofx relies on this when it
    // takes any difference from nul_bytes as a NUL outside the entries.
    file.nul_bytes_in_entries += nuls;
    file.entries.push_back(std::move(entry));
    at = next;
  }

  // The statements' starts in file order: each runs to the next one.
  std::vector<size_t> starts;
  for (std::string_view tag :
       {std::string_view("<STMTRS>"), std::string_view("<CCSTMTRS>"), std::string_view("<INVSTMTRS>")})
    for (size_t found = bytes.find(tag); found != std::string_view::npos; found = bytes.find(tag, found + tag.size()))
      starts.push_back(found);
  // The starts were gathered tag by tag, so they need sorting into file order. No start appears
  // twice: "<STMTRS>" includes its '<' and so does not match inside "<CCSTMTRS>".
  std::sort(starts.begin(), starts.end());
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
    std::string_view statement = bytes.substr(starts[i], end - starts[i]);
    RawBalance balance;
    const size_t ledger = statement.find("<LEDGERBAL>");
    if (ledger != std::string_view::npos) {
      balance.present = true;
      std::string_view rest = statement.substr(ledger);
      // Cutting at <AVAILBAL> as well covers a ledger balance without a closing tag; otherwise the
      // available balance's BALAMT could be taken for a missing ledger amount.
      rest = rest.substr(0, std::min({rest.find("</LEDGERBAL>"), rest.find("<AVAILBAL>"), rest.size()}));
      balance.amount = element_text(rest, "<BALAMT>");
      balance.date = element_text(rest, "<DTASOF>");
    }
    // Added even when there is no ledger balance, since read_ofx pairs these with libofx's
    // statements by index.
    file.statements.push_back(std::move(balance));
  }
  return file;
}

OfxText ofx_text_for_libofx(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const bool bom = bytes.substr(0, kBom.size()) == kBom;
  const std::string_view body = bom ? bytes.substr(kBom.size()) : bytes;
  bool declared_utf8 = false, declared_single_byte = false;
  const size_t declaration = xml_declaration(bytes);
  if (declaration != std::string_view::npos) {
    const std::string name = xml_encoding(bytes, declaration).name;
    declared_utf8 = names_utf8(name);
    declared_single_byte = names_single_byte(name);
  } else {
    // ENCODING outranks CHARSET: the latter is consulted only when the former does not say UTF-8.
    declared_utf8 = names_utf8(header_line(bytes, "ENCODING").value);
    declared_single_byte = !declared_utf8 && names_single_byte(header_line(bytes, "CHARSET").value);
  }
  // Plain ASCII reads the same in all the character sets recognised here, so the header does not
  // matter. The test is on `body` because the mark's own three bytes are not ASCII.
  if (!has_non_ascii(body)) {
    // libofx would read the mark of an OFX 1.x file as three windows-1252 letters.
    if (!bom || declared_utf8 || declaration != std::string_view::npos) return {OfxText::Kind::AsIs, {}, false};
    return {OfxText::Kind::Copy, with_utf8_header(std::string(bytes)), false};
  }
  // Tried before the declared single-byte set because accented windows-1252 text seldom passes as
  // UTF-8: in "São" the byte E3 is followed by 'o', which is no continuation byte.
  if (is_valid_utf8(bytes)) {
    if (declared_utf8) return {OfxText::Kind::AsIs, {}, false};
    return {OfxText::Kind::Copy, with_utf8_header(std::string(bytes)), true};
  }
  if (declared_single_byte) return {OfxText::Kind::Copy, with_utf8_header(windows1252_to_utf8(bytes)), false};
  return {OfxText::Kind::Refused, {}, false};
}

}  // namespace veyra
