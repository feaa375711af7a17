// The versions kept over a simulated clock: every backup of the last day, one a day for 30
// days, one a month for 12 months, the space limit, and never anything before the newest
// verified backup exists.
#include "backup_retention.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace veyra {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::sys_days;
using Clock = std::chrono::system_clock;

const Clock::time_point kNow = sys_days{std::chrono::year{2027} / 1 / 4} + hours(14);

KeptBackup at(Clock::duration age, std::uintmax_t size = 100) {
  const Clock::time_point time = kNow - age;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  return {"b" + std::to_string(seconds), time, size};
}

std::set<std::string> deleted(const std::vector<KeptBackup>& backups, const std::string& newest,
                              Clock::time_point now = kNow) {
  const auto names = backups_to_delete(backups, newest, now);
  return {names.begin(), names.end()};
}

struct RetentionCase {
  const char* what;
  std::vector<Clock::duration> ages;  // the first is the newest, just verified
  std::vector<Clock::duration> gone;
};

class Retention : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(Retention, KeepsTheVersionsOfEachTier) {
  const RetentionCase& c = GetParam();
  std::vector<KeptBackup> backups;
  for (const auto age : c.ages) backups.push_back(at(age));
  std::set<std::string> expected;
  for (const auto age : c.gone) expected.insert(at(age).name);
  EXPECT_EQ(deleted(backups, backups.front().name), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tiers, Retention,
                         ::testing::Values(RetentionCase{"every backup of the last 24 hours stays",
                                                         {minutes(1), hours(1), hours(2), hours(23) + minutes(59)},
                                                         {}},
                                           // kNow is 14:00 on 4 January: 3 January has backups at 13:00 and 06:00 (25 h
                                           // and 32 h ago), 2 January one at 20:00 (42 h ago).
                                           RetentionCase{"one a day after the first day: the newest of the day",
                                                         {minutes(1), hours(32), hours(42), hours(25)},
                                                         {hours(32)}},
                                           // 18:00 on 3 January is within the last 24 hours; 12:00 that day is not.
                                           RetentionCase{
                                               "a day already held by a backup of the last 24 hours keeps no other",
                                               {minutes(1), hours(20), hours(26)},
                                               {hours(26)}},
                                           RetentionCase{"one a month after 30 days, the newest of each month",
                                                         {minutes(1), days(40), days(41), days(45), days(75)},
                                                         {days(41), days(45)}},
                                           RetentionCase{"nothing older than 12 months",
                                                         {minutes(1), days(200), days(366), days(700)},
                                                         {days(366), days(700)}}));

TEST(RetentionLimits, TheSpaceLimitTakesTheOldestFirstButNeverTheNewest) {
  // The newest is 10 bytes: 200 bytes may stay. Four of 70 bytes kept by the tiers: the two
  // oldest go, oldest first, until the rest fits.
  std::vector<KeptBackup> backups = {at(minutes(1), 10), at(hours(2), 70), at(days(3), 70), at(days(40), 70),
                                     at(days(100), 70)};
  EXPECT_EQ(deleted(backups, backups[0].name), (std::set<std::string>{backups[3].name, backups[4].name}));

  // A newest backup far larger than the limit of its own size can allow is still kept.
  backups = {at(minutes(1), 1000), at(hours(1), 30000)};
  EXPECT_EQ(deleted(backups, backups[0].name), (std::set<std::string>{backups[1].name}));
}

TEST(RetentionLimits, NothingGoesWithoutAVerifiedNewBackupOrNewerThanIt) {
  const std::vector<KeptBackup> backups = {at(days(2)), at(days(2) + hours(1)), at(days(500))};
  EXPECT_TRUE(deleted(backups, "not-written").empty());
  // A backup newer than the one verified (another computer's clock, a folder shared) is not
  // judged against it; the older ones still are.
  std::vector<KeptBackup> with_newer = backups;
  with_newer.push_back(at(-hours(5)));
  EXPECT_EQ(deleted(with_newer, backups[0].name), (std::set<std::string>{backups[1].name, backups[2].name}));
}

TEST(RetentionLimits, AYearOfDailyBackupsComesDownToTheTiers) {
  // One backup a day at noon for 400 days, the last one just now (and large enough that the
  // space limit keeps out of it): the last day's, 29 days of one a day, and one a month for
  // the rest of the year.
  std::vector<KeptBackup> backups;
  backups.reserve(400);
  for (int day = 0; day < 400; ++day)
    backups.push_back(at(days(day) + minutes(day == 0 ? 0 : 120), day == 0 ? 100 : 1));
  const auto gone = deleted(backups, backups[0].name);
  std::vector<KeptBackup> kept;
  for (const KeptBackup& backup : backups)
    if (!gone.count(backup.name)) kept.push_back(backup);
  const auto daily =
      std::count_if(kept.begin(), kept.end(), [](const KeptBackup& b) { return kNow - b.time < days(30); });
  const auto monthly =
      std::count_if(kept.begin(), kept.end(), [](const KeptBackup& b) { return kNow - b.time >= days(30); });
  EXPECT_EQ(daily, 30);
  // From 30 to 365 days back: 5 December 2026 to 4 January 2026, twelve calendar months
  // touched, one of them (December) already held by a daily backup.
  EXPECT_EQ(monthly, 11);
  for (const KeptBackup& backup : kept) EXPECT_LT(kNow - backup.time, days(365));
}

}  // namespace
}  // namespace veyra
