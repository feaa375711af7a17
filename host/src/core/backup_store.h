// The backup files in a backup folder: their names, the write of a new one (whole, under a
// temporary name, then renamed into place), the listing with each one's summary, the read of
// one for a restore, and the removal of what a killed write left.
//
// A plain backup is the backup JSON itself ("<stem>.json", as "Exportar Backup" writes it),
// with its summary in "<stem>.summary" beside it; an encrypted one is one "<stem>.vbak" file
// holding both (BACKUP-FORMAT.md). The stem is "veyra-backup-" and the UTC time of the write,
// "2027-01-04T14-30-00-000Z", so that names sort by time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backup_crypto.h"
#include "backup_folder.h"

namespace veyra {

using BackupClock = std::chrono::system_clock;

// A failed write or read, with the folder's problem it stands for.
struct BackupError : std::runtime_error {
  BackupError(FolderProblem problem, const std::string& what) : std::runtime_error(what), problem(problem) {}
  FolderProblem problem;
};

std::string backup_file_name(BackupClock::time_point time, bool encrypted);
// The time in a backup file's name, and whether it is an encrypted one; nullopt for any other
// name (a summary, a temporary file, anything else in the folder).
std::optional<BackupClock::time_point> backup_file_time(std::string_view name, bool* encrypted = nullptr);

struct WrittenBackup {
  std::string name;
  std::uintmax_t size = 0;  // the backup file and its summary
};

// Writes a backup named after `time` (a later millisecond if that name is taken), encrypted
// for `key` when given, and reads it back: the bytes on disk must be those written, and with
// `secret` an encrypted file must open. Throws BackupError; nothing is then left under a
// final name.
WrittenBackup write_backup(const std::filesystem::path& folder, BackupClock::time_point time,
                           const nlohmann::json& summary, std::string_view backup, const WrappedBackupKey* key,
                           const BackupSecret* secret);

struct ListedBackup {
  std::string name;
  BackupClock::time_point time;
  std::uintmax_t size = 0;
  bool encrypted = false;
  bool readable = false;   // false: damaged or truncated, never restorable
  bool locked = false;     // encrypted, and the backup key is not open in this session
  nlohmann::json summary;  // null when unreadable or locked
};

// Every backup in `folder`, newest first. Cheap checks only (the summary opens, the size is
// the one recorded); read_backup_file checks the whole file.
std::vector<ListedBackup> list_backup_folder(const std::filesystem::path& folder, const BackupSecret* secret);

struct BackupRead {
  enum class Status { Read, Unreadable, Locked, Missing };
  Status status = Status::Missing;
  std::string text;  // the backup JSON when Read
};

// Reads the whole backup `name`, checking it: a plain one against its summary's hash (or,
// without one, that it is JSON), an encrypted one by opening it with `secret`.
BackupRead read_backup_file(const std::filesystem::path& folder, std::string_view name, const BackupSecret* secret);

// The wrapped backup key in the header of the encrypted backup `name`, to open it with a
// recovery key on a computer that has no key of its own.
std::optional<WrappedBackupKey> backup_file_key(const std::filesystem::path& folder, std::string_view name);

// Removes the backup `name` and its summary.
void remove_backup(const std::filesystem::path& folder, std::string_view name);

// Removes what a write ended midway left: temporary files, and summaries without their backup.
void remove_stale_backup_files(const std::filesystem::path& folder);

}  // namespace veyra
