// The host's check of what the reader process answers: exactly what the reader writes
// (statement_file.h) passes, with the host's own file name; anything else, and every way the
// reader can end but a clean exit, refuses the file with a code the page knows.
#include "statement_answer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "statement_file.h"
#include "test_support.h"

namespace veyra {
namespace {

using nlohmann::json;

// One answer that has to pass, from which most tests below build theirs by a change or two. The
// first statement has an entry without a problem and one for each kind of problem: "date" goes
// with a null date, "amount" with a date and a null amount, "text" with both values present. The
// second is a card with empty bank, branch and currency and a null closing balance, so those forms
// must pass as well.
json good_ofx() {
  return json::parse(R"({
    "format": "ofx", "fileName": "o que o leitor viu.ofx", "readAsUtf8": true,
    "statements": [{
      "accountKey": "0341 1234 56789-0", "bankId": "0341", "branchId": "1234", "accountNumber": "56789-0",
      "accountType": "checking", "currency": "BRL", "closingBalance": {"amount": 6150.25, "date": "2025-03-31"},
      "entries": [
        {"fitId": "A1", "type": "DEBIT", "date": "2025-03-05", "amount": -123.45, "name": "Padaria", "memo": ""},
        {"fitId": "A2", "type": "", "date": null, "amount": null, "name": "", "memo": "", "problem": "date"},
        {"fitId": "A3", "type": "CREDIT", "date": "2024-02-29", "amount": null, "name": "x", "memo": "", "problem": "amount"},
        {"fitId": "A4", "type": "POS", "date": "2025-03-06", "amount": 5000, "name": "PADA", "memo": "", "problem": "text"}
      ]
    }, {
      "accountKey": "5555", "bankId": "", "branchId": "", "accountNumber": "5555", "accountType": "creditcard",
      "currency": "", "closingBalance": null,
      "entries": [{"fitId": "C1", "type": "PAYMENT", "date": "2025-03-05", "amount": 1, "name": "", "memo": "Açaí"}]
    }]
  })");
}

// The answer goes in as text, and the file name given here differs from the one inside good_ofx(),
// so a check that kept the reader's name would show up in the comparison.
std::optional<json> check(const json& answer) { return checked_reader_answer(answer.dump(), "extrato.ofx"); }

TEST(StatementAnswerTest, AcceptsWhatTheReaderWritesWithTheHostsFileName) {
  const auto checked = check(good_ofx());
  ASSERT_TRUE(checked);
  // Comparing the whole object shows that the file name is the one thing replaced: no key is
  // dropped, added or converted on the way.
  json expected = good_ofx();
  expected["fileName"] = "extrato.ofx";
  EXPECT_EQ(*checked, expected);

  // The key is optional, but when present it must be true: absent and true pass here, and false is
  // refused in RefusesAnythingElse.
  json plain = good_ofx();
  plain.erase("readAsUtf8");
  EXPECT_TRUE(check(plain));
  // The length 5 keeps the NUL and the "c" after it in the string. A NUL is allowed in a CSV's
  // text, while in a name or an account number it refuses the answer.
  EXPECT_TRUE(check(
      {{"format", "csv"}, {"fileName", "a.csv"}, {"text", std::string("a;b\0c", 5)}, {"encoding", "windows-1252"}}));
  // These codes come with the file name and nothing else. "currency" is tested apart because it
  // needs one more key.
  for (const char* code :
       {"unreadable", "too_large", "empty", "not_ofx", "truncated", "damaged", "charset", "no_entries", "unknown_type"})
    EXPECT_TRUE(check({{"error", code}, {"fileName", "x"}})) << code;
  EXPECT_TRUE(check({{"error", "currency"}, {"fileName", "x"}, {"currency", "USD"}}));
}

// Ties the two sides together: what read_statement_file() writes must pass checked_reader_answer()
// unchanged. A new key or code in the reader that the check has not learned fails here.
TEST(StatementAnswerTest, AcceptsWhatTheRealReaderWritesForEveryKindOfFile) {
  testing::TempDir dir;
  const std::string header = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n";
  using namespace std::string_literals;
  // The s suffix makes a string that runs past the NUL in "D\0E"; as a plain literal the text
  // would end there and lose the closing tags. Entry a is readable with a decimal comma, b has
  // both a bad date and a bad amount, c has a grouped amount and d the NUL.
  const std::string body =
      "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>1<BRANCHID>2<ACCTID>3<ACCTTYPE>SAVINGS"
      "</BANKACCTFROM><BANKTRANLIST>"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250305<TRNAMT>-1,50<FITID>a<NAME>Caf\xe9</STMTTRN>"
      "<STMTTRN><TRNTYPE>xfer<DTPOSTED>2025<TRNAMT>x<FITID>b<NAME>B</STMTTRN>"
      "<STMTTRN><DTPOSTED>20250306<TRNAMT>1.234,00<FITID>c<NAME>C</STMTTRN>"
      "<STMTTRN><DTPOSTED>20250307<TRNAMT>2<FITID>d<NAME>D\0E</STMTTRN>"
      "</BANKTRANLIST><LEDGERBAL><BALAMT>10<DTASOF>20250331</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"s;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"extrato.ofx", header + body},
      {"extrato.csv", "Data;Valor\n05/03/2025;-1,50\n"},
      {"vazio.ofx", ""},
      {"dolar.ofx", header + "<OFX><STMTRS><CURDEF>USD<BANKACCTFROM><ACCTID>3</BANKACCTFROM><STMTTRN><DTPOSTED>20250305"
                             "<TRNAMT>1<FITID>a</STMTTRN></STMTRS></OFX>"},
  };
  for (const auto& [name, bytes] : files) {
    testing::write_file(dir / name, bytes);
    const json written = read_statement_file(dir / name);
    // The name given is the file's own, so putting in the host's name changes nothing and the two
    // answers can be compared whole.
    const auto checked = checked_reader_answer(written.dump(), name);
    ASSERT_TRUE(checked) << name << ": " << written.dump();
    EXPECT_EQ(*checked, written) << name;
  }
  // The OFX above has a problem of each kind.
  std::vector<std::string> problems;
  const json read = read_statement_file(dir / "extrato.ofx");
  // An entry without the key counts as "-". Entry b, with date "2025" and amount "x", yields
  // "date": of two problems the date's is the one reported.
  for (const json& entry : read["statements"][0]["entries"]) problems.push_back(entry.value("problem", "-"));
  EXPECT_EQ(problems, (std::vector<std::string>{"-", "date", "amount", "text"}));
}

