// Every command of the bridge through a fake windowing layer: results, effects on the
// windows and on the settings file, refusals before unlock, failures, and argument checks.
#include "command_router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <set>

#include "password_hasher.h"
#include "poll_loop.h"
#include "test_support.h"
#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;
using testing::FakeWindowHost;
using testing::folder_entries;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The two secrets are the plain texts whose hashes start_locked() stores, so a test gets past the
// gate by sending one of them. kToken goes to the router at construction and has to come back in
// each bridge message; it is 32 lower-case hexadecimal digits, the form new_bridge_token() is held
// to at the end.
const std::string kPin = "1234";
const std::string kRecoveryKey = "ABCD-EFGH-JKLM-NPQR";
const std::string kToken = "0123456789abcdef0123456789abcdef";

// A router over a lock whose record starts as given and is also written to the settings
// file, so tests can tell whether a command wrote it.
class CommandRouterTest : public ::testing::Test {
 protected:
  // A second call within a test plays a restart: lock and router are built anew and the unlocked
  // state is gone, while the attempts file, the fake windows and the clock carry over. The router
  // acts on the very lock object it is given, so whoever replaces the lock must replace the router
  // after it.
  void start_with(SecurityConfig record) {
    // Saving comes before the lock is built because the next statement moves the record away.
    save_security_config(settings_file, record);
    // The throttle asks this lambda for the time, so adding seconds to `now` lets a wait pass
    // without sleeping.
    lock.emplace(settings_file, std::move(record), PinThrottle(attempts_file, [this] { return now; }));
    StatementReaderSetup reader;
    reader.executable = VEYRA_STATEMENT_READER_PATH;
    router.emplace(*lock, windows, kToken, &loop, reader);
  }
  // hash_secret salts afresh, so two calls store different hashes for the same secrets. A stored
  // PIN is what closes the gate; a record without one, as start_with({}) gives, leaves everything
  // open from the start.
  void start_locked() { start_with({hash_secret(kPin), hash_secret(kRecoveryKey)}); }

  // Runs a command and returns its single reply.
  CommandResult run(std::string_view command, const json& args = nullptr, std::string_view caller = "pin") {
    int replies = 0;
    CommandResult result;
    // The callback writes to locals of this function, so run() suits only commands that reply
    // before dispatch returns. One that leaves a dialog open must be dispatched by the test
    // itself, with variables that outlive the reply.
    router->dispatch(caller, command, args, [&](const CommandResult& r) {
      ++replies;
      result = r;
    });
    // Catches a missing reply as well as a doubled one. Without a reply the caller gets a
    // default-constructed result, so this message names the command to look at.
    EXPECT_EQ(replies, 1) << command;
    return result;
  }

  std::string file_text() { return read_file(settings_file); }
  SecurityConfig file_record() { return parse_security_config(file_text()).value(); }

  // Declaration order matters here: the two paths are computed from `dir`, and destruction runs
  // backwards, so the router goes first, then the lock, and then the loop, windows and clock they
  // use.
  TempDir dir;
  std::filesystem::path settings_file = dir / "config" / "br.com.veyra" / "security-settings.json";
  std::filesystem::path attempts_file = settings_file.parent_path() / kPinAttemptsFileName;
  // A fixed start, midnight on 10 March 2025, which moves only when a test adds to it. Remaining
  // waits therefore come out as exact numbers of seconds.
  std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2025} / 3 / 10};
  FakeWindowHost windows;
  PollLoop loop;
  // Both are optional so that start_with() can destroy and rebuild them in the middle of a test.
  std::optional<AccessLock> lock;
  std::optional<CommandRouter> router;
};

// Passing nullptr expects JSON null, the reply of a command that succeeded with nothing to tell. A
// wrong PIN or a running wait is a success too, with false or {"waitSeconds": n} as its value.
void expect_value(const CommandResult& result, const json& value) {
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, value);
}

// For refusals whose wording does not matter to the test; it still insists on some text, since an
// empty error would tell the page nothing.
void expect_failure(const CommandResult& result) {
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
}

TEST_F(CommandRouterTest, GetPinStatusReportsTheRecordInMemoryWithoutReadingTheFile) {
  start_with({std::nullopt, hash_secret(kRecoveryKey)});  // a recovery key alone is no PIN
  expect_value(run("get_pin_status"), false);
  // The file now holds a PIN the lock was not told about. A router that read the file on each call
  // would answer true here.
  write_file(settings_file, serialize_security_config({hash_secret(kPin), std::nullopt}));
  expect_value(run("get_pin_status"), false);

  start_locked();
  expect_value(run("get_pin_status"), true);
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CommandRouterTest, VerifyPinWithTheRightPinShowsMainThenClosesTheCaller) {
  start_locked();
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"show main", "close pin"}));
  // The fake notes at each close whether main was visible. A single true means one close happened,
  // and main was already up by then, so the user is not left without a window in between.
  EXPECT_EQ(windows.main_visible_at_close, std::vector<bool>{true});
  EXPECT_TRUE(lock->unlocked());
}

TEST_F(CommandRouterTest, VerifyPinWithoutAMainWindowIsTrueAndTheCallerStays) {
  start_locked();
  // With no main window to show, closing the caller would take away the last window. The PIN
  // itself was right, so the lock opens and the reply is true all the same.
  windows.windows = {"pin"};
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_TRUE(lock->unlocked());
}

TEST_F(CommandRouterTest, VerifyPinWithAWrongPinIsFalseAndChangesNoWindow) {
  // One digit off, a space after or before, nothing, one digit too many, and letters: the PIN has
  // to match exactly, with no trimming and no match on a prefix.
  for (const std::string pin : {"1235", "1234 ", " 1234", "", "12345", "abcd"}) {
    SCOPED_TRACE(::testing::PrintToString(pin));
    // Six wrong answers in a row would reach the fifth, which replies with a wait of 30 seconds in
    // place of false. start_locked() alone would not help, because the count lives in this file
    // and outlasts a restart.
    std::filesystem::remove(attempts_file);  // each one a first attempt
    start_locked();
    expect_value(run("verify_pin", {{"pin", pin}}), false);
  }
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_FALSE(lock->unlocked());
  expect_failure(run("remove_pin"));  // still locked
}

TEST_F(CommandRouterTest, VerifyPinWithoutAPinSetIsAlwaysFalse) {
  start_with({std::nullopt, hash_secret(kPin)});  // the recovery key's text is no PIN
  for (const std::string& pin : {kPin, std::string(), std::string("0000")})
    expect_value(run("verify_pin", {{"pin", pin}}), false);
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CommandRouterTest, AStoredPinThatIsNoBcryptHashVerifiesNothing) {
  // The record holds the plain text where a hash belongs. It still counts as a set PIN, so the
  // gate stays closed, and the matching text does not open it because the stored value is not
  // compared as text.
  start_with({"1234", std::nullopt});
  expect_value(run("get_pin_status"), true);
  expect_value(run("verify_pin", {{"pin", "1234"}}), false);
  expect_failure(run("verify_pin_internal", {{"pin", "1234"}}));  // locked: not checked at all
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CommandRouterTest, VerifyPinFailsWithTheErrorTextWhenTheMainWindowCannotBeShown) {
  start_locked();
  // The command unlocks, shows main, then closes the caller, and stops at the first step that
  // fails. The window layer's own text reaches the reply unchanged.
  windows.failing_show = {"main"};
  const CommandResult result = run("verify_pin", {{"pin", kPin}});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "cannot show main");
  EXPECT_TRUE(windows.calls.empty());  // the gate stays
  EXPECT_TRUE(lock->unlocked());       // the steps already done stay done
}

