// Which automatic backups to keep: every one of the last 24 hours, then the newest of each
// day for 30 days, then the newest of each month for 12 months, within a space limit. Pure:
// the clock is an argument.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace veyra {

struct KeptBackup {
  std::string name;
  std::chrono::system_clock::time_point time;
  std::uintmax_t size = 0;
};

// Space the backups may take: this many times the newest one's size.
inline constexpr std::uintmax_t kBackupSpaceFactor = 20;

// The names to delete among `backups`, given that `newest` (one of them) was just written and
// read back. Days and months are counted in UTC. Nothing is deleted that is newer than
// `newest`, nor `newest` itself; within the versions kept, the oldest go first while the total
// exceeds kBackupSpaceFactor × `newest`'s size.
std::vector<std::string> backups_to_delete(const std::vector<KeptBackup>& backups, const std::string& newest,
                                           std::chrono::system_clock::time_point now);

}  // namespace veyra