TEST(StatementAnswerTest, RefusesAnythingElse) {
  using Change = std::function<void(json&)>;
  // The json& return type matters: with a deduced type the lambda would return a copy, and the
  // changes would be made to that copy and lost.
  auto entry = [](json& answer) -> json& { return answer["statements"][0]["entries"][0]; };
  const std::vector<std::pair<std::string, Change>> changes = {
      {"an unknown key", [](json& a) { a["extra"] = 1; }},
      {"no statements", [](json& a) { a["statements"] = json::array(); }},
      {"statements as an object", [](json& a) { a["statements"] = json::object(); }},
      {"a statement without entries", [](json& a) { a["statements"][1]["entries"] = json::array(); }},
      {"readAsUtf8 false", [](json& a) { a["readAsUtf8"] = false; }},
      {"another format", [](json& a) { a["format"] = "qif"; }},
      {"no file name", [](json& a) { a.erase("fileName"); }},
      {"a statement's unknown key", [](json& a) { a["statements"][0]["owner"] = "x"; }},
      {"a missing account key", [](json& a) { a["statements"][0].erase("accountKey"); }},
      {"an unknown account type", [](json& a) { a["statements"][0]["accountType"] = "bitcoin"; }},
      {"another currency", [](json& a) { a["statements"][0]["currency"] = "USD"; }},
      {"a NUL in an account number", [](json& a) { a["statements"][0]["accountNumber"] = std::string("1\0002", 3); }},
      {"a balance without a date",
       [](json& a) {
         // Here the date's key is missing, which is not the same as null: the reader writes a null
         // date for a balance whose day it cannot read.
         a["statements"][0]["closingBalance"] = {{"amount", 1}};
       }},
      {"a balance as text",
       [](json& a) {
         a["statements"][0]["closingBalance"] = {{"amount", "1"}, {"date", nullptr}};
       }},
      {"a balance's impossible date", [](json& a) { a["statements"][0]["closingBalance"]["date"] = "2025-02-29"; }},
      {"a missing closing balance", [](json& a) { a["statements"][0].erase("closingBalance"); }},
      {"an entry's unknown key", [&](json& a) { entry(a)["category"] = "x"; }},
      {"an entry without a type", [&](json& a) { entry(a).erase("type"); }},
      {"a lower-case type", [&](json& a) { entry(a)["type"] = "debit"; }},
      {"a type with a space", [&](json& a) { entry(a)["type"] = "DIRECT DEBIT"; }},
      {"a date in another form", [&](json& a) { entry(a)["date"] = "05/03/2025"; }},
      {"a date that does not exist", [&](json& a) { entry(a)["date"] = "2025-02-30"; }},
      {"an amount as text", [&](json& a) { entry(a)["amount"] = "-1"; }},
      {"a null amount without its problem", [&](json& a) { entry(a)["amount"] = nullptr; }},
      {"a null date without its problem", [&](json& a) { entry(a)["date"] = nullptr; }},
      {"an unknown problem", [&](json& a) { entry(a)["problem"] = "credit"; }},
      {"a date problem with a date", [&](json& a) { entry(a)["problem"] = "date"; }},
      {"a problem that is no text", [&](json& a) { entry(a)["problem"] = 1; }},
      {"a NUL in a name", [&](json& a) { entry(a)["name"] = std::string("PADA\0RIA", 8); }},
      {"a memo as a number", [&](json& a) { entry(a)["memo"] = 3; }},
      {"entries as text", [](json& a) { a["statements"][0]["entries"] = "[]"; }},
  };
  for (const auto& [what, change] : changes) {
    // Each change starts from a fresh good answer. On a shared one the first change would keep all
    // later answers refused, and the later rows would prove nothing.
    json answer = good_ofx();
    change(answer);
    EXPECT_FALSE(check(answer)) << what;
  }
  // Whole answers of a wrong shape. The "currency" key and the "currency" code need each other:
  // the code without the key is refused, and so is the key beside "empty".
  const std::vector<json> others = {
      json::array(),
      "text",
      nullptr,
      42,
      json::object(),
      {{"error", "too_complex"}, {"fileName", "x"}},  // the host's own codes never come from the reader
      {{"error", "reader_failed"}, {"fileName", "x"}},
      {{"error", "segfault"}, {"fileName", "x"}},
      {{"error", "empty"}, {"fileName", "x"}, {"currency", "USD"}},
      {{"error", "currency"}, {"fileName", "x"}},
      {{"error", "currency"}, {"fileName", "x"}, {"currency", "brl"}},
      {{"error", "empty"}, {"fileName", 3}},
      {{"format", "csv"}, {"fileName", "a.csv"}, {"text", 1}, {"encoding", "utf-8"}},
      {{"format", "csv"}, {"fileName", "a.csv"}, {"text", "a"}},
  };
  for (const json& answer : others) EXPECT_FALSE(check(answer)) << answer.dump();
  // Given as raw text because dump() cannot produce them: they are incomplete, followed by more
  // text, or hold the byte 0xFF, which occurs nowhere in UTF-8.
  for (const char* text : {"", "{", "{\"error\":\"empty\",\"fileName\":\"x\"} trailing", "\xff",
                           "{\"error\":\"empty\",\"fileName\":\"\xff\"}"})
    EXPECT_FALSE(checked_reader_answer(text, "x")) << text;
}