TEST_F(CommandRouterTest, VerifyPinFailsWithTheErrorTextWhenTheCallerCannotBeClosed) {
  start_locked();
  // Here the last step fails: main has been shown and stays so, and the reply is a failure
  // although the PIN was right.
  windows.failing_close = {"pin"};
  const CommandResult result = run("verify_pin", {{"pin", kPin}});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "cannot close pin");
  EXPECT_EQ(windows.calls, std::vector<std::string>{"show main"});
}

TEST_F(CommandRouterTest, VerifyPinInternalIsRefusedBeforeUnlockWithoutCheckingOrCounting) {
  start_locked();
  // Neither the asking window nor a right PIN makes a difference: before unlock this command must
  // not become a second place to try PINs, one that skips the gate's count.
  for (const char* caller : {"pin", "main"}) {
    SCOPED_TRACE(caller);
    for (const std::string& pin : {kPin, std::string("0000")}) {
      const CommandResult result = run("verify_pin_internal", {{"pin", pin}}, caller);
      EXPECT_FALSE(result.ok);
      EXPECT_NE(result.error.find("Acesso negado"), std::string::npos) << result.error;
    }
  }
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_FALSE(lock->unlocked());
  EXPECT_FALSE(std::filesystem::exists(attempts_file));  // nothing was counted
  // Six refused calls later the gate still has its four free attempts.
  for (int i = 0; i < 4; ++i) expect_value(run("verify_pin", {{"pin", "0000"}}), false);
  // Had the refused calls been counted, the wait would have started before this fifth wrong
  // answer.
  expect_value(run("verify_pin", {{"pin", "0000"}}), {{"waitSeconds", 30}});
}

TEST_F(CommandRouterTest, VerifyPinInternalAfterUnlockCountsAndWaitsWithTheGatesAttempts) {
  using std::chrono::seconds;
  start_locked();
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  // Drops the windows of the first unlock, so the check at the end of the test sees only what came
  // later.
  windows.calls.clear();
  const json wrong = {{"pin", "0000"}};
  // A right answer first, so the count below starts from zero: three wrong PINs, one wrong
  // recovery key and one more wrong PIN make five.
  expect_value(run("verify_pin_internal", {{"pin", kPin}}, "main"), true);
  for (int i = 0; i < 3; ++i) expect_value(run("verify_pin_internal", wrong, "main"), false);
  // A wrong recovery key is one more wrong answer in the same row: the fifth starts the wait.
  expect_value(run("verify_recovery_key", {{"recoveryKey", "wrong"}}, "main"), false);
  expect_value(run("verify_pin_internal", wrong, "main"), {{"waitSeconds", 30}});
  EXPECT_EQ(parse_attempt_record(read_file(attempts_file))->failures, 5u);

  // While it runs not even the right PIN is checked, from any command.
  now += seconds(10);
  // 30 seconds less the 10 that passed leaves 20. Calls made during a wait are not counted either,
  // or the next wrong answer would not be the sixth.
  expect_value(run("verify_pin_internal", {{"pin", kPin}}, "main"), {{"waitSeconds", 20}});
  expect_value(run("verify_pin", {{"pin", kPin}}, "main"), {{"waitSeconds", 20}});
  now += seconds(20);
  // 10 + 20 seconds have passed, so the wait is over and the PIN is checked again. It is the sixth
  // wrong answer in a row and doubles the wait from 30 to 60.
  expect_value(run("verify_pin_internal", wrong, "main"), {{"waitSeconds", 60}});

  // A restart keeps the count for the gate too.
  start_locked();
  now += seconds(59);
  // 60 - 59 leaves 1 second; the wait began under the lock before the restart and was read back
  // from the attempts file.
  expect_value(run("verify_pin", {{"pin", kPin}}), {{"waitSeconds", 1}});
  now += seconds(1);
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  // A right PIN resets the record to its default value and writes that to the file, so a later
  // start does not bring the old failures back.
  EXPECT_EQ(parse_attempt_record(read_file(attempts_file)), AttemptRecord{});
  expect_value(run("verify_pin_internal", {{"pin", kPin}}, "main"), true);
  EXPECT_TRUE(lock->unlocked());
  // One pair only: the internal checks open and close no window, and verify_pin during the wait
  // did nothing.
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"show main", "close pin"}));
}

TEST_F(CommandRouterTest, GetLockNoticeTellsWhyTheCountCannotBeKept) {
  start_locked();
  // Null means the count can be kept and there is nothing to tell the user.
  expect_value(run("get_lock_notice"), nullptr);

  // A folder stands where the attempts file should be. The entry inside it keeps it from being
  // removed or replaced as an empty folder would be, so writing the count has to fail.
  std::filesystem::create_directories(attempts_file / "inside");
  // Builds the lock again so that it meets the folder at start.
  start_locked();
  const CommandResult notice = run("get_lock_notice");
  ASSERT_TRUE(notice.ok);
  EXPECT_EQ(notice.value,
            "Aviso: o arquivo de tentativas não pode ser gravado: há uma pasta em " + attempts_file.string() + ".");
  // No wait at start for it, and the gate's wrong answers are still paced for the run.
  for (int i = 0; i < 4; ++i) expect_value(run("verify_pin", {{"pin", "0000"}}), false);
  // The fifth wrong answer starts the usual 30 seconds even though nothing could be written: the
  // count is also held in memory, for as long as this lock lives.
  expect_value(run("verify_pin", {{"pin", "0000"}}), {{"waitSeconds", 30}});
  EXPECT_TRUE(std::filesystem::is_directory(attempts_file / "inside"));
}

