// Reads a bank statement file chosen by the user (OFX through libofx, or CSV passed on as
// text) into plain JSON for the page. The file is outside input: its size is bounded, its
// text is checked to be what it says, and every text handed on is valid UTF-8.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veyra {

// Statements above this size are refused unread.
inline constexpr std::size_t kStatementFileLimit = 20 * 1024 * 1024;

// The answer for the page. Either
//   {"format": "ofx", "fileName", "statements": [{"accountKey", "bankId", "branchId",
//     "accountNumber", "accountType", "currency", "entries": [{"fitId", "date", "amount",
//     "name", "memo", "problem"}]}]}
// where "date" is "YYYY-MM-DD" or null, "amount" a number or null, and "problem" is absent,
// "date" or "amount" (the entry cannot be imported as it is);
//   {"format": "csv", "fileName", "text", "encoding": "utf-8" | "windows-1252"};
// or {"error": code, "fileName"} with code one of "unreadable", "too_large", "empty",
// "not_ofx", "truncated", "damaged", "charset", "no_entries", "currency" (with "currency":
// the file's code), "unknown_type".
nlohmann::json read_statement_file(const std::filesystem::path& file);

// The same over bytes already read; `file_name` tells a CSV by its extension.
nlohmann::json read_statement_bytes(std::string_view bytes, const std::string& file_name);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Windows-1252 bytes as UTF-8 (the five undefined bytes become U+FFFD).
std::string windows1252_to_utf8(std::string_view bytes);

}  // namespace veyra
