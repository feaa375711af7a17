// libFuzzer target: what the host reads of a statement without libofx. The same bytes are taken
// as the reader process's answer (the host's check of it) and as a statement file (the raw scan
// of its entries and balances, and the choice of the text libofx is given). Nothing may crash;
// an answer the check accepts is accepted again as it is passed on, and the raw texts handed on
// are what the page expects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "statement_answer.h"
#include "statement_text.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void check_answer(std::string_view text) {
  const auto answer = veyra::checked_reader_answer(text, "extrato.ofx");
  if (!answer) return;
  check((*answer)["fileName"] == "extrato.ofx");
  const auto again = veyra::checked_reader_answer(answer->dump(), "extrato.ofx");
  check(again && *again == *answer);
}

void check_raw_scan(std::string_view bytes) {
  const veyra::RawStatementFile raw = veyra::raw_statement_file(bytes);
  size_t opened = 0;
  for (size_t at = bytes.find("<STMTTRN>"); at != std::string_view::npos; at = bytes.find("<STMTTRN>", at + 1))
    ++opened;
  check(raw.entries.size() == opened);
  check(raw.nul_bytes_in_entries <= raw.nul_bytes);
  for (const veyra::RawEntry& entry : raw.entries) {
    const std::string date = veyra::calendar_date(entry.date);
    check(date.empty() || veyra::is_calendar_date(date));
    const std::string type = veyra::transaction_type(entry.type);
    check(type.empty() || veyra::is_transaction_type(type));
    if (veyra::readable_amount(entry.amount)) veyra::amount_value(entry.amount);
  }
  for (const veyra::RawBalance& balance : raw.statements)
    check(balance.present || (balance.amount.empty() && balance.date.empty()));
}

void check_text_for_libofx(std::string_view bytes) {
  const veyra::OfxText text = veyra::ofx_text_for_libofx(bytes);
  if (text.kind == veyra::OfxText::Kind::Copy) check(veyra::is_valid_utf8(text.bytes));
  if (text.kind == veyra::OfxText::Kind::Refused) check(!veyra::is_valid_utf8(bytes));
  if (text.read_as_utf8) check(text.kind == veyra::OfxText::Kind::Copy && veyra::is_valid_utf8(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_answer(bytes);
  check_raw_scan(bytes);
  check_text_for_libofx(bytes);
  return 0;
}
