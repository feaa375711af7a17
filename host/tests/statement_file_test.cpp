// Statement files as banks write them (OFX 1.02 SGML in windows-1252, OFX 2.x XML in UTF-8,
// credit-card statements, CSV in both encodings) and as they arrive damaged, read through
// libofx into the JSON the page gets.
#include "statement_file.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;
using testing::TempDir;
using testing::write_file;

// The values go into the file as they stand, so a row can hold a malformed date or amount or bytes
// of another character set. `type` comes last so that rows written with five values keep its
// default.
struct Row {
  std::string posted;
  std::string amount;
  std::string fit_id;
  std::string name;
  std::string memo;
  std::string type = "OTHER";  // empty: no <TRNTYPE>
};

// An OFX 1.02 file (SGML, unclosed leaf elements) of a checking account. Texts are given as
// the bytes to write, so accented names are written in the header's character set.
std::string sgml_ofx(const std::vector<Row>& rows, const std::string& header_charset = "CHARSET:1252",
                     const std::string& currency = "BRL") {
  // `header_charset` is the whole line, not just its value, so a test can pass "CHARSET:NONE". The
  // ENCODING line stays USASCII whatever is passed; the test that needs a header without it cuts
  // it out afterwards.
  std::string text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n" +
                     header_charset + "\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";
  text +=
      "<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
      "<DTSERVER>20250310120000[-3:BRT]<LANGUAGE>POR</SONRS></SIGNONMSGSRSV1>\r\n"
      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n<STMTRS><CURDEF>" +
      currency +
      "<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>56789-0<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
      "<BANKTRANLIST><DTSTART>20250301<DTEND>20250331\r\n";
  for (const Row& row : rows) {
    text += "<STMTTRN>" + (row.type.empty() ? "" : "<TRNTYPE>" + row.type) + "<DTPOSTED>" + row.posted + "<TRNAMT>" +
            row.amount + "<FITID>" + row.fit_id;
    // An empty name or memo leaves its element out, so a test that expects "" for it checks how a
    // missing element is reported, not an empty one.
    if (!row.name.empty()) text += "<NAME>" + row.name;
    if (!row.memo.empty()) text += "<MEMO>" + row.memo;
    text += "</STMTTRN>\r\n";
  }
  // Every file built here closes with a balance of 0.00 on 2025-03-31. Tests compare against these
  // values or replace the element, so a change here reaches them.
  text +=
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20250331</LEDGERBAL></STMTRS></STMTTRNRS>"
      "</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return text;
}

// An OFX 2.x file (XML, UTF-8) of a credit card.
std::string xml_card_ofx(const std::vector<Row>& rows, const std::string& encoding = "UTF-8") {
  // `encoding` changes the declaration alone; the rows' bytes are not converted. That lets a test
  // put UTF-8 text under a windows-1252 declaration, or the reverse.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"" + encoding +
      "\" standalone=\"no\"?>\n"
      "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
      "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
      "<DTSERVER>20250310</DTSERVER><LANGUAGE>POR</LANGUAGE></SONRS></SIGNONMSGSRSV1>"
      "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
      "<CCSTMTRS><CURDEF>BRL</CURDEF><CCACCTFROM><ACCTID>5555000011112222</ACCTID></CCACCTFROM>"
      "<BANKTRANLIST><DTSTART>20250301</DTSTART><DTEND>20250331</DTEND>\n";
  // Takes four of the row's fields: the type written is DEBIT whatever the row says, and a row's
  // name is dropped, so card texts belong in the memo.
  for (const Row& row : rows)
    text += "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>" + row.posted + "</DTPOSTED><TRNAMT>" + row.amount +
            "</TRNAMT><FITID>" + row.fit_id + "</FITID><MEMO>" + row.memo + "</MEMO></STMTTRN>\n";
  text +=
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00</BALAMT><DTASOF>20250331</DTASOF></LEDGERBAL></CCSTMTRS>"
      "</CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
  return text;
}

// A savings account's statement, to add to a file before its </BANKMSGSRSV1>: `entries` are
// its <STMTTRN> elements, `ledger` its <LEDGERBAL> (or nothing).
std::string savings_statement(const std::string& account, const std::string& entries, const std::string& ledger) {
  // The bank and branch are the same as in sgml_ofx(), so it is the account number and type that
  // tell the statements of one file apart.
  return "<STMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n<STMTRS><CURDEF>BRL"
         "<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>" +
         account +
         "<ACCTTYPE>SAVINGS</BANKACCTFROM>\r\n"
         "<BANKTRANLIST><DTSTART>20250301<DTEND>20250331\r\n" +
         entries + "</BANKTRANLIST>" + ledger + "</STMTRS></STMTTRNRS>";
}

