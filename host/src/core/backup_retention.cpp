#include "backup_retention.h"

#include <algorithm>
#include <set>

namespace veyra {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::sys_days;
using std::chrono::system_clock;
using std::chrono::year_month_day;

}  // namespace

std::vector<std::string> backups_to_delete(const std::vector<KeptBackup>& backups, const std::string& newest,
                                           system_clock::time_point now) {
  const auto found =
      std::find_if(backups.begin(), backups.end(), [&](const KeptBackup& b) { return b.name == newest; });
  if (found == backups.end()) return {};  // nothing verified: nothing goes
  const KeptBackup& anchor = *found;

  // Newest first, so the first one seen of each day or month is the one kept.
  std::vector<KeptBackup> sorted = backups;
  std::sort(sorted.begin(), sorted.end(), [](const KeptBackup& a, const KeptBackup& b) {
    return a.time != b.time ? a.time > b.time : a.name > b.name;
  });

  std::set<std::string> keep;
  std::set<sys_days> days_kept;
  std::set<std::pair<int, unsigned>> months_kept;
  for (const KeptBackup& backup : sorted) {
    const auto age = now - backup.time;
    const sys_days day = std::chrono::floor<days>(backup.time);
    const year_month_day date{day};
    const std::pair<int, unsigned> month{static_cast<int>(date.year()), static_cast<unsigned>(date.month())};
    // Not older than what was verified (not ours to judge yet), or of the last 24 hours.
    if (backup.time > anchor.time || backup.name == anchor.name || age < hours(24)) {
      keep.insert(backup.name);
    } else if (age < days(30)) {
      if (days_kept.insert(day).second) keep.insert(backup.name);
    } else if (age < days(365)) {
      if (months_kept.insert(month).second) keep.insert(backup.name);
    }
    days_kept.insert(day);
    months_kept.insert(month);
  }

  // The space limit: the oldest of those kept go first, never the verified one or newer.
  std::uintmax_t total = 0;
  for (const KeptBackup& backup : sorted)
    if (keep.count(backup.name)) total += backup.size;
  const std::uintmax_t limit = kBackupSpaceFactor * anchor.size;
  for (auto it = sorted.rbegin(); it != sorted.rend() && total > limit; ++it) {
    if (!keep.count(it->name) || it->time > anchor.time || it->name == anchor.name) continue;
    keep.erase(it->name);
    total -= it->size;
  }

  std::vector<std::string> out;
  for (const KeptBackup& backup : sorted)
    if (!keep.count(backup.name)) out.push_back(backup.name);
  return out;
}

}  // namespace veyra