TEST_F(CommandRouterTest, VerifyRecoveryKeyUnlocksOnlyOnAMatchAndResetsNothing) {
  start_locked();
  const SecurityConfig before = file_record();
  // The same key in lower case does not match: the text is compared as typed, with no change of
  // case.
  expect_value(run("verify_recovery_key", {{"recoveryKey", "abcd-efgh-jklm-npqr"}}), false);
  EXPECT_FALSE(lock->unlocked());
  expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), true);
  EXPECT_TRUE(lock->unlocked());
  // Unlocking by recovery key leaves both hashes in place, in memory and on disk. Dropping a
  // forgotten PIN takes a further command, such as remove_pin or reset_security.
  EXPECT_EQ(lock->record(), before);
  EXPECT_EQ(file_record(), before);
  // Unlike verify_pin, this command moves no window; the page asks for main with show_main_window.
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CommandRouterTest, AfterFiveWrongAnswersNothingIsCheckedUntilTheWaitHasPassed) {
  using std::chrono::seconds;
  start_locked();
  const json wrong_pin = {{"pin", "0000"}};
  const json wrong_key = {{"recoveryKey", "wrong"}};
  // Wrong PINs and wrong recovery keys count alike; the fifth in a row starts the wait.
  expect_value(run("verify_pin", wrong_pin), false);
  expect_value(run("verify_recovery_key", wrong_key), false);
  expect_value(run("verify_pin", wrong_pin), false);
  expect_value(run("verify_recovery_key", wrong_key), false);
  expect_value(run("verify_pin", wrong_pin), {{"waitSeconds", 30}});

  // Not even the right answers are checked while it runs.
  now += seconds(29);
  // 30 - 29 leaves 1 second. A right answer gets the same reply as a wrong one would, so the reply
  // tells nothing about the guess.
  expect_value(run("verify_pin", {{"pin", kPin}}), {{"waitSeconds", 1}});
  expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), {{"waitSeconds", 1}});
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_FALSE(lock->unlocked());

  // A restart keeps it; the next wrong answer doubles it.
  start_locked();
  expect_value(run("verify_pin", {{"pin", kPin}}), {{"waitSeconds", 1}});
  // Exactly 30 seconds have now passed since the fifth wrong answer. The wait ends on that second,
  // so the next PIN is checked and, being the sixth wrong one, starts 60 seconds.
  now += seconds(1);
  expect_value(run("verify_pin", wrong_pin), {{"waitSeconds", 60}});

  // After the wait the right PIN opens as ever and clears the count.
  now += seconds(60);
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"show main", "close pin"}));
  EXPECT_EQ(parse_attempt_record(read_file(attempts_file)), AttemptRecord{});
  start_locked();
  // Plain false after another restart shows that the cleared count was stored: with the six old
  // failures this would be the seventh and would start a wait.
  expect_value(run("verify_pin", wrong_pin), false);
}

TEST_F(CommandRouterTest, WithNothingStoredToMatchAttemptsAreNotCounted) {
  start_with({});
  // Twelve answers in all, well past the five that would start a wait. With no hash stored there
  // is nothing to guess, so they stay uncounted and no attempts file appears.
  for (int i = 0; i < 6; ++i) {
    expect_value(run("verify_pin", {{"pin", kPin}}), false);
    expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), false);
  }
  EXPECT_FALSE(std::filesystem::exists(attempts_file));
}

// One command that alters the security record, with arguments it accepts; null stands for a
// command that takes none.
struct ChangingCommand {
  const char* command;
  json args;
};
// Two tests run through this table: each entry must be refused while locked and must work once
// unlocked. A new command that writes the record belongs here too, so that both rules are checked
// for it.
const ChangingCommand kChangingCommands[] = {
    {"set_pin", {{"newPin", "9999"}}},
    {"remove_pin", nullptr},
    {"set_recovery_key_hash", {{"recoveryKey", "WXYZ-WXYZ-WXYZ-WXYZ"}}},
    {"reset_security", nullptr},
};

TEST_F(CommandRouterTest, ChangingCommandsAreRefusedBeforeUnlockAndWriteNothing) {
  start_locked();
  const std::string before = file_text();
  const SecurityConfig record_before = lock->record();
  // Two failed answers come first, to show that trying does not open anything. Two is also below
  // the five that start a wait.
  expect_value(run("verify_pin", {{"pin", "0000"}}), false);
  expect_value(run("verify_recovery_key", {{"recoveryKey", "wrong"}}), false);
  for (const ChangingCommand& c : kChangingCommands) {
    SCOPED_TRACE(c.command);
    expect_failure(run(c.command, c.args));
    EXPECT_EQ(file_text(), before);
    // The file alone would not be enough: a change made in memory and then not saved would pass
    // the check above.
    EXPECT_EQ(lock->record(), record_before);
  }
  // Only the count of the two wrong answers was written beside the settings.
  EXPECT_EQ(folder_entries(settings_file.parent_path()),
            (std::set<std::string>{"security-settings.json", kPinAttemptsFileName}));
}

TEST_F(CommandRouterTest, ChangingCommandsWorkAfterTheRecoveryKeyWasVerified) {
  for (const ChangingCommand& c : kChangingCommands) {
    SCOPED_TRACE(c.command);
    // Each round needs a fresh record, since reset_security, for one, leaves no recovery key to
    // unlock with.
    start_locked();
    const std::string before = file_text();
    expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), true);
    expect_value(run(c.command, c.args), nullptr);
    // Each entry is bound to alter the text: a new hash in one field, or null in place of a hash.
    EXPECT_NE(file_text(), before);
    EXPECT_EQ(file_record(), lock->record());
  }
}

TEST_F(CommandRouterTest, ChangingCommandsWorkFromTheStartWithoutAPin) {
  // Without a PIN there is nothing to verify, so the first set-up of a PIN can run straight away.
  start_with({});
  expect_value(run("set_pin", {{"newPin", kPin}}, "main"), nullptr);
  // A salted hash cannot be compared with a second one made from the same text, so the test asks
  // verify_secret.
  EXPECT_TRUE(verify_secret(kPin, file_record().pin_hash.value()));
}

TEST_F(CommandRouterTest, SetPinHashesTheNewPinAndKeepsTheRecoveryKey) {
  start_locked();
  ASSERT_TRUE(run("verify_pin", {{"pin", kPin}}).ok);
  // Kept as the exact hash text: the key's hash must be carried over as it is, since its plain
  // text is not at hand when a PIN is set.
  const auto key_hash = lock->record().recovery_key_hash;

  expect_value(run("set_pin", {{"newPin", "5678"}}, "main"), nullptr);
  const std::string first = file_record().pin_hash.value();
  // The same PIN again; both hashes must verify it and yet differ.
  expect_value(run("set_pin", {{"newPin", "5678"}}, "main"), nullptr);
  const std::string second = file_record().pin_hash.value();

  EXPECT_NE(first, second);  // a fresh salt each time
  EXPECT_TRUE(verify_secret("5678", first));
  EXPECT_TRUE(verify_secret("5678", second));
  EXPECT_EQ(file_record().recovery_key_hash, key_hash);
  expect_value(run("verify_pin_internal", {{"pin", "5678"}}, "main"), true);
  expect_value(run("verify_pin_internal", {{"pin", kPin}}, "main"), false);
  // Compares the bytes: the file holds just the serialized form of the record in memory.
  EXPECT_EQ(file_text(), serialize_security_config(lock->record()));
}

TEST_F(CommandRouterTest, SetRecoveryKeyHashHashesTheKeyAndKeepsThePin) {
  start_with({});
  expect_value(run("set_pin", {{"newPin", kPin}}, "main"), nullptr);
  const auto pin_hash = file_record().pin_hash;
  // A PIN exists by now, but setting it did not close the running lock, so the recovery key can be
  // set next without verifying anything.
  expect_value(run("set_recovery_key_hash", {{"recoveryKey", kRecoveryKey}}, "main"), nullptr);
  const SecurityConfig saved = file_record();
  EXPECT_EQ(saved.pin_hash, pin_hash);
  ASSERT_TRUE(saved.recovery_key_hash.has_value());
  EXPECT_NE(*saved.recovery_key_hash, kRecoveryKey);  // never stored in plain text
  EXPECT_TRUE(verify_secret(kRecoveryKey, *saved.recovery_key_hash));
  expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), true);
}