// The ending of `name` decides how the bytes are read: .ofx and .qfx as OFX, .csv as CSV, while
// .txt is refused as an unknown type.
json read(const std::string& bytes, const std::string& name = "extrato.ofx") {
  TempDir dir;
  write_file(dir / name, bytes);
  return read_statement_file(dir / name);
}

TEST(StatementFileTest, ReadsAnOfx102FileInWindows1252WithAccentsAsUtf8) {
  // "\xfa" and "car" are separate literals because a hex escape takes every hex digit that
  // follows, and "c" and "a" are such digits. The byte 0x80 is the euro sign in windows-1252 but a
  // control character in ISO-8859-1, so it shows which table was used. The third row's 23:59 at -3
  // is 02:59 on 1 April in UTC, and the date must stay 31 March.
  const json result = read(sgml_ofx({
      {"20250305120000[-3:BRT]", "-123.45", "A001", "",
       "Padaria S\xe3o Jo\xe3o a\xe7\xfa"
       "car"},
      {"20250301", "5000,00", "A002", "Sal\xe1rio Empresa", ""},
      // Late in the evening in Brasília is still that day, whatever UTC says.
      {"20250331235900[-3:BRT]", "-10", "A003", "Caf\xe9", "Cart\xe3o \x80 5"},
  }));
  // value() gives "" when the key is missing, so a refused file fails here with its answer
  // printed. It must stop the test, because indexing a const json with a key it lacks is
  // undefined.
  ASSERT_EQ(result.value("format", ""), "ofx") << result.dump();
  ASSERT_EQ(result["statements"].size(), 1u);
  const json& statement = result["statements"][0];
  EXPECT_EQ(statement["bankId"], "0341");
  EXPECT_EQ(statement["branchId"], "1234");
  EXPECT_EQ(statement["accountNumber"], "56789-0");
  EXPECT_EQ(statement["accountType"], "checking");
  EXPECT_EQ(statement["currency"], "BRL");
  // Compared whole, so it also shows that a readable entry has no "problem" key, and that
  // "5000,00" became the number 5000.
  const json expected = json::array({
      {{"fitId", "A001"},
       {"type", "OTHER"},
       {"date", "2025-03-05"},
       {"amount", -123.45},
       {"name", ""},
       {"memo", "Padaria São João açúcar"}},
      {{"fitId", "A002"},
       {"type", "OTHER"},
       {"date", "2025-03-01"},
       {"amount", 5000.0},
       {"name", "Salário Empresa"},
       {"memo", ""}},
      {{"fitId", "A003"},
       {"type", "OTHER"},
       {"date", "2025-03-31"},
       {"amount", -10.0},
       {"name", "Café"},
       {"memo", "Cartão € 5"}},
  });
  EXPECT_EQ(statement["entries"], expected);
  EXPECT_EQ(statement["closingBalance"], (json{{"amount", 0.0}, {"date", "2025-03-31"}}));
  EXPECT_FALSE(result.contains("readAsUtf8"));
}

TEST(StatementFileTest, ReadsAnOfx2CreditCardStatementInUtf8) {
  // The .qfx ending is read like .ofx. The second row's date has a time but no zone, and its day
  // is taken as written.
  const json result = read(xml_card_ofx({{"20250305", "-89.90", "C1", "", "Açaí do Zé"},
                                         {"20250310100000", "-1200.00", "C2", "", "Loja 3/10"}}),
                           "fatura.qfx");
  ASSERT_EQ(result.value("format", ""), "ofx") << result.dump();
  const json& statement = result["statements"][0];
  EXPECT_EQ(statement["accountType"], "creditcard");
  EXPECT_EQ(statement["accountNumber"], "5555000011112222");
  ASSERT_EQ(statement["entries"].size(), 2u);
  EXPECT_EQ(statement["entries"][0]["memo"], "Açaí do Zé");
  EXPECT_EQ(statement["entries"][1]["date"], "2025-03-10");
  EXPECT_EQ(statement["entries"][1]["amount"], -1200.0);
}

