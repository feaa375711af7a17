// Statement files read in the reader process, as the host reads them: the real reader under
// its limits on files that are too nested, too long or too large, readers that crash or write
// what the reader never writes, a cancel, and the private temporary folder of each read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "poll_loop.h"
#include "statement_answer.h"
#include "test_support.h"

namespace veyra {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::TempDir;
using testing::write_file;

// The limits the tests wait with are stretched on a busy machine (README: VEYRA_TEST_PATIENCE).
int patience() {
  const char* text = std::getenv("VEYRA_TEST_PATIENCE");
  // An unset variable gives 4, and so does text without a number, since strtol returns 0 for it
  // and the last line takes only positive values.
  const long value = text ? std::strtol(text, nullptr, 10) : 4;
  return value > 0 ? static_cast<int>(value) : 4;
}

std::string ofx_header() {
  // CHARSET:1252 is what gives the single byte \xe3 in long_ofx its meaning of "ã". The blank line
  // at the end separates the header from the body.
  return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
         "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";
}

// A checking account's statement of `rows` ordinary entries.
std::string long_ofx(int rows) {
  std::string text = ofx_header() +
                     "<OFX>\r\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS>"
                     "<CURDEF>BRL<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>56789-0<ACCTTYPE>CHECKING"
                     "</BANKACCTFROM>\r\n<BANKTRANLIST><DTSTART>20200101<DTEND>20251231\r\n";
  // FITID and name are unique per row, while the amounts cycle from 1.50 to 900.50: row 4999 has
  // 4999 % 900 = 499, so it is "-500.50", "F4999", and its name ends in 4999.
  for (int i = 0; i < rows; ++i)
    text += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250305<TRNAMT>-" + std::to_string(1 + i % 900) + ".50<FITID>F" +
            std::to_string(i) + "<NAME>Padaria S\xe3o Jo\xe3o " + std::to_string(i) + "</STMTTRN>\r\n";
  text +=
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20251231</LEDGERBAL></STMTRS></STMTTRNRS>"
      "</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return text;
}

// 10,000 statements opened and never closed (80 KB): libofx takes about 20 s over it.
std::string nested_ofx() {
  std::string text = ofx_header() + "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1";
  for (int i = 0; i < 10000; ++i) text += "<STMTRS>";
  return text + "</OFX>\r\n";
}

class StatementReaderTest : public ::testing::Test {
 protected:
  // Each test's reads make their folders in a temporary folder of its own (tests run side by side).
  StatementReaderTest() {
    setup.executable = VEYRA_STATEMENT_READER_PATH;
    // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir = old;
    // The folder has to exist before TMPDIR names it, as temp_directory_path() fails on a path
    // that is not a directory. The member `dir` is already built here, so it lies under the old
    // temporary folder.
    std::filesystem::create_directories(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  ~StatementReaderTest() override {
    // Runs before `dir` is removed, so TMPDIR does not go on naming a deleted folder when the next
    // test builds its own.
    if (old_tmpdir) setenv("TMPDIR", old_tmpdir->c_str(), 1);
    else unsetenv("TMPDIR");
  }

  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    write_file(dir / name, bytes);
    return dir / name;
  }

  // A reader of the test's own: a shell script (the host starts it as any program).
  std::filesystem::path fake_reader(const std::string& script) {
    // The counter gives each script a new name, so a test that makes several readers does not
    // overwrite an earlier one.
    auto path = dir / ("reader-" + std::to_string(++fakes) + ".sh");
    write_file(path, "#!/bin/sh\n" + script + "\n");
    // A file written through ofstream has no execute permission, and without it the script could
    // not be started.
    chmod(path.c_str(), 0755);
    return path;
  }

  struct Read {
    // JSON null is an answer too, the one a cancelled read gives, so it must stay distinct from
    // nullopt.
    std::optional<json> answer;  // nullopt: no answer within the wait
    milliseconds took{};
    // Kept as a number because the process object is gone once read() returns, and the tests still
    // probe for the process.
    pid_t pid = -1;
  };

  // Reads `path` in a child and waits for its answer, cancelling after `cancel_after` if given.
  Read read(const std::filesystem::path& path, std::optional<milliseconds> cancel_after = std::nullopt) {
    Read result;
    const auto start = std::chrono::steady_clock::now();
    // The callback writes into `result` and the cancel timer uses `process`. Locals are destroyed
    // in reverse order, timer first, then process, then result, so neither is left with a dangling
    // reference; keep the declarations in this order.
    auto process = start_statement_read(loop, setup, path, [&](json answer) { result.answer = std::move(answer); });
    result.pid = process->pid();
    std::unique_ptr<LoopWatch> cancel;
    if (cancel_after) cancel = loop.after(*cancel_after, [&] { process->cancel(); });
    // Only an outer bound against hanging, 240 s at the default patience. Tests that care about
    // speed check `took` themselves.
    loop.run_until([&] { return result.answer.has_value(); }, seconds(60 * patience()));
    result.took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_FALSE(process->running());
    return result;
  }

  static std::string code(const Read& read) {
    // Gives the error code, "(read)" for an object without an error, and "(no answer)" for
    // anything else, which includes the JSON null of a cancelled read.
    return read.answer && read.answer->is_object() ? read.answer->value("error", "(read)") : "(no answer)";
  }

  TempDir dir;
  PollLoop loop;
  StatementReaderSetup setup;
  int fakes = 0;
  std::optional<std::string> old_tmpdir;
};

// A private folder for each read, gone with the reader: none left in the temporary folder.
std::set<std::string> read_folders() {
  // Guards the comparison itself: in a shared temporary folder, the reads of tests running
  // alongside would appear in the set.
  EXPECT_NE(std::filesystem::temp_directory_path().string().find("veyra-core-test-"), std::string::npos);
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (entry.path().filename().string().rfind("veyra-read-", 0) == 0) found.insert(entry.path().string());
  return found;
}

// Signal 0 delivers nothing and only asks whether the process exists. An exited child that was not
// yet waited for still exists, so true means it was reaped as well. The pid > 0 test matters
// because 0 and negative values address groups of processes.
bool process_gone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST_F(StatementReaderTest, ReadsA5000RowStatementAndLeavesNothingBehind) {
  const auto before = read_folders();
  const Read result = read(file("extrato.ofx", long_ofx(5000)));
  ASSERT_TRUE(result.answer) << "no answer";
  ASSERT_EQ(result.answer->value("format", ""), "ofx") << result.answer->dump().substr(0, 300);
  const json& entries = (*result.answer)["statements"][0]["entries"];
  ASSERT_EQ(entries.size(), 5000u);
  // The file holds "ã" as one Windows-1252 byte, and the answer must hold it as UTF-8. Checking
  // the last row also shows that the order was kept to the end.
  EXPECT_EQ(entries[4999]["name"], "Padaria São João 4999");
  EXPECT_EQ(entries[4999]["type"], "DEBIT");
  EXPECT_EQ((*result.answer)["fileName"], "extrato.ofx");
  EXPECT_TRUE(process_gone(result.pid));
  EXPECT_EQ(read_folders(), before);
}

TEST_F(StatementReaderTest, ATooNestedFileIsRefusedAtTheTimeLimit) {
  setup.time_limit = seconds(2);
  const auto before = read_folders();
  const Read result = read(file("aninhado.ofx", nested_ofx()));
  EXPECT_EQ(code(result), "too_complex");
  // The lower bound shows that the time limit ended the read, not an early refusal; it leaves 100
  // ms for timer imprecision.
  EXPECT_GE(result.took, milliseconds(1900));
  EXPECT_LT(result.took, seconds(2 + 5 * patience()));
  EXPECT_TRUE(process_gone(result.pid));
  EXPECT_EQ(read_folders(), before);  // libofx's own temporary file went with the folder
}

TEST_F(StatementReaderTest, ATooLongFileIsRefusedAtTheTimeLimit) {
  setup.time_limit = seconds(2);
  // Ten times the rows of the statement that is read whole above, with no unusual nesting: here
  // length alone uses up the time.
  const Read result = read(file("longo.ofx", long_ofx(50000)));
  EXPECT_EQ(code(result), "too_complex");
  EXPECT_LT(result.took, seconds(2 + 5 * patience()));
}

TEST_F(StatementReaderTest, AFileThatNeedsMoreMemoryThanAllowedIsRefused) {
  std::string csv = "Data;Descrição;Valor\n";
  while (csv.size() < std::size_t{16} * 1024 * 1024) csv += "05/03/2025;Padaria \x01\x02 do bairro;-1,50\n";
  const auto path = file("grande.csv", csv);
  // JSON writes each control byte as six characters, so a 38-byte row takes 49 in an answer, which
  // must be held besides the text itself.
  setup.memory_limit = std::uint64_t{64} * 1024 * 1024;
  EXPECT_EQ(code(read(path)), "too_complex");
  // Back to the default limit: the same file is now read whole, so the refusal above came from the
  // memory limit and not from the content.
  setup.memory_limit = StatementReaderSetup{}.memory_limit;
  const Read whole = read(path);
  ASSERT_TRUE(whole.answer);
  EXPECT_EQ(whole.answer->value("format", ""), "csv");
  EXPECT_EQ((*whole.answer)["text"].get<std::string>().size(), csv.size());
}

TEST_F(StatementReaderTest, AReaderThatCrashesOrCannotStartIsARefusedFile) {
  const auto path = file("extrato.ofx", long_ofx(3));
  // $$ is the shell's own pid, so the reader process itself dies by the signal.
  for (const char* script : {"kill -SEGV $$", "kill -ABRT $$", "exit 1", "exit 4"}) {
    setup.executable = fake_reader(script);
    const Read result = read(path);
    EXPECT_EQ(code(result), "reader_failed") << script;
    // These scripts print nothing, so the file name in the refusal comes from the host's side.
    EXPECT_EQ(result.answer->value("fileName", ""), "extrato.ofx") << script;
  }
  // No file has this name. The failure to start must still arrive as an ordinary answer.
  setup.executable = dir / "nenhum-leitor";
  EXPECT_EQ(code(read(path)), "reader_failed");
  // Out of memory, said by the reader's exit code.
  setup.executable = fake_reader("exit 3");
  EXPECT_EQ(code(read(path)), "too_complex");
}

TEST_F(StatementReaderTest, AnAnswerThatIsNotWhatTheReaderWritesIsARefusedFile) {
  const auto path = file("extrato.csv", "a;b\n");
  const std::string good = R"({"format":"csv","fileName":"x.csv","text":"a;b\n","encoding":"utf-8"})";
  // Single quotes and %s pass the text through unchanged, so \n stays a JSON escape. An answer
  // containing a single quote would break the script.
  setup.executable = fake_reader("printf '%s' '" + good + "'");
  const Read accepted = read(path);
  ASSERT_TRUE(accepted.answer);
  // The reader said "x.csv", but the answer carries the name of the file that was asked for.
  EXPECT_EQ(*accepted.answer,
            (json{{"format", "csv"}, {"fileName", "extrato.csv"}, {"text", "a;b\n"}, {"encoding", "utf-8"}}));
  // In turn: no JSON, an unknown encoding, an extra key, an error the reader may not report in its
  // output, an array instead of an object, and no output at all.
  for (const std::string& answer :
       {std::string("not json"), std::string(R"({"format":"csv","fileName":"x.csv","text":"a","encoding":"utf-16"})"),
        std::string(R"({"format":"csv","fileName":"x.csv","text":"a","encoding":"utf-8","extra":1})"),
        std::string(R"({"error":"too_complex","fileName":"x.csv"})"), std::string(R"([1,2,3])"), std::string()}) {
    setup.executable = fake_reader("printf '%s' '" + answer + "'");
    EXPECT_EQ(code(read(path)), "reader_failed") << answer;
  }
  // More output than any answer: stopped there.
  setup.executable = fake_reader("exec cat /dev/zero");
  // The output never ends, yet the code is not "too_complex", so it was the cap on output that
  // stopped the read and not the time limit.
  EXPECT_EQ(code(read(path)), "reader_failed");
}

TEST_F(StatementReaderTest, AReaderThatNeverEndsIsStoppedAtTheWallClockLimit) {
  setup.time_limit = milliseconds(1500);
  // Sleeping uses almost no CPU time, so only the wall clock can end this. With exec the sleep
  // takes over the shell's pid, the one checked below.
  setup.executable = fake_reader("exec sleep 600");
  const Read result = read(file("extrato.ofx", long_ofx(3)));
  EXPECT_EQ(code(result), "too_complex");
  EXPECT_LT(result.took, seconds(1 + 5 * patience()));
  EXPECT_TRUE(process_gone(result.pid));
}

TEST_F(StatementReaderTest, ACancelStopsTheReaderAndAnswersNull) {
  const auto before = read_folders();
  const Read result = read(file("aninhado.ofx", nested_ofx()), milliseconds(300));
  ASSERT_TRUE(result.answer) << "no answer";
  EXPECT_TRUE(result.answer->is_null()) << result.answer->dump();
  // 300 + 2000 * 4 = 8300 ms at the default patience.
  EXPECT_LT(result.took, milliseconds(300 + 2000 * patience()));
  EXPECT_TRUE(process_gone(result.pid));
  EXPECT_EQ(read_folders(), before);
}

TEST_F(StatementReaderTest, AReadDroppedWhileRunningTakesItsReaderWithIt) {
  const auto before = read_folders();
  bool answered = false;
  auto process =
      start_statement_read(loop, setup, file("aninhado.ofx", nested_ofx()), [&](const json&) { answered = true; });
  const pid_t pid = process->pid();
  ASSERT_GT(pid, 0);
  // The condition is never true, so the loop runs for the full 200 ms and the read is under way
  // when it is dropped.
  loop.run_until([] { return false; }, milliseconds(200));
  process.reset();
  // The loop does not run between the reset and this check, so destroying the process object must
  // itself stop the reader and reap it.
  EXPECT_TRUE(process_gone(pid));
  EXPECT_FALSE(answered);
  EXPECT_EQ(read_folders(), before);
}

TEST_F(StatementReaderTest, TheReaderGetsItsLimitsAndAPrivateTemporaryFolder) {
  // Not a whole number of seconds, to show the rounding: 2500 ms must reach the reader as
  // --cpu-seconds 3.
  setup.time_limit = milliseconds(2500);
  setup.memory_limit = 123456789;
  const auto out = dir / "seen.txt";
  // The script records its arguments, its TMPDIR and that folder's mode, one per line, then prints
  // an answer the host accepts.
  setup.executable = fake_reader("{ echo \"$@\"; echo \"$TMPDIR\"; stat -c %a \"$TMPDIR\"; } > '" + out.string() +
                                 "'; printf '%s' '{\"error\":\"empty\",\"fileName\":\"x\"}'");
  const auto path = file("-extrato.ofx", "x");
  EXPECT_EQ(code(read(path)), "empty");
  const std::string seen = testing::read_file(out);
  EXPECT_NE(seen.find("--cpu-seconds 3 --memory-bytes 123456789 -- " + path.string() + "\n"), std::string::npos)
      << seen;
  EXPECT_NE(seen.find(std::filesystem::temp_directory_path().string() + "/veyra-read-"), std::string::npos) << seen;
  // Mode 700: only the owner may list, enter or write to the folder.
  EXPECT_NE(seen.find("\n700\n"), std::string::npos) << seen;
}

// The real reader sets its limits itself: a CPU-bound read ends at the CPU limit even under a
// longer wall clock.
TEST_F(StatementReaderTest, TheRealReaderEndsAtItsOwnCpuLimit) {
  setup.time_limit = seconds(60);
  ReaderCommand command;
  command.executable = setup.executable;
  command.arguments = {"--cpu-seconds", "1", "--", file("aninhado.ofx", nested_ofx()).string()};
  std::optional<ReaderOutcome> outcome;
  // Started directly instead of through start_statement_read, so the test sees the raw outcome,
  // before it is turned into an answer.
  ReaderProcess process(loop, command, [&](ReaderOutcome ended) { outcome = std::move(ended); });
  loop.run_until([&] { return outcome.has_value(); }, seconds(30 * patience()));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->end, ReaderOutcome::End::Signaled);
  // The kernel sends SIGXCPU at the soft CPU limit and SIGKILL at the hard one; either proves the
  // point.
  EXPECT_TRUE(outcome->code == SIGXCPU || outcome->code == SIGKILL) << outcome->code;
  EXPECT_EQ(statement_answer(*outcome, "aninhado.ofx").value("error", ""), "too_complex");
}

}  // namespace
}  // namespace veyra