TEST_F(CommandRouterTest, AFailedHashChangesNothing) {
  start_with({});
  const std::string before = file_text();
  // The explicit length of 5 keeps the null character inside the string; without it the
  // constructor would stop after "12". The literal is split because "\034" in one piece would be
  // read as a single octal escape.
  const std::string with_null(
      "12\0"
      "34",
      5);
  // Hashing a text with a null character inside fails, and the command must stop there, before it
  // touches the record or the file.
  expect_failure(run("set_pin", {{"newPin", with_null}}, "main"));
  expect_failure(run("set_recovery_key_hash", {{"recoveryKey", with_null}}, "main"));
  EXPECT_EQ(file_text(), before);
  EXPECT_EQ(lock->record(), SecurityConfig{});
}

TEST_F(CommandRouterTest, RemovePinKeepsTheRecoveryKey) {
  start_locked();
  const auto key_hash = lock->record().recovery_key_hash;
  ASSERT_TRUE(run("verify_pin", {{"pin", kPin}}).ok);
  expect_value(run("remove_pin", nullptr, "main"), nullptr);
  // Spells out the file format: two spaces of indent, pin_hash first, null for what is not set and
  // no line break at the end. dump() puts the stored hash in quotes as JSON would.
  EXPECT_EQ(file_text(), "{\n  \"pin_hash\": null,\n  \"recovery_key_hash\": " + json(*key_hash).dump() + "\n}");
  expect_value(run("get_pin_status"), false);
  expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), true);
}

TEST_F(CommandRouterTest, ResetSecurityWritesTwoNulls) {
  start_locked();
  // Reads the value and not just `ok`, because a wrong key is answered with success as well, with
  // false as its value.
  ASSERT_TRUE(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}).value.get<bool>());
  expect_value(run("reset_security"), nullptr);
  EXPECT_EQ(file_text(), "{\n  \"pin_hash\": null,\n  \"recovery_key_hash\": null\n}");
  expect_value(run("get_pin_status"), false);
  // With both hashes gone the key that worked a moment ago matches nothing.
  expect_value(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}), false);
}

TEST_F(CommandRouterTest, AFailedSaveReportsTheSystemMessageAndKeepsTheChangeInMemory) {
  start_with({});
  // The settings folder sits below a regular file: the folder cannot be created.
  write_file(dir / "plain-file", "x");
  // Replaces the lock that start_with() built by one whose settings path runs through a plain
  // file. No wait is tested here, so this throttle is left with its default clock.
  lock.emplace(dir / "plain-file" / "br.com.veyra" / "security-settings.json", SecurityConfig{},
               PinThrottle(attempts_file));
  // The router is rebuilt on the new lock. Loop and statement reader are left out, since no
  // statement is read in this test.
  router.emplace(*lock, windows, kToken);

  const CommandResult result = run("set_pin", {{"newPin", kPin}}, "main");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, std::strerror(ENOTDIR));
  // The record in memory is changed although the save failed: the new PIN holds for this run while
  // the command reports the error.
  expect_value(run("get_pin_status"), true);
  expect_value(run("verify_pin_internal", {{"pin", kPin}}), true);

  const CommandResult reset = run("reset_security", nullptr, "main");
  // The same rule the other way round: the reset cannot be saved either, yet the PIN is gone from
  // memory.
  EXPECT_EQ(reset.error, std::strerror(ENOTDIR));
  expect_value(run("get_pin_status"), false);
  EXPECT_EQ(read_file(dir / "plain-file"), "x");
}

TEST_F(CommandRouterTest, ShowMainWindowIsRefusedBeforeUnlock) {
  start_locked();
  expect_failure(run("show_main_window"));
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CommandRouterTest, ShowMainWindowShowsMainThenClosesTheCaller) {
  start_locked();
  // The way in by recovery key: verifying it unlocks and touches no window, so the page makes this
  // second call to get to main.
  ASSERT_TRUE(run("verify_recovery_key", {{"recoveryKey", kRecoveryKey}}).ok);
  expect_value(run("show_main_window"), nullptr);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"show main", "close pin"}));
  EXPECT_EQ(windows.main_visible_at_close, std::vector<bool>{true});
}

TEST_F(CommandRouterTest, ShowMainWindowAskedByTheMainPageLeavesItOpen) {
  start_with({});
  // The caller is main itself. Closing the caller afterwards, as is done for the gate, would close
  // the window just shown.
  expect_value(run("show_main_window", nullptr, "main"), nullptr);
  EXPECT_EQ(windows.calls, std::vector<std::string>{"show main"});
}

TEST_F(CommandRouterTest, ShowMainWindowWithoutAMainWindowIsNullAndTheCallerStays) {
  start_with({});
  windows.windows = {"pin"};
  // A missing main window is no failure: the reply is null as usual, and the caller stays because
  // nothing took its place.
  expect_value(run("show_main_window"), nullptr);
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(CommandRouterTest, ShowMainWindowFailsWithTheErrorTextWhenShowingFails) {
  start_with({});
  windows.failing_show = {"main"};
  const CommandResult result = run("show_main_window");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "cannot show main");
  EXPECT_TRUE(windows.calls.empty());

  // Now the first step works and the second fails: main is shown, the caller cannot be closed, and
  // the reply carries the text of the close.
  windows.failing_show.clear();
  windows.failing_close = {"pin"};
  const CommandResult close_failed = run("show_main_window");
  EXPECT_EQ(close_failed.error, "cannot close pin");
  EXPECT_EQ(windows.calls, std::vector<std::string>{"show main"});
}

TEST_F(CommandRouterTest, ExitAppEndsWithCodeZero) {
  start_locked();  // allowed to anyone, locked or not
  expect_value(run("exit_app"), nullptr);
  EXPECT_EQ(windows.calls, std::vector<std::string>{"exit 0"});
}

// save_file_dialog: the fake dialog stays open until the test answers it.
class SaveFileDialogTest : public CommandRouterTest {
 protected:
  void SetUp() override { start_with({}); }  // no PIN: unlocked from the start

  // Opens the dialog, checks that no reply comes while it is open, then answers it.
  CommandResult save(const std::string& data, std::optional<std::filesystem::path> chosen) {
    // The callback below keeps references to these two, so the dialog has to be answered before
    // this function returns.
    int replies = 0;
    CommandResult result;
    router->dispatch("main", "save_file_dialog",
                     {{"defaultFilename", "backup.json"},
                      {"data", data},
                      {"filterName", "Arquivo JSON"},
                      {"filterExtensions", json::array({"json"})}},
                     [&](const CommandResult& r) {
                       ++replies;
                       result = r;
                     });
    EXPECT_EQ(replies, 0) << "replied while the dialog was open";
    // Calling an empty std::function would throw, so the missing dialog is reported as a test
    // failure and the default result goes back.
    if (!windows.dialog_done) {
      ADD_FAILURE() << "no dialog was opened";
      return result;
    }
    windows.dialog_done(std::move(chosen));
    EXPECT_EQ(replies, 1);
    return result;
  }
};

