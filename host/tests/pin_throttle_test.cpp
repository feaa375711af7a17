// The pacing of attempts at the PIN: the growing wait, its record kept across restarts, and
// what a missing, damaged or strange record file counts as. The clock is a fake one.
#include "pin_throttle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "test_support.h"
#include "text_file.h"

namespace veyra {
namespace {

using std::chrono::seconds;
using testing::folder_entries;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A restart is played by calling throttle() again: the new object shares with the old one just the
// file and the clock.
class PinThrottleTest : public ::testing::Test {
 protected:
  // The clock lambda captures the fixture, not a time, so changing `now` moves the clock of
  // throttles already made.
  PinThrottle throttle() {
    return PinThrottle(file, [this] { return now; });
  }

  // `dir` must stay declared before `file`, whose initializer uses it: members are initialized in
  // the order of declaration.
  TempDir dir;
  std::filesystem::path file = dir / kPinAttemptsFileName;
  // Midnight UTC of that day is 1741564800 in Unix seconds, so a wait of 30 seconds ends at
  // 1741564830, the number expected in the file.
  std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2025} / 3 / 10};
};

// The index is the number of failures: 5 gives 30 seconds and 9 gives 480. The tenth would double
// to 960, so it is held at 900.
TEST(PinThrottleDelay, FourFreeThenThirtySecondsDoublingUpToFifteenMinutes) {
  const int expected[] = {0, 0, 0, 0, 0, 30, 60, 120, 240, 480, 900, 900, 900};
  for (unsigned failures = 0; failures < std::size(expected); ++failures)
    EXPECT_EQ(delay_after(failures), seconds(expected[failures])) << failures << " failures";
  // With so many failures, doubling step by step would overflow an integer long before the end.
  // The longest wait must hold here too.
  EXPECT_EQ(delay_after(1'000'000), seconds(900));
}

TEST_F(PinThrottleTest, TheWaitGrowsHoldsAcrossARestartAndTheRightAnswerClearsIt) {
  PinThrottle first = throttle();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first.failed(), seconds(0));
  EXPECT_EQ(first.wait(), seconds(0));
  // The fifth failure starts the first real wait. Ten seconds later, 20 of its 30 remain.
  EXPECT_EQ(first.failed(), seconds(30));
  now += seconds(10);
  EXPECT_EQ(first.wait(), seconds(20));

  // What a new process reads: the same count and the same moment, in the settings' layout.
  EXPECT_EQ(read_file(file), "{\n  \"failures\": 5,\n  \"next_attempt\": 1741564830\n}");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask 07777 keeps the permission bits along with setuid, setgid and sticky, so the mode
  // must be 0600 exactly.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // This object knows the five failures from the file alone. Its next failure is therefore the
  // sixth and costs 60 seconds, not a free first one.
  PinThrottle restarted = throttle();
  EXPECT_EQ(restarted.wait(), seconds(20));
  now += seconds(20);
  EXPECT_EQ(restarted.wait(), seconds(0));
  EXPECT_EQ(restarted.failed(), seconds(60));

  now += seconds(60);
  restarted.succeeded();
  // Each line makes a new throttle, so the cleared record must have reached the file and not just
  // the memory of `restarted`.
  EXPECT_EQ(throttle().record(), AttemptRecord{});
  EXPECT_EQ(throttle().failed(), seconds(0));
}

