// The folder automatic backups go to: the default one under the data folder, or one the user
// chose (kept in a small settings file beside the security settings), and the checks made
// before anything is written there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace veyra {

inline constexpr const char* kBackupSettingsFileName = "backup-settings.json";
inline constexpr const char* kBackupFolderName = "backups";

// Why a backup folder cannot be used; each code is one message of the page.
enum class FolderProblem {
  None,
  Missing,     // "folder-missing": a chosen folder that is not there
  NotAFolder,  // "not-a-folder": a file, a device, a socket
  Fifo,        // "folder-is-fifo"
  Link,        // "folder-is-link": a symbolic link (to anywhere)
  ReadOnly,    // "read-only": no write permission, or a read-only file system
  NoSpace,     // "no-space": the file system is full
  Unusable,    // "folder-unusable": any other failure to open it
};

const char* folder_problem_code(FolderProblem problem);
// The problem a failed write's errno stands for.
FolderProblem problem_of_errno(int error);

// The chosen folder from the settings file; nullopt for the default (no file, or a file
// that cannot be read as one: the default then serves, and the choice can be made again).
std::optional<std::filesystem::path> load_chosen_folder(const std::filesystem::path& settings_file);
// Writes the choice (nullopt: back to the default), mode 0600. Throws std::system_error.
void save_chosen_folder(const std::filesystem::path& settings_file, const std::optional<std::filesystem::path>& folder);

// Checks `folder` for a write of about `bytes`: never follows a symbolic link at its last
// component. A missing default folder is created (mode 0700, with its parents); a missing
// chosen one is a problem.
FolderProblem check_backup_folder(const std::filesystem::path& folder, bool is_default, std::uintmax_t bytes = 0);

}  // namespace veyra