TEST(StatementAnswerTest, RefusesAnswersNestedDeeperThanTheReaderWrites) {
  // The text is never closed and has an unknown key, so it could not pass anyway. What the 100,000
  // brackets add is that the call has to come back with a refusal at that depth.
  std::string deep = "{\"error\":\"empty\",\"fileName\":\"x\",\"z\":";
  for (int i = 0; i < 100000; ++i) deep += '[';
  EXPECT_FALSE(checked_reader_answer(deep, "x"));
  // Brackets inside texts are only text.
  json answer = good_ofx();
  // Written as JSON, the name ends in an escaped quote, a brace and an escaped backslash. A depth
  // count that misread either escape would leave the text too early or run past its end.
  answer["statements"][0]["entries"][0]["name"] = std::string(1000, '[') + "\"{\\";
  EXPECT_TRUE(check(answer));
}

TEST(StatementAnswerTest, EveryEndOfTheReaderButACleanExitRefusesTheFile) {
  using End = ReaderOutcome::End;
  // A valid answer, so the cases that carry it show that the way the process ended outweighs what
  // it wrote.
  const std::string good = R"({"error":"empty","fileName":"x"})";
  const auto code = [](const ReaderOutcome& outcome) {
    const json answer = statement_answer(outcome, "extrato.ofx");
    // `good` names the file "x", so this also shows that the host's name is put into errors taken
    // from the reader as well as into the host's own.
    EXPECT_TRUE(answer.is_null() || answer.value("fileName", "") == "extrato.ofx");
    return answer.is_null() ? std::string("null") : answer.value("error", "(read)");
  };
  EXPECT_EQ(code({End::Exited, 0, good}), "empty");
  EXPECT_EQ(code({End::Exited, 0, "garbage"}), "reader_failed");
  EXPECT_EQ(code({End::Exited, kReaderOutOfMemory, ""}), "too_complex");
  EXPECT_EQ(code({End::Exited, kReaderFailed, good}), "reader_failed");
  EXPECT_EQ(code({End::Exited, kReaderUsage, ""}), "reader_failed");
  // SIGXCPU is the signal for used-up processor time. It and SIGKILL count as a file that asks too
  // much, while crashes such as SIGSEGV and SIGABRT count as a failed reader.
  EXPECT_EQ(code({End::Signaled, SIGXCPU, ""}), "too_complex");
  EXPECT_EQ(code({End::Signaled, SIGKILL, ""}), "too_complex");
  EXPECT_EQ(code({End::Signaled, SIGSEGV, good}), "reader_failed");
  EXPECT_EQ(code({End::Signaled, SIGABRT, ""}), "reader_failed");
  EXPECT_EQ(code({End::OverTime, 0, good}), "too_complex");
  EXPECT_EQ(code({End::OverOutput, 0, good}), "reader_failed");
  EXPECT_EQ(code({End::NotStarted, 0, ""}), "reader_failed");
  // A cancelled read has no answer at all: null, not an error code.
  EXPECT_EQ(code({End::Cancelled, 0, good}), "null");
}

TEST(StatementAnswerTest, FindsTheReaderBesideTheExecutableOrInLibexec) {
  testing::TempDir dir;
  const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  // Nothing exists under usr here, so the path comes from the executable's own: up from bin, then
  // into libexec.
  EXPECT_EQ(statement_reader_path(none, dir / "usr" / "bin" / "veyra"),
            dir / "usr" / "libexec" / "veyra" / kStatementReaderName);
  // An empty file is enough to be chosen, so the reader beside the executable goes before the
  // libexec path.
  testing::write_file(dir / "build" / kStatementReaderName, "");
  EXPECT_EQ(statement_reader_path(none, dir / "build" / "veyra"), dir / "build" / kStatementReaderName);
  const auto chosen = [](const char* name) -> std::optional<std::string> {
    return std::string(name) == "VEYRA_STATEMENT_READER" ? std::optional<std::string>("/tmp/leitor") : std::nullopt;
  };
  // The variable wins even with a reader beside the executable, and its value comes back as
  // written, though this test creates no such file.
  EXPECT_EQ(statement_reader_path(chosen, dir / "build" / "veyra"), "/tmp/leitor");
}

}  // namespace
}  // namespace veyra