TEST_F(SaveFileDialogTest, OpensTheDialogWithTheSuggestedNameAndOneFilter) {
  router->dispatch("main", "save_file_dialog",
                   {{"defaultFilename", "relatorio_Março_2025.csv"},
                    {"data", "x"},
                    {"filterName", "Arquivo CSV"},
                    {"filterExtensions", json::array({"csv", "txt"})}},
                   [](const CommandResult&) {});
  ASSERT_TRUE(windows.dialog_request.has_value());
  EXPECT_EQ(windows.dialog_request->suggested_name, "relatorio_Março_2025.csv");
  EXPECT_EQ(windows.dialog_request->filter_name, "Arquivo CSV");
  EXPECT_EQ(windows.dialog_request->filter_extensions, (std::vector<std::string>{"csv", "txt"}));
}

TEST_F(SaveFileDialogTest, WritesExactlyTheBytesReceived) {
  // Characters of two and three bytes in UTF-8, both kinds of line end and a double break at the
  // end: re-encoding, newline translation or trimming would each change the bytes.
  const std::string data = "{\"descrição\": \"Pão de açúcar €\",\r\n\"v\": 1}\n\n";
  const auto file = dir / "backup.json";
  expect_value(save(data, file), true);
  const std::string written = read_file(file);
  EXPECT_EQ(written, data);
  EXPECT_NE(written.substr(0, 3), "\xef\xbb\xbf");  // no byte-order mark added
}

TEST_F(SaveFileDialogTest, EmptyDataCreatesAnEmptyFile) {
  const auto file = dir / "empty.json";
  // Empty text is a valid thing to save and must not be taken for a cancel or a missing argument.
  expect_value(save("", file), true);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(SaveFileDialogTest, SavingOverAFileReplacesItsWholeContent) {
  const auto file = dir / "backup.json";
  // The old content is 4096 + 8 bytes and the new one 3, so a write that did not drop the old
  // bytes would leave a tail behind.
  write_file(file, std::string(4096, 'o') + "old tail");
  expect_value(save("new", file), true);
  EXPECT_EQ(read_file(file), "new");
}

TEST_F(SaveFileDialogTest, CancellingIsFalseAndWritesNothing) {
  // The listing is compared whole, so a stray temporary file would show as well as a saved one.
  const auto before = folder_entries(dir.path());
  expect_value(save("data", std::nullopt), false);
  EXPECT_EQ(folder_entries(dir.path()), before);
}

TEST_F(SaveFileDialogTest, AFailedWriteFailsWithTheSystemMessageAndLeavesNothingBehind) {
  write_file(dir / "plain-file", "x");
  // A path the user might choose and the errno whose system text the reply must carry.
  struct Case {
    std::filesystem::path path;
    int error;
  };
  const Case cases[] = {
      {dir / "plain-file" / "backup.json", ENOTDIR},  // below a regular file
      {dir / "missing-folder" / "backup.json", ENOENT},
      {dir.path(), EISDIR},  // a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandResult result = save("data", c.path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, std::strerror(c.error));
  }
  EXPECT_EQ(read_file(dir / "plain-file"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
  // Neither a temporary file nor a newly made folder may remain: the command does not create the
  // missing folder for the user.
  EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"config", "plain-file"}));
}

TEST_F(SaveFileDialogTest, ANewFileIsTheUsersAloneAndAReplacedOneKeepsItsMode) {
  namespace fs = std::filesystem;
  const auto fresh = dir / "new.json";
  expect_value(save("{}", fresh), true);
  // Read and write for the owner and nothing else, 0600, compared exactly.
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const auto shared = dir / "shared.csv";
  write_file(shared, "old");
  // Sets 0644 outright, so the starting mode does not hang on the umask of the test run.
  fs::permissions(shared,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  expect_value(save("new", shared), true);
  EXPECT_EQ(read_file(shared), "new");
  // The content is new but the mode is still 0644, not the 0600 a new file gets; replacing a file
  // must not cut off others who could read it.
  EXPECT_EQ(fs::status(shared).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"config", "new.json", "shared.csv"}));
}

TEST_F(CommandRouterTest, SaveFileDialogIsRefusedBeforeUnlockWithoutOpeningTheDialog) {
  start_locked();
  // run() can be used because a refusal replies at once; after the unlock below the command is
  // dispatched directly, since the dialog then stays open with no reply.
  expect_failure(run("save_file_dialog", {{"defaultFilename", "backup.json"},
                                          {"data", "{}"},
                                          {"filterName", "Arquivo JSON"},
                                          {"filterExtensions", json::array({"json"})}}));
  EXPECT_TRUE(windows.calls.empty());
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  int replies = 0;
  router->dispatch("main", "save_file_dialog",
                   {{"defaultFilename", "backup.json"},
                    {"data", "{}"},
                    {"filterName", "Arquivo JSON"},
                    {"filterExtensions", json::array({"json"})}},
                   [&](const CommandResult&) { ++replies; });
  EXPECT_TRUE(windows.dialog_request.has_value());
}

// save_pdf_report: the save dialog for a PDF, then the print of the main page to a temporary
// file beside the chosen one, which the fake's test fills as the print job would.
class SavePdfReportTest : public CommandRouterTest {
 protected:
  void SetUp() override { start_with({}); }

  // The name has no extension on purpose, so the first test can see that the command adds ".pdf"
  // to it.
  const json args = {{"defaultFilename", "relatorio"}, {"orientation", "landscape"}};

  // Starts the command; the reply, once it comes, lands in `result`.
  void start(const json& request) {
    router->dispatch("main", "save_pdf_report", request, [this](const CommandResult& r) {
      ++replies;
      result = r;
    });
  }
  // Answers the dialog with `chosen`; with a path the print starts and waits for the test.
  void choose(std::optional<std::filesystem::path> chosen) {
    // A failed ASSERT leaves only this helper, not the test that called it; the same holds in
    // finish_print().
    ASSERT_TRUE(windows.dialog_done) << "no dialog was opened";
    windows.dialog_done(std::move(chosen));
  }
  // Ends the print: the job's bytes written to its output, then its outcome.
  void finish_print(const std::string& bytes, std::optional<std::string> failure = std::nullopt) {
    ASSERT_TRUE(windows.print_done) << "nothing was printed";
    EXPECT_EQ(replies, 0) << "replied before the print ended";
    // Plays the print job: it fills the temporary file the command named, and only then reports
    // the end. No failure text means the job counts as done.
    write_file(windows.print_setup->output, bytes);
    windows.print_done(std::move(failure));
    EXPECT_EQ(replies, 1);
  }

  // Members, not locals, because the reply comes long after start() has returned. They keep their
  // values between reports, so a test that starts a second one sets `replies` back to 0.
  int replies = 0;
  CommandResult result;
};

