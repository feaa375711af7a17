// Reads a bank statement file chosen by the user (OFX through libofx, or CSV passed on as
// text) into plain JSON for the page. The file is outside input: its size is bounded, its
// text is checked to be what it says, and every text handed on is valid UTF-8.
//
// This runs in the reader process only (veyra-statement-reader, host/src/reader/), never in
// the application's own process: libofx's time grows with the square of a file's nesting and
// rows, and it leaks on damaged input. The host starts the reader with time and memory limits
// and checks its answer (statement_answer.h) before the page sees any of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "statement_text.h"

namespace veyra {

// Statements above this size are refused unread.
inline constexpr std::size_t kStatementFileLimit = std::size_t{20} * 1024 * 1024;

// The answer for the page. One of:
//
//   {"format": "ofx", "fileName", "statements": [statement, ...], "readAsUtf8": true}
//     "readAsUtf8" is there only when the file's header names another character set (such as
//     CHARSET:1252) and its bytes are UTF-8 with accented text, which was read as UTF-8.
//     statement: {"accountKey", "bankId", "branchId", "accountNumber", "accountType",
//                 "currency", "closingBalance", "entries": [entry, ...]}
//       "accountType" is one of "checking", "savings", "moneymarket", "creditline", "cma",
//       "creditcard", "investment", "401k", "other"; "currency" is "" or "BRL" (any other
//       currency refuses the file); "closingBalance" is {"amount": number, "date":
//       "YYYY-MM-DD" or null} from the statement's LEDGERBAL (BALAMT, DTASOF), or null when
//       it has none or its amount is unreadable. Every statement has at least one entry, and
//       the file at least one statement.
//     entry: {"fitId", "type", "date", "amount", "name", "memo", "problem"}
//       "type" is the entry's TRNTYPE as the file wrote it, upper-cased ("DEBIT", "CREDIT",
//       "PAYMENT", "POS", ...), "" when absent or unreadable; "date" is "YYYY-MM-DD" or null;
//       "amount" a number or null; "problem" is absent when the entry can be imported, else
//       "date" (the date is unreadable: "date" is null), "amount" (the amount is unreadable:
//       "amount" is null) or "text" (a NUL byte inside the entry: libofx would end its texts
//       there, so none of them can be trusted whole).
//
//   {"format": "csv", "fileName", "text", "encoding": "utf-8" | "windows-1252"}
//
//   {"error": code, "fileName"}
//     code is one of "unreadable", "too_large", "empty", "not_ofx", "truncated", "damaged"
//     (also: a NUL byte outside any entry), "charset", "no_entries", "currency" (with
//     "currency": the file's code), "unknown_type". The host adds two of its own (see
//     statement_answer.h): "too_complex" (the reader ran out of time or memory) and
//     "reader_failed" (the reader crashed or answered something it never writes).
nlohmann::json read_statement_file(const std::filesystem::path& file);

// The same over bytes already read; `file_name` tells a CSV by its extension.
nlohmann::json read_statement_bytes(std::string_view bytes, const std::string& file_name);

}  // namespace veyra
