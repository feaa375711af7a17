// The byte-level reading of a statement file that needs no OFX parser: UTF-8 and
// windows-1252 text, the character set a file declares against the one its bytes are in, and
// the raw texts of its entries and balances as the bank wrote them. Both the reader process
// (before and after libofx) and the host's check of the reader's answer use these; none of
// them reads anything but the bytes given, and each runs in time linear in their size.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Windows-1252 bytes as UTF-8 (the five undefined bytes become U+FFFD).
std::string windows1252_to_utf8(std::string_view bytes);

// The name of `file` as the page shows it: its last component, as UTF-8 (read as windows-1252
// when it is not).
std::string shown_file_name(const std::filesystem::path& file);

// ASCII-only lower-casing, and a search that ignores ASCII case without copying `text`.
std::string ascii_lower(std::string_view text);
bool contains_ignoring_case(std::string_view text, std::string_view needle);

// "YYYYMMDD..." (an OFX date, with or without time and zone) as "YYYY-MM-DD" when it names a
// real calendar day from 1900 on, else empty. The bank's own calendar day is kept: no time zone
// may move an entry to the day before or after.
std::string calendar_date(std::string_view raw);

// Whether `text` is exactly "YYYY-MM-DD" naming a real calendar day from 1900 on.
bool is_calendar_date(std::string_view text);

// An OFX amount: an optional sign, digits, and at most one decimal point or comma. Thousands
// separators ("1.234,56") are not OFX and would be misread, so they make the amount unreadable.
bool readable_amount(std::string_view raw);

// The value of a readable amount (a comma read as the decimal point).
double amount_value(std::string_view raw);

// TRNTYPE as the page gets it: the file's text upper-cased when it is 1 to 32 printable ASCII
// characters without spaces, else empty (a type nobody can read is no type).
std::string transaction_type(std::string_view raw);
bool is_transaction_type(std::string_view text);

// The raw texts of one <STMTTRN> of a file, in file order. libofx reads unreadable dates as
// "now" and unreadable amounts as 0 without a word, and ends a text at a NUL byte, so the
// page must see which rows the bank wrote badly.
struct RawEntry {
  std::string date;      // <DTPOSTED>, trimmed
  std::string amount;    // <TRNAMT>, trimmed
  std::string type;      // <TRNTYPE>, trimmed, as written
  bool has_nul = false;  // a NUL byte somewhere in the entry
};

struct RawBalance {
  bool present = false;  // the statement has a <LEDGERBAL>
  std::string amount;    // its <BALAMT>, trimmed
  std::string date;      // its <DTASOF>, trimmed
};

struct RawStatementFile {
  std::vector<RawEntry> entries;         // every <STMTTRN>, in file order
  std::vector<RawBalance> statements;    // every <STMTRS>, <CCSTMTRS> or <INVSTMTRS>, in file order
  std::size_t nul_bytes = 0;             // NUL bytes in the whole file
  std::size_t nul_bytes_in_entries = 0;  // of which inside an entry
};

// Tags are matched as banks write them (upper case). An entry runs from its <STMTTRN> to its
// </STMTTRN> or to the next <STMTTRN>, whichever comes first; a statement to the next one.
RawStatementFile raw_statement_file(std::string_view bytes);

// How the bytes of an OFX file are to be given to libofx, which converts text by the file's
// header (OFX 1.x SGML: ENCODING and CHARSET, windows-1252 when there is none) and leaves the
// XML of OFX 2.x as it is.
struct OfxText {
  enum class Kind {
    AsIs,     // the bytes agree with what the file declares (or are plain ASCII)
    Copy,     // libofx reads `bytes`: UTF-8 under a header that says UTF-8
    Refused,  // the bytes cannot be read unambiguously
  };
  Kind kind = Kind::AsIs;
  std::string bytes;
  // UTF-8 text under a header that says otherwise (a windows-1252 or Latin-1 file saved again
  // as UTF-8): the page says the file was read as UTF-8.
  bool read_as_utf8 = false;
};

// A file whose bytes are valid UTF-8 and hold non-ASCII text is read as UTF-8 whatever its
// header says; windows-1252 or Latin-1 bytes are read as windows-1252 when the file declares one
// of them (converted here, so libofx always reads UTF-8); anything else with bytes beyond ASCII
// is refused. A UTF-8 byte-order mark is no text.
OfxText ofx_text_for_libofx(std::string_view bytes);

}  // namespace veyra