TEST_F(SavePdfReportTest, PrintsTheMainPageOnA4AndPutsTheFinishedFileWhereTheUserChose) {
  // Differs from the suggested "relatorio.pdf", so the checks below show that the path chosen in
  // the dialog decides, not the suggestion.
  const auto file = dir / "anual.pdf";
  start(args);
  ASSERT_TRUE(windows.dialog_request.has_value());
  EXPECT_EQ(windows.dialog_request->suggested_name, "relatorio.pdf");
  EXPECT_EQ(windows.dialog_request->filter_name, "Documento PDF");
  EXPECT_EQ(windows.dialog_request->filter_extensions, (std::vector<std::string>{"pdf", "PDF"}));
  choose(file);

  ASSERT_TRUE(windows.print_setup.has_value());
  const PdfPrintSetup& setup = *windows.print_setup;
  EXPECT_EQ(setup.orientation, PageOrientation::Landscape);
  // The job writes beside the chosen file, never at it, until it has finished.
  EXPECT_EQ(setup.output.parent_path(), dir.path());
  EXPECT_TRUE(is_temporary_file_of(setup.output.filename().string(), "anual.pdf")) << setup.output;
  EXPECT_FALSE(std::filesystem::exists(file));

  finish_print("%PDF-1.4 whole");
  expect_value(result, true);
  EXPECT_EQ(read_file(file), "%PDF-1.4 whole");
  // The temporary file is gone: the finished bytes are found under the chosen name alone, beside
  // the settings folder.
  EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"anual.pdf", "config"}));
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"save dialog", "print main"}));
}

TEST_F(SavePdfReportTest, ACancelIsFalseAndPrintsNothing) {
  start(args);
  // No path, so the command ends here: no temporary file is made and no print starts.
  choose(std::nullopt);
  EXPECT_EQ(replies, 1);
  expect_value(result, false);
  EXPECT_EQ(windows.calls, std::vector<std::string>{"save dialog"});
  EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{"config"});
}

TEST_F(SavePdfReportTest, AFailedOrEmptyPrintFailsAndLeavesAnOlderFileAsItWas) {
  struct Case {
    std::string bytes;
    std::optional<std::string> failure;
    std::string error;
  };
  // In the first case the job reports an error after writing part of the file, and its text is
  // passed on. In the second it reports no error but wrote nothing, and the command has to notice
  // the empty output itself.
  const Case cases[] = {
      {"%PDF-1.4 half", "Printer not found", "Printer not found"},
      {"", std::nullopt, "A impressão terminou sem gerar o PDF."},
  };
  const auto file = dir / "anual.pdf";
  write_file(file, "older report");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    replies = 0;
    // Without this the callback left from the round before would satisfy finish_print() even if
    // nothing was printed this time.
    windows.print_done = nullptr;
    start(args);
    choose(file);
    finish_print(c.bytes, c.failure);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    // The job wrote to a temporary file beside this one, so the older report is not touched unless
    // a whole new one is ready to replace it.
    EXPECT_EQ(read_file(file), "older report");
    EXPECT_EQ(folder_entries(dir.path()), (std::set<std::string>{"anual.pdf", "config"}));
  }
}

TEST_F(SavePdfReportTest, AFolderThatCannotTakeTheFileFailsWithTheSystemMessageBeforePrinting) {
  start(args);
  choose(dir / "missing-folder" / "anual.pdf");
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, std::strerror(ENOENT));
  // The unusable folder is found out before the print starts, so the user does not wait for a job
  // whose result could not be stored.
  EXPECT_EQ(windows.calls, std::vector<std::string>{"save dialog"});
}

TEST_F(SavePdfReportTest, OneReportAtATimeUntilItsPrintHasEnded) {
  start(args);
  // From here the print is running and the first report's reply is still due.
  choose(dir / "a.pdf");
  // Cleared so that a dialog opened by the refused command would be seen.
  windows.dialog_done = nullptr;
  expect_failure(run("save_pdf_report", args, "main"));
  EXPECT_FALSE(windows.dialog_done);
  // The first report is not disturbed by the refusal: finish_print() checks that it had no reply
  // until now and gets exactly one.
  finish_print("%PDF");
  expect_value(result, true);
  replies = 0;
  // The dialog opening again shows that the finished print gave up its place; the reply of this
  // second report is not awaited.
  start(args);  // free again
  EXPECT_TRUE(windows.dialog_done);
}

TEST_F(CommandRouterTest, SavePdfReportIsRefusedBeforeUnlockWithoutOpeningTheDialog) {
  start_locked();
  const json args = {{"defaultFilename", "r.pdf"}, {"orientation", "portrait"}};
  const CommandResult refused = run("save_pdf_report", args, "main");
  EXPECT_FALSE(refused.ok);
  // The text tells a refusal by the lock from a complaint about the arguments, which are valid
  // here.
  EXPECT_NE(refused.error.find("Acesso negado"), std::string::npos) << refused.error;
  EXPECT_TRUE(windows.calls.empty());
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  router->dispatch("main", "save_pdf_report", args, [](const CommandResult&) {});
  EXPECT_TRUE(windows.dialog_request.has_value());
}

// open_statement_file: the open dialog filtered to statements; the chosen file is read and
// its entries answered; a cancel is null. Nothing of the user's is read before unlock.
TEST_F(CommandRouterTest, OpenStatementFileIsRefusedBeforeUnlockAndReadsTheChosenFileAfter) {
  start_locked();
  expect_failure(run("open_statement_file", nullptr, "main"));
  EXPECT_TRUE(windows.calls.empty());
  expect_value(run("verify_pin", {{"pin", kPin}}), true);
  windows.calls.clear();

  // Opens the dialog, answers it and waits for the reply. The callback refers to locals of this
  // lambda, so the wait on the loop has to finish before it returns; a cancel needs no wait, as
  // the condition is already met.
  const auto ask = [&](std::optional<std::filesystem::path> chosen) {
    int replies = 0;
    CommandResult result;
    router->dispatch("main", "open_statement_file", nullptr, [&](const CommandResult& r) {
      ++replies;
      result = r;
    });
    EXPECT_EQ(replies, 0) << "replied while the dialog was open";
    if (!windows.open_done) {
      ADD_FAILURE() << "no dialog was opened";
      return result;
    }
    windows.open_done(std::move(chosen));
    // The file is read in a child process, watched on the loop.
    loop.run_until([&] { return replies > 0; }, std::chrono::seconds(60));
    EXPECT_EQ(replies, 1);
    return result;
  };
  // A cancel is null here, not false as in the save commands, because a successful reply carries
  // an object.
  expect_value(ask(std::nullopt), nullptr);
  ASSERT_TRUE(windows.open_request.has_value());
  for (const char* extension : {"ofx", "qfx", "csv"}) {
    const auto& extensions = windows.open_request->filter_extensions;
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end()) << extension;
  }
  // Semicolons between fields and a comma in the amount: the text has to come back as it stands in
  // the file, with the format named beside it.
  write_file(dir / "extrato.csv", "Data;Valor\n05/03/2025;-1,50\n");
  const CommandResult read = ask(dir / "extrato.csv");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value["format"], "csv");
  EXPECT_EQ(read.value["text"], "Data;Valor\n05/03/2025;-1,50\n");
  const CommandResult refused = ask(dir / "nada.ofx");
  // A file that cannot be read is still a successful command; the reason stands in the value under
  // "error", where the page finds it in place of the text.
  ASSERT_TRUE(refused.ok);
  EXPECT_EQ(refused.value["error"], "unreadable");
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"open dialog", "open dialog", "open dialog"}));
}