TEST(StatementFileTest, ReadsEveryAccountOfAFileWithSeveral) {
  std::string text = sgml_ofx({{"20250305", "-10.00", "A1", "Padaria", ""}});
  // Inserted before the closing tag of the bank messages, the savings account becomes a second
  // statement in the same message set, after the checking account.
  text.insert(
      text.find("</BANKMSGSRSV1>"),
      savings_statement("11111-1",
                        "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20250309<TRNAMT>40.00<FITID>S1<NAME>Rendimento</STMTTRN>\r\n"
                        "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20250310<TRNAMT>-5.00<FITID>S2<NAME>Tarifa</STMTTRN>\r\n",
                        "<LEDGERBAL><BALAMT>0.00<DTASOF>20250331</LEDGERBAL>"));
  const json result = read(text);
  ASSERT_EQ(result.value("format", ""), "ofx") << result.dump();
  ASSERT_EQ(result["statements"].size(), 2u) << result.dump();
  // One list per statement, with number, type and then entry ids. Comparing these shows at once
  // that each entry stayed with its own account and that accounts and entries keep the file's
  // order.
  std::vector<std::vector<std::string>> seen;
  for (const json& statement : result["statements"]) {
    std::vector<std::string> row{statement["accountNumber"], statement["accountType"]};
    for (const json& entry : statement["entries"]) row.push_back(entry["fitId"]);
    seen.push_back(row);
  }
  EXPECT_EQ(seen,
            (std::vector<std::vector<std::string>>{{"56789-0", "checking", "A1"}, {"11111-1", "savings", "S1", "S2"}}));
}

TEST(StatementFileTest, MarksRowsWithUnreadableDatesOrAmountsAndKeepsTheRest) {
  // One good row and two bad ones of each kind. "20250230" has the right form but names no real
  // day. "1.234,56" has two separators and is refused, though a lone decimal comma, as in
  // "5000,00", is read.
  const json result = read(sgml_ofx({{"20250305", "-1.00", "OK", "Boa", ""},
                                     {"2025-03-05", "-2.00", "D1", "Data com hifens", ""},
                                     {"20250230", "-2.00", "D2", "Dia que nao existe", ""},
                                     {"20250306", "1.234,56", "M1", "Milhar", ""},
                                     {"20250306", "abc", "M2", "Texto", ""}}));
  ASSERT_EQ(result.value("format", ""), "ofx") << result.dump();
  std::vector<std::string> problems;
  for (const json& entry : result["statements"][0]["entries"]) problems.push_back(entry.value("problem", "-"));
  EXPECT_EQ(problems, (std::vector<std::string>{"-", "date", "date", "amount", "amount"}));
  // The unreadable value is null, so it can't be taken for a real date or amount. Entry 1 is the
  // date with hyphens and entry 3 the grouped amount.
  EXPECT_TRUE(result["statements"][0]["entries"][1]["date"].is_null());
  EXPECT_TRUE(result["statements"][0]["entries"][3]["amount"].is_null());
}

// libofx ends a text at a NUL byte ("PADA\0RIA" would be imported as "PADA"): such an entry is
// kept in the review, refused, never cut without a word.
TEST(StatementFileTest, RefusesAnEntryWithANulByteInsteadOfCuttingItsText) {
  // The explicit lengths, 8 and 14, count the NUL. Built without them the strings would stop at
  // it, and the file would hold nothing to refuse. One row has the NUL in its name and the other
  // in its memo, as both texts are checked.
  const json result = read(sgml_ofx({{"20250305", "-1.00", "A1", std::string("PADA\0RIA", 8), ""},
                                     {"20250306", "-2.00", "A2", "Mercado", std::string("memo \0 cortado", 14)},
                                     {"20250307", "-3.00", "A3", "Farmacia", ""}}));
  ASSERT_EQ(result.value("format", ""), "ofx") << result.dump();
  const json& entries = result["statements"][0]["entries"];
  // The NUL must not end the reading of the file either: the entry after the two bad ones still
  // has to arrive, and without a problem.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].value("problem", "-"), "text");
  EXPECT_EQ(entries[1].value("problem", "-"), "text");
  EXPECT_FALSE(entries[2].contains("problem"));
  EXPECT_EQ(entries[0]["date"], "2025-03-05");  // the rest of the row is shown as it is
  EXPECT_EQ(entries[0]["amount"], -1.0);
}