TEST_F(PinThrottleTest, WhatLiesAtThePathDecidesTheStartingRecord) {
  // The record counts whole seconds, so the expected moments are built from the clock rounded down
  // to a second.
  const UnixSeconds start = std::chrono::floor<seconds>(now);
  const AttemptRecord nothing{};
  // A record that cannot be understood counts as a fifth failure made at this moment. Damaging the
  // file thus costs 30 seconds and does not bring back the four free attempts.
  const AttemptRecord just_failed_fifth{5, start + seconds(30)};
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    AttemptRecord expected;
    seconds wait;
  };
  // Builds a maker that writes the given text. The text is captured by copy because the maker runs
  // later, in the loop, when the argument is gone.
  const auto text = [](std::string content) { return [content](const auto& path) { write_file(path, content); }; };
  const Case cases[] = {
      {"nothing", [](const auto&) {}, nothing, seconds(0)},
      {"a record", text(serialize_attempt_record({7, start + seconds(100)})), {7, start + seconds(100)}, seconds(100)},
      {"a wait that is over", text("{\"next_attempt\": 1, \"failures\": 9}"), {9, UnixSeconds{seconds(1)}}, seconds(0)},
      // A clock set back must not stretch the wait beyond the longest one.
      {"a time far ahead",
       text(serialize_attempt_record({6, start + seconds(86400)})),
       {6, start + seconds(900)},
       seconds(900)},
      {"not JSON", text("{\"failures\": 3,"), just_failed_fifth, seconds(30)},
      {"empty", text(""), just_failed_fifth, seconds(30)},
      {"a negative count", text("{\"failures\": -1, \"next_attempt\": 0}"), just_failed_fifth, seconds(30)},
      {"a count as text", text("{\"failures\": \"9\", \"next_attempt\": 0}"), just_failed_fifth, seconds(30)},
      {"a fractional time", text("{\"failures\": 0, \"next_attempt\": 1.5}"), just_failed_fifth, seconds(30)},
      {"a key missing", text("{\"failures\": 0}"), just_failed_fifth, seconds(30)},
      {"an extra key", text("{\"failures\": 0, \"next_attempt\": 0, \"x\": 1}"), just_failed_fifth, seconds(30)},
      {"a time beyond any clock", text("{\"failures\": 0, \"next_attempt\": 18446744073709551615}"), just_failed_fifth,
       seconds(30)},
      // Nothing can ever be kept at these: they never held a count, and cost no wait.
      {"a folder", [](const auto& path) { std::filesystem::create_directories(path / "inside"); }, nothing, seconds(0)},
      {"a FIFO", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, nothing, seconds(0)},
      {"a link to /dev/zero", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }, nothing,
       seconds(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, and the folder case leaves a folder with content, which a plain
    // remove would refuse.
    std::filesystem::remove_all(file);
    c.make(file);
    PinThrottle loaded = throttle();
    EXPECT_EQ(loaded.wait(), c.wait);
    EXPECT_EQ(loaded.record(), c.expected);
  }
}

TEST_F(PinThrottleTest, ADamagedRecordIsReplacedAtOnceSoARestartDoesNotStartTheWaitAgain) {
  write_file(file, "{\"failures\": 3,");
  PinThrottle first = throttle();
  EXPECT_EQ(first.wait(), seconds(30));
  EXPECT_TRUE(first.unwritable().empty());
  // The repaired record must already be on disk, equal to the one in memory, before any new
  // attempt is made.
  EXPECT_EQ(parse_attempt_record(read_file(file)), first.record());

  // Twenty of the 30 seconds have passed. Had the start left the damaged text in place, the next
  // one would read it again and count 30 anew.
  now += seconds(20);
  EXPECT_EQ(throttle().wait(), seconds(10));  // the same wait going on, not a new one
  now += seconds(10);
  PinThrottle after = throttle();
  EXPECT_EQ(after.wait(), seconds(0));
  after.succeeded();
  EXPECT_EQ(throttle().record(), AttemptRecord{});
}