// While a file is read the page shows its progress (statement_file_status) and may stop it
// (cancel_statement_file): the pending open_statement_file then answers null, as a cancel in
// the dialog does. One read at a time.
TEST_F(CommandRouterTest, AStatementBeingReadCanBeFollowedAndCancelled) {
  start_with({});
  // A valid header followed by 10000 opening tags of 8 characters, 80,000 in all, none of them
  // closed. Such nesting keeps the reader busy long enough for the test to see it at work and stop
  // it.
  std::string nested = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS>";
  for (int i = 0; i < 10000; ++i) nested += "<STMTRS>";
  write_file(dir / "aninhado.ofx", nested + "</OFX>");
  expect_value(run("statement_file_status", nullptr, "main"), "idle");
  // False means there was nothing to cancel.
  expect_value(run("cancel_statement_file", nullptr, "main"), false);

  int replies = 0;
  CommandResult result;
  router->dispatch("main", "open_statement_file", nullptr, [&](const CommandResult& r) {
    ++replies;
    result = r;
  });
  ASSERT_TRUE(windows.open_done);
  expect_value(run("statement_file_status", nullptr, "main"), "idle");  // the dialog shows itself
  windows.open_done(dir / "aninhado.ofx");
  expect_value(run("statement_file_status", nullptr, "main"), "reading");
  // The condition is never true, so the loop runs for the full 200 ms. If the read ended in that
  // time, its reply would be delivered here and the next check would fail.
  loop.run_until([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(replies, 0);
  // Another file is not read meanwhile.
  windows.open_done = nullptr;
  expect_failure(run("open_statement_file", nullptr, "main"));
  EXPECT_FALSE(windows.open_done);

  expect_value(run("cancel_statement_file", nullptr, "main"), true);
  // True from the cancel tells only that a read was under way. The reply to open_statement_file is
  // a separate one, so the loop runs until it has arrived.
  loop.run_until([&] { return replies > 0; }, std::chrono::seconds(30));
  EXPECT_EQ(replies, 1);
  expect_value(result, nullptr);
  // Back to the state before the read, so another file could be opened and a second cancel finds
  // nothing.
  expect_value(run("statement_file_status", nullptr, "main"), "idle");
  expect_value(run("cancel_statement_file", nullptr, "main"), false);
}

TEST_F(CommandRouterTest, MissingOrWronglyTypedArgumentsAndUnknownCommandsFailWithAClearText) {
  // No PIN is set, so the lock refuses nothing and each failure below comes from the arguments or
  // the name.
  start_with({});
  struct Case {
    const char* command;
    json args;
    std::string expected_in_error;  // the text names what is wrong
  };
  // A complete and valid set of arguments. The two helpers below copy it and spoil one key, so
  // each case has a single thing wrong and the error can be tied to it.
  const json save_args = {{"defaultFilename", "a.json"},
                          {"data", "x"},
                          {"filterName", "JSON"},
                          {"filterExtensions", json::array({"json"})}};
  auto save_without = [&](const char* key) {
    json args = save_args;
    args.erase(key);
    return args;
  };
  auto save_with = [&](const char* key, json value) {
    json args = save_args;
    args[key] = std::move(value);
    return args;
  };
  const json pdf_args = {{"defaultFilename", "r.pdf"}, {"orientation", "portrait"}};
  auto pdf_without = [&](const char* key) {
    json args = pdf_args;
    args.erase(key);
    return args;
  };
  auto pdf_with = [&](const char* key, json value) {
    json args = pdf_args;
    args[key] = std::move(value);
    return args;
  };
  // When the arguments are no object at all, the error names the command, as for "1234" sent bare.
  // When a key is absent or has the wrong type, it names the key, as for {"pin": 1234}. Keys,
  // orientations and command names are matched with their case, and one entry that is no string
  // spoils the whole extension list.
  const Case cases[] = {
      {"verify_pin", json::object(), "pin"},
      {"verify_pin", nullptr, "verify_pin"},
      {"verify_pin", {{"pin", 1234}}, "pin"},
      {"verify_pin", {{"pin", nullptr}}, "pin"},
      {"verify_pin", {{"PIN", "1234"}}, "pin"},
      {"verify_pin", json::array({"1234"}), "verify_pin"},
      {"verify_pin", "1234", "verify_pin"},
      {"verify_pin_internal", {{"pin", true}}, "pin"},
      {"set_pin", json::object(), "newPin"},
      {"set_pin", {{"pin", "1234"}}, "newPin"},
      {"set_pin", {{"newPin", 1234}}, "newPin"},
      {"set_recovery_key_hash", {{"recoveryKey", json::object()}}, "recoveryKey"},
      {"set_recovery_key_hash", {{"recovery_key", "ABCD"}}, "recoveryKey"},
      {"verify_recovery_key", json::object(), "recoveryKey"},
      {"verify_recovery_key", {{"recoveryKey", json::array()}}, "recoveryKey"},
      {"save_file_dialog", nullptr, "save_file_dialog"},
      {"save_file_dialog", save_without("defaultFilename"), "defaultFilename"},
      {"save_file_dialog", save_without("data"), "data"},
      {"save_file_dialog", save_without("filterName"), "filterName"},
      {"save_file_dialog", save_without("filterExtensions"), "filterExtensions"},
      {"save_file_dialog", save_with("data", json::object({{"a", 1}})), "data"},
      {"save_file_dialog", save_with("defaultFilename", 7), "defaultFilename"},
      {"save_file_dialog", save_with("filterName", nullptr), "filterName"},
      {"save_file_dialog", save_with("filterExtensions", "json"), "filterExtensions"},
      {"save_file_dialog", save_with("filterExtensions", json::array({"json", 1})), "filterExtensions"},
      {"save_file_dialog", save_with("filterExtensions", json::array({"json", nullptr})), "filterExtensions"},
      {"save_pdf_report", nullptr, "save_pdf_report"},
      {"save_pdf_report", pdf_without("defaultFilename"), "defaultFilename"},
      {"save_pdf_report", pdf_without("orientation"), "orientation"},
      {"save_pdf_report", pdf_with("defaultFilename", json::array({"r.pdf"})), "defaultFilename"},
      {"save_pdf_report", pdf_with("orientation", true), "orientation"},
      {"save_pdf_report", pdf_with("orientation", "Portrait"), "orientation"},
      {"save_pdf_report", pdf_with("orientation", "paisagem"), "orientation"},
      {"delete_everything", nullptr, "delete_everything"},
      {"", nullptr, "Comando desconhecido"},
      {"GET_PIN_STATUS", nullptr, "GET_PIN_STATUS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    const CommandResult result = run(c.command, c.args, "main");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.expected_in_error), std::string::npos) << result.error;
  }
  // Arguments are checked before anything happens: no dialog was opened and no window moved by any
  // of the cases.
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_EQ(lock->record(), SecurityConfig{});
}

// The host's commands as one list, which the page's bridge and the browser substitute are
// held to as well (tests/unit/host-commands.test.js).
const std::filesystem::path kRepoRoot = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// Read as a set, so the order of the list plays no part in the comparisons.
std::set<std::string> listed_commands() {
  return json::parse(read_file(kRepoRoot / "src" / "js" / "core" / "hostCommands.json")).get<std::set<std::string>>();
}

TEST_F(CommandRouterTest, AnswersExactlyTheListedCommandsAndRefusesAnyOtherName) {
  const std::set<std::string> listed = listed_commands();
  // An empty list would let the loop below pass without checking a single command.
  ASSERT_FALSE(listed.empty());

  // The names the dispatch compares with are the list, no more and no fewer.
  const std::string source = read_file(kRepoRoot / "host" / "src" / "core" / "command_router.cpp");
  // The raw string has its own delimiter because the pattern contains a parenthesis followed by a
  // quote, which would end a plain one. It finds names written as command == "name" in the
  // router's source, so a comparison spelled differently would be missed and the sets would
  // differ.
  const std::regex compared(R"re(command == "([^"]*)")re");
  std::set<std::string> dispatched;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), compared); it != std::sregex_iterator(); ++it)
    dispatched.insert((*it)[1].str());
  EXPECT_EQ(dispatched, listed);

  // Each listed command is answered, whatever its reply to no arguments under the lock; a name
  // beside one of them is not.
  start_locked();
  for (const std::string& command : listed) {
    SCOPED_TRACE(command);
    // Any reply will do except the one for an unknown name: a success has an empty error text, and
    // a refusal by the lock or over missing arguments has another text.
    const CommandResult answered = run(command, nullptr, "main");
    EXPECT_EQ(answered.error.find("Comando desconhecido"), std::string::npos) << answered.error;
    // A space after, a letter more and a space before: names match whole, without trimming or
    // matching on a prefix.
    for (const std::string& near : {command + " ", command + "s", " " + command}) {
      const CommandResult refused = run(near, nullptr, "main");
      EXPECT_FALSE(refused.ok);
      EXPECT_EQ(refused.error, "Comando desconhecido: " + near);
    }
  }
  EXPECT_EQ(run("open_file", nullptr, "main").error, "Comando desconhecido: open_file");
}

TEST_F(CommandRouterTest, CommandsWithoutArgumentsIgnoreWhateverArgumentsCome) {
  start_with({});
  expect_value(run("get_pin_status", json::array({1})), false);
  expect_value(run("get_pin_status", {{"unexpected", 1}}), false);
  // Arguments of the wrong type do not stop a command that takes none: the text is ignored and the
  // command succeeds.
  expect_value(run("remove_pin", "text", "main"), nullptr);
}

TEST_F(CommandRouterTest, DispatchMessageReadsTheBridgeMessage) {
  start_locked();
  // The counterpart of run() for whole messages: the text goes in as the page would post it, with
  // the gate as its sender.
  auto send = [&](std::string_view message) {
    int replies = 0;
    CommandResult result;
    router->dispatch_message("pin", message, [&](const CommandResult& r) {
      ++replies;
      result = r;
    });
    EXPECT_EQ(replies, 1) << message;
    return result;
  };
  const std::string token = "\"token\": \"" + kToken + "\"";
  // The order of the keys is free, and "args" may be left out or null for a command that needs
  // none.
  expect_value(send(R"({"command": "get_pin_status", )" + token + "}"), true);
  expect_value(send("{" + token + R"(, "command": "get_pin_status", "args": null})"), true);
  expect_failure(send("{" + token + R"(, "command": "verify_pin_internal", "args": {"pin": "0000"}})"));  // locked
  expect_value(send(R"({"args": {"pin": "1234"}, "command": "verify_pin", )" + token + "}"), true);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"show main", "close pin"}));

  // The messages that are JSON objects carry the right token, so it is their form that fails: cut
  // short, followed by more text, or with a command that is absent or no string.
  const std::string malformed[] = {
      "",
      "not json",
      "{" + token + R"(, "command": "get_pin_status")",
      "{" + token + R"(, "command": "get_pin_status"} trailing)",
      R"(["get_pin_status"])",
      R"("get_pin_status")",
      "{" + token + "}",
      "{" + token + R"(, "command": null})",
      "{" + token + R"(, "command": 7})",
      "{" + token + R"(, "command": ["get_pin_status"]})",
  };
  for (const std::string& message : malformed) {
    SCOPED_TRACE(message);
    expect_failure(send(message));
  }
  // The message itself is well formed and reaches the command, whose own argument check then
  // answers with the command's name.
  const CommandResult missing_args = send("{" + token + R"(, "command": "verify_pin"})");
  EXPECT_FALSE(missing_args.ok);
  EXPECT_NE(missing_args.error.find("verify_pin"), std::string::npos);
  // Still the two calls of the unlock above; none of the failed messages moved a window.
  EXPECT_EQ(windows.calls.size(), 2u);
}