TEST(StatementFileTest, GivesEachEntrysTypeAsTheFileWroteItUpperCased) {
  // Dates and amounts are all readable, so only the types are at stake. "credit" becomes "CREDIT"
  // and " Payment " loses its spaces too. A missing type and one with a letter outside ASCII both
  // give "", a form that the check of the reader's answer accepts.
  Row debit{"20250305", "-1.00", "T1", "a", ""}, credit{"20250305", "2.00", "T2", "b", ""},
      payment{"20250305", "3.00", "T3", "c", ""}, none{"20250305", "4.00", "T4", "d", ""},
      odd{"20250305", "5.00", "T5", "e", ""}, pos{"20250305", "-6.00", "T6", "f", ""};
  debit.type = "DEBIT";
  credit.type = "credit";
  payment.type = " Payment ";
  none.type = "";
  // Split in two because "b" is a hex digit and would otherwise be taken into the escape before
  // it.
  odd.type =
      "D\xe9"
      "bito";
  pos.type = "POS";
  const json result = read(sgml_ofx({debit, credit, payment, none, odd, pos}));
  ASSERT_EQ(result.value("format", ""), "ofx") << result.dump();
  std::vector<std::string> types;
  for (const json& entry : result["statements"][0]["entries"]) types.push_back(entry["type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"DEBIT", "CREDIT", "PAYMENT", "", "", "POS"}));
}

TEST(StatementFileTest, GivesEachStatementsClosingBalanceFromItsLedgerBalance) {
  const auto with_balance = [](const std::string& balance) {
    std::string text = sgml_ofx({{"20250305", "-10.00", "A1", "Padaria", ""}});
    // 12 is the length of "</LEDGERBAL>", so the cut covers the whole element with its tags. An
    // empty replacement then leaves a statement with no ledger balance, and a test can also put in
    // an element that is not closed.
    const size_t at = text.find("<LEDGERBAL>"), end = text.find("</LEDGERBAL>") + 12;
    return text.replace(at, end - at, balance);
  };
  const auto closing = [](const json& result) { return result["statements"][0]["closingBalance"]; };
  EXPECT_EQ(closing(read(with_balance("<LEDGERBAL><BALAMT>6150,25<DTASOF>20250331120000[-3:BRT]</LEDGERBAL>"))),
            (json{{"amount", 6150.25}, {"date", "2025-03-31"}}));
  // A date that cannot be read costs the date alone: the amount is kept, with null beside it.
  EXPECT_EQ(closing(read(with_balance("<LEDGERBAL><BALAMT>-45.90<DTASOF>ontem</LEDGERBAL>"))),
            (json{{"amount", -45.9}, {"date", nullptr}}));
  // An available balance after it is not the ledger's.
  EXPECT_EQ(closing(read(with_balance("<LEDGERBAL><BALAMT>10<DTASOF>20250331<AVAILBAL><BALAMT>99<DTASOF>20250330"))),
            (json{{"amount", 10.0}, {"date", "2025-03-31"}}));
  // With no ledger element the balance is null as a whole. The same goes for the amount "1.234,56"
  // below, though its date is good: a day without an amount is no balance.
  EXPECT_TRUE(closing(read(with_balance(""))).is_null());
  EXPECT_TRUE(closing(read(with_balance("<LEDGERBAL><BALAMT>1.234,56<DTASOF>20250331</LEDGERBAL>"))).is_null());

  // Each account of a file with its own balance, and one without.
  std::string text = sgml_ofx({{"20250305", "-10.00", "A1", "Padaria", ""}});
  // The third statement has no ledger element and must come out null. Were balances matched to
  // accounts by count or carried over, it would get the 1040.00 of the account before it, or the
  // first account's 0.00.
  text.insert(
      text.find("</BANKMSGSRSV1>"),
      savings_statement("11111-1",
                        "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20250309<TRNAMT>40.00<FITID>S1<NAME>Rendimento</STMTTRN>",
                        "<LEDGERBAL><BALAMT>1040.00<DTASOF>20250330</LEDGERBAL>") +
          savings_statement("22222-2",
                            "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20250309<TRNAMT>5.00<FITID>S2<NAME>Juros</STMTTRN>", ""));
  const json several = read(text);
  ASSERT_EQ(several["statements"].size(), 3u) << several.dump();
  EXPECT_EQ(several["statements"][0]["closingBalance"], (json{{"amount", 0.0}, {"date", "2025-03-31"}}));
  EXPECT_EQ(several["statements"][1]["closingBalance"], (json{{"amount", 1040.0}, {"date", "2025-03-30"}}));
  EXPECT_TRUE(several["statements"][2]["closingBalance"].is_null());

  // A card's statement, in OFX 2.x with a comma.
  std::string card = xml_card_ofx({{"20250305", "-89.90", "C1", "", "Loja"}});
  // 21 is the length of "<BALAMT>0.00</BALAMT>": 8 for the opening tag, 4 for the number and 9 for
  // the closing tag. A change to the amount in xml_card_ofx() has to be made here too.
  card.replace(card.find("<BALAMT>0.00</BALAMT>"), 21, "<BALAMT>-45,90</BALAMT>");
  EXPECT_EQ(read(card, "fatura.ofx")["statements"][0]["closingBalance"],
            (json{{"amount", -45.9}, {"date", "2025-03-31"}}));
}

// A windows-1252 file saved again as UTF-8 keeps its old header: its text is read as the UTF-8
// it is, and the page is told so.
TEST(StatementFileTest, ReadsUtf8TextUnderASingleByteHeaderAsUtf8) {
  // Name and memo are joined because the card files have no names. "Açaí" with "Cartão €" from the
  // bank file and the card's single memo then give the same text, and one expected list serves
  // every case.
  const auto names = [](const json& result) {
    std::vector<std::string> seen;
    for (const json& entry : result["statements"][0]["entries"])
      seen.push_back(entry["name"].get<std::string>() + entry["memo"].get<std::string>());
    return seen;
  };
  const std::vector<Row> rows = {{"20250305", "-1.00", "A", "Padaria São João", ""},
                                 {"20250306", "-2.00", "B", "Açaí", "Cartão €"}};
  const std::string sgml = sgml_ofx(rows);
  std::string no_encoding_line = sgml;
  // 18 is the length of the line with its line break, so no blank line is left behind, which would
  // end the header early.
  no_encoding_line.erase(no_encoding_line.find("ENCODING:USASCII\r\n"), 18);
  std::string latin1 = sgml_ofx(rows, "CHARSET:ISO-8859-1");
  // In each case the bytes are well-formed UTF-8 and the header says otherwise. Even CHARSET:NONE
  // is read then, while the same header over a lone 0xE3 byte is refused with "charset" in
  // RefusesBadFilesWithACodeForThePage.
  for (const auto& [what, bytes, name] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"CHARSET:1252", sgml, "extrato.ofx"},
           {"no ENCODING line", no_encoding_line, "extrato.ofx"},
           {"CHARSET:ISO-8859-1", latin1, "extrato.ofx"},
           {"CHARSET:NONE", sgml_ofx(rows, "CHARSET:NONE"), "extrato.ofx"},
           {"an XML declaration of windows-1252",
            xml_card_ofx(
                {{"20250305", "-1.00", "A", "", "Padaria São João"}, {"20250306", "-2.00", "B", "", "AçaíCartão €"}},
                "windows-1252"),
            "fatura.ofx"}}) {
    const json result = read(bytes, name);
    ASSERT_EQ(result.value("format", ""), "ofx") << what << ": " << result.dump();
    EXPECT_EQ(names(result), (std::vector<std::string>{"Padaria São João", "AçaíCartão €"})) << what;
    EXPECT_EQ(result.value("readAsUtf8", false), true) << what;
  }
  // Plain ASCII, or UTF-8 under a UTF-8 header, is nothing to say.
  EXPECT_FALSE(read(sgml_ofx({{"20250305", "-1.00", "A", "Padaria", ""}})).contains("readAsUtf8"));
  EXPECT_FALSE(read(xml_card_ofx({{"20250305", "-1.00", "A", "", "Açaí"}}), "fatura.ofx").contains("readAsUtf8"));
}