TEST_F(PinThrottleTest, AClockSetBackIsClampedInTheFileToo) {
  const UnixSeconds start = std::chrono::floor<seconds>(now);
  // A day is 86400 seconds, far beyond the longest wait of 900.
  write_file(file, serialize_attempt_record({6, start + seconds(86400)}));
  // Constructing the object is enough: the file must hold the shortened wait although nothing was
  // asked of it.
  throttle();
  EXPECT_EQ(parse_attempt_record(read_file(file)), (AttemptRecord{6, start + seconds(900)}));

  // And while the application runs: the clock goes back a day during a wait.
  PinThrottle running = throttle();
  // The stored moment was 900 seconds ahead and is now 87300 ahead. wait() must cut it to 900 from
  // the new time and save that, so that the next start agrees.
  now -= std::chrono::hours(24);
  EXPECT_EQ(running.wait(), seconds(900));
  EXPECT_EQ(parse_attempt_record(read_file(file)), (AttemptRecord{6, start - std::chrono::hours(24) + seconds(900)}));
  EXPECT_EQ(throttle().wait(), seconds(900));
}

TEST_F(PinThrottleTest, APathThatCanNeverBeWrittenCostsNoWaitAtAnyStartAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string reason;
  };
  // The reasons name the path itself, even for the link, whose target is what makes it unusable.
  const Case cases[] = {
      {"a folder", [](const auto& path) { std::filesystem::create_directories(path / "inside"); },
       "há uma pasta em " + file.string() + "."},
      {"a FIFO", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       file.string() + " não é um arquivo comum."},
      {"a link to /dev/zero", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
       file.string() + " não é um arquivo comum."},
      {"a file over the limit",
       [](const auto& path) {
         write_file(path, "");
         // Growing the empty file sets its size one byte over the limit without writing any
         // content.
         std::filesystem::resize_file(path, kSmallFileLimit + 1);
       },
       file.string() + " é grande demais."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    c.make(file);
    // The second start shows that the first left nothing behind that would cost a wait.
    for (int start = 0; start < 2; ++start) {
      PinThrottle loaded = throttle();
      EXPECT_EQ(loaded.wait(), seconds(0));
      EXPECT_EQ(loaded.unwritable(), c.reason);
    }
    // The count is still kept for the run: four free wrong answers, then the waits.
    PinThrottle held = throttle();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(held.failed(), seconds(0));
    EXPECT_EQ(held.failed(), seconds(30));
    EXPECT_EQ(held.wait(), seconds(30));
    // The wait is over, yet the count goes on in memory: the sixth failure costs 60 seconds.
    now += seconds(30);
    EXPECT_EQ(held.failed(), seconds(60));
    // The failed saves must leave no temporary file beside the obstacle.
    EXPECT_EQ(folder_entries(dir.path()), std::set<std::string>{kPinAttemptsFileName});
  }
  std::filesystem::remove_all(file);
  EXPECT_EQ(throttle().unwritable(), "");
}

TEST_F(PinThrottleTest, AFolderThatTakesNoFileIsToldAtStart) {
  write_file(dir / "plain-file", "x");
  // The parent is a regular file, so the system refuses the path with ENOTDIR even for root, which
  // permission bits would not stop.
  const auto below_a_file = dir / "plain-file" / kPinAttemptsFileName;
  PinThrottle held(below_a_file, [this] { return now; });
  EXPECT_EQ(held.wait(), seconds(0));
  EXPECT_EQ(held.unwritable(), std::strerror(ENOTDIR) + std::string(" (") + below_a_file.string() + ").");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(held.failed(), seconds(0));
  EXPECT_EQ(held.failed(), seconds(30));
  EXPECT_EQ(held.wait(), seconds(30));
  EXPECT_EQ(read_file(dir / "plain-file"), "x");
}

TEST_F(PinThrottleTest, APathThatStopsTakingTheRecordIsToldAtTheFailedSave) {
  PinThrottle held = throttle();
  std::filesystem::create_directories(file / "inside");
  // The folder appeared after the start and no save has been tried since, so there is nothing to
  // tell yet. The failed() below tries one and sets the reason.
  EXPECT_EQ(held.unwritable(), "");
  EXPECT_EQ(held.failed(), seconds(0));
  EXPECT_EQ(held.unwritable(), "há uma pasta em " + file.string() + ".");
  EXPECT_EQ(held.record().failures, 1u);  // still counted for the run
}

}  // namespace
}  // namespace veyra