// Only the bridge of a view's top frame knows the token: a message posted to the handler
// from anywhere else (another frame) is refused before it is read, and changes nothing.
TEST_F(CommandRouterTest, DispatchMessageRefusesMessagesWithoutTheBridgeToken) {
  // Without a PIN the lock would let set_pin and reset_security through, so the token is all that
  // stands in their way here.
  start_with({});
  const std::string before = file_text();
  // In turn: no token, an empty one, one whose last digit differs, the right one with a digit
  // added, a number, and the right one wrapped in an array. Only a string equal in its whole
  // length is accepted.
  const std::string refused[] = {
      R"({"command": "set_pin", "args": {"newPin": "9999"}})",
      R"({"token": "", "command": "set_pin", "args": {"newPin": "9999"}})",
      R"({"token": "0123456789abcdef0123456789abcdee", "command": "set_pin", "args": {"newPin": "9999"}})",
      R"({"token": "0123456789abcdef0123456789abcdef0", "command": "set_pin", "args": {"newPin": "9999"}})",
      R"({"token": 7, "command": "set_pin", "args": {"newPin": "9999"}})",
      R"({"token": ["0123456789abcdef0123456789abcdef"], "command": "reset_security"})",
  };
  for (const std::string& message : refused) {
    SCOPED_TRACE(message);
    CommandResult result;
    router->dispatch_message("main", message, [&](const CommandResult& r) { result = r; });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Origem não autorizada.");
  }
  EXPECT_EQ(file_text(), before);
  // No PIN was set in memory either.
  expect_value(run("get_pin_status"), false);
}

TEST(BridgeToken, IsFreshHexadecimalEveryTime) {
  const std::string first = new_bridge_token();
  const std::string second = new_bridge_token();
  // 32 hexadecimal digits stand for 16 bytes, and the next check allows lower case only.
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace veyra