TEST(StatementFileTest, ReadsWindows1252TextUnderItsOwnHeaderInBothOfxVersions) {
  // The opposite case: the bytes are what the declaration says, so they are converted and there is
  // nothing to tell the page. The memo is split after "\xe7" because the "a" that follows is a hex
  // digit.
  const json xml = read(xml_card_ofx({{"20250305", "-1.00", "C", "",
                                       "A\xe7"
                                       "a\xed do Z\xe9 \x80"}},
                                     "windows-1252"),
                        "fatura.ofx");
  ASSERT_EQ(xml.value("format", ""), "ofx") << xml.dump();
  EXPECT_EQ(xml["statements"][0]["entries"][0]["memo"], "Açaí do Zé €");
  EXPECT_FALSE(xml.contains("readAsUtf8"));
  const json latin = read(sgml_ofx({{"20250305", "-1.00", "A", "Jo\xe3o", ""}}, "CHARSET:ISO-8859-1"));
  ASSERT_EQ(latin.value("format", ""), "ofx") << latin.dump();
  EXPECT_EQ(latin["statements"][0]["entries"][0]["name"], "João");
  // A byte-order mark before an OFX 1.x header of windows-1252 is no text of the file.
  const json marked = read("\xEF\xBB\xBF" + sgml_ofx({{"20250305", "-1.00", "A", "Padaria", ""}}));
  ASSERT_EQ(marked.value("format", ""), "ofx") << marked.dump();
  EXPECT_EQ(marked["statements"][0]["entries"][0]["name"], "Padaria");
  EXPECT_FALSE(marked.contains("readAsUtf8"));
}

// Each entry then ends at the next one. A scan that looked for the closing tag from every entry
// to the end of the file would not finish.
TEST(StatementFileTest, ScansEveryEntryOfALargeFileWhoseEntriesAreNeverClosed) {
  // About 24 MB, at 61 bytes an entry. Searching to the end from each one would pass over 200,000
  // others on average, some 80 billion in all. The scan is called directly, so libofx has no part
  // in the time taken.
  std::string bytes;
  for (int i = 0; i < 400000; ++i) bytes += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250305<TRNAMT>-1.00<NAME>x";
  // Stands after all the entries and must still be found as a statement, so the unclosed entries
  // before it may not swallow it.
  bytes += "<STMTRS>";
  const RawStatementFile raw = raw_statement_file(bytes);
  ASSERT_EQ(raw.entries.size(), 400000u);
  EXPECT_EQ(raw.entries.back().amount, "-1.00");
  EXPECT_EQ(raw.entries.back().type, "DEBIT");
  EXPECT_EQ(raw.statements.size(), 1u);
}

// Reading allocates what the file needs (its size and one byte), not the limit.
TEST(StatementFileTest, ReadingAFileTakesRoomForItsSizeNotForTheLimit) {
  TempDir dir;
  write_file(dir / "extrato.csv", std::string(1000, 'x'));
  const SmallFile read = read_small_file(dir / "extrato.csv", kStatementFileLimit);
  ASSERT_EQ(read.status, SmallFile::Status::Read);
  EXPECT_EQ(read.text.size(), 1000u);
  // The bound leaves room for the string's own rounding up, yet lies far below what reserving the
  // limit would take.
  EXPECT_LT(read.text.capacity(), 4096u);
  write_file(dir / "limite.csv", std::string(5000, 'y'));
  // The limit itself is allowed: 5000 bytes pass with a limit of 5000 and are refused with 4999.
  EXPECT_EQ(read_small_file(dir / "limite.csv", 5000).text.size(), 5000u);
  EXPECT_EQ(read_small_file(dir / "limite.csv", 4999).status, SmallFile::Status::Refused);
}

TEST(StatementFileTest, RefusesBadFilesWithACodeForThePage) {
  const std::string good = sgml_ofx({{"20250305", "-1.00", "A", "Padaria", ""}});
  std::string nul_in_account = good;
  // The seven bytes of the account number become eight, with a NUL after "567". In an entry's text
  // a NUL marks that entry alone; in the account number it refuses the whole file, as every entry
  // belongs to that account.
  nul_in_account.replace(nul_in_account.find("56789-0"), 7,
                         std::string("567\0"
                                     "89-0",
                                     8));
  struct Case {
    std::string what;
    std::string bytes;
    std::string name;
    std::string code;
  };
  // Each row differs from a readable file in one respect. The "charset" rows hold the byte 0xE3
  // followed by "o", which is no UTF-8, under a header that names no character set, one that says
  // UTF-8 and one that says 850. Under 1252 or ISO-8859-1 the same byte is read as "ã".
  const std::vector<Case> cases = {
      {"a text that is no OFX", "isto não é um extrato\n", "extrato.ofx", "not_ofx"},
      {"a JSON file named .ofx", "{\"a\": 1}", "extrato.qfx", "not_ofx"},
      {"an empty file", "", "extrato.ofx", "empty"},
      {"an OFX cut in the middle", good.substr(0, good.size() / 2 + 40), "extrato.ofx", "truncated"},
      {"an OFX without entries", sgml_ofx({}), "extrato.ofx", "no_entries"},
      {"a NUL byte in the account's number", nul_in_account, "extrato.ofx", "damaged"},
      {"accents without any charset", sgml_ofx({{"20250305", "-1.00", "A", "Jo\xe3o", ""}}, "CHARSET:NONE"),
       "extrato.ofx", "charset"},
      {"Latin-1 bytes in an XML file that says UTF-8", xml_card_ofx({{"20250305", "-1.00", "C", "", "Jo\xe3o"}}),
       "fatura.ofx", "charset"},
      {"Latin-1 bytes under a character set we cannot read for sure",
       sgml_ofx({{"20250305", "-1.00", "A", "Jo\xe3o", ""}}, "CHARSET:850"), "extrato.ofx", "charset"},
      {"dollars", sgml_ofx({{"20250305", "-1.00", "A", "Coffee", ""}}, "CHARSET:1252", "USD"), "extrato.ofx",
       "currency"},
      {"some other kind of file", "a;b\n1;2\n", "planilha.txt", "unknown_type"},
  };
  for (const Case& c : cases) {
    const json result = read(c.bytes, c.name);
    // A file that was read after all has no "error" key and gives "", which differs from each code
    // listed, so it fails with its answer printed.
    EXPECT_EQ(result.value("error", ""), c.code) << c.what << ": " << result.dump();
    EXPECT_EQ(result.value("fileName", ""), c.name) << c.what;
  }
  // This code carries the currency found, which the check of the reader's answer requires.
  EXPECT_EQ(read(sgml_ofx({{"20250305", "-1.00", "A", "x", ""}}, "CHARSET:1252", "USD"))["currency"], "USD");
}

TEST(StatementFileTest, RefusesAFileAboveTheLimitWithoutReadingIt) {
  TempDir dir;
  const auto file = dir / "enorme.ofx";
  write_file(file, "");
  // Sets the size without writing that many bytes from the test. One byte above the limit is the
  // smallest size that must be refused.
  std::filesystem::resize_file(file, kStatementFileLimit + 1);
  EXPECT_EQ(read_statement_file(file).value("error", ""), "too_large");
  // A missing file and a directory give the same code, and neither may throw out of the reader.
  EXPECT_EQ(read_statement_file(dir / "sumiu.ofx").value("error", ""), "unreadable");
  EXPECT_EQ(read_statement_file(dir.path()).value("error", ""), "unreadable");
}

TEST(StatementFileTest, PassesCsvOnAsUtf8Text) {
  // The text is passed on whole, with its header row, separators and decimal comma untouched.
  // Nothing in a CSV is parsed here.
  const json utf8 = read("Data;Descrição;Valor\n05/03/2025;Café;-1,50\n", "extrato.csv");
  EXPECT_EQ(utf8, (json{{"format", "csv"},
                        {"fileName", "extrato.csv"},
                        {"encoding", "utf-8"},
                        {"text", "Data;Descrição;Valor\n05/03/2025;Café;-1,50\n"}}));
  // A CSV has no header to name its character set, so bytes that are no UTF-8 are taken as
  // windows-1252; 0x80 becoming "€" tells that from ISO-8859-1. The upper-case ending is accepted
  // too.
  const json latin = read("Data;Descri\xe7\xe3o;Valor\n05/03/2025;Caf\xe9 \x80;-1,50\n", "EXTRATO.CSV");
  EXPECT_EQ(latin["encoding"], "windows-1252");
  EXPECT_EQ(latin["text"], "Data;Descrição;Valor\n05/03/2025;Café €;-1,50\n");
}

TEST(StatementFileTest, TellsWellFormedUtf8) {
  for (const char* good : {"", "abc", "ção", "€", "🍎"}) EXPECT_TRUE(is_valid_utf8(good)) << good;
  // In order: a lead byte without its continuation, "/" written in two bytes instead of one, the
  // surrogate U+D800, U+110000, which is one above the last code point, and "€" cut after two of
  // its three bytes.
  for (const char* bad : {"\xe3o", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
}

}  // namespace
}  // namespace veyra
