/*
 * Decides where backups go and whether that folder can take one. The choice is a JSON settings
 * file holding a path or null, and the folder check turns file types, errno values and free space
 * into one FolderProblem, whose code is the text callers report. The check describes a moment, so
 * a later write can still fail, and problem_of_errno gives such errors the same names.
 */
#include "backup_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

#include "text_file.h"

namespace veyra {

const char* folder_problem_code(FolderProblem problem) {
  switch (problem) {
    case FolderProblem::None: return "ok";
    case FolderProblem::Missing: return "folder-missing";
    case FolderProblem::NotAFolder: return "not-a-folder";
    case FolderProblem::Fifo: return "folder-is-fifo";
    case FolderProblem::Link: return "folder-is-link";
    case FolderProblem::ReadOnly: return "read-only";
    case FolderProblem::NoSpace: return "no-space";
    case FolderProblem::Unusable: return "folder-unusable";
  }
  // Reached only by a value outside the enumeration.
  return "folder-unusable";
}

FolderProblem problem_of_errno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return FolderProblem::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM: return FolderProblem::ReadOnly;
    case ENOENT: return FolderProblem::Missing;
    case ELOOP: return FolderProblem::Link;
    case ENOTDIR: return FolderProblem::NotAFolder;
    default: return FolderProblem::Unusable;
  }
}

std::optional<std::filesystem::path> load_chosen_folder(const std::filesystem::path& settings_file) {
  const SmallFile file = read_small_file(settings_file);
  if (file.status != SmallFile::Status::Read) return std::nullopt;
  const auto value = nlohmann::json::parse(file.text, nullptr, /*allow_exceptions=*/false);
  // save_chosen_folder writes null for the default, which is not a string and so ends here as
  // nullopt.
  if (!value.is_object() || !value.contains("folder") || !value["folder"].is_string()) return std::nullopt;
  std::filesystem::path folder = value["folder"].get<std::string>();
  // A relative path would depend on the process's working directory.
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

void save_chosen_folder(const std::filesystem::path& settings_file,
                        const std::optional<std::filesystem::path>& folder) {
  std::filesystem::create_directories(settings_file.parent_path());
  make_folder_private(settings_file.parent_path());
  const nlohmann::json value = {{"folder", folder ? nlohmann::json(folder->string()) : nlohmann::json(nullptr)}};
  replace_small_file(settings_file, value.dump(2));
}

FolderProblem check_backup_folder(const std::filesystem::path& folder, bool is_default, std::uintmax_t bytes) {
  struct stat info {};
  // lstat, not stat, so that a symbolic link is seen as itself and not as its target.
  if (lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT) return problem_of_errno(errno);
    if (!is_default) return FolderProblem::Missing;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return problem_of_errno(error.value());
    // Creation is subject to the umask, so the mode is set explicitly.
    chmod(folder.c_str(), 0700);
    if (lstat(folder.c_str(), &info) != 0) return problem_of_errno(errno);
  }
  if (S_ISLNK(info.st_mode)) return FolderProblem::Link;
  if (S_ISFIFO(info.st_mode)) return FolderProblem::Fifo;
  if (!S_ISDIR(info.st_mode)) return FolderProblem::NotAFolder;
  // The flags repeat the link and type checks at the moment of opening, in case the path changed
  // after lstat, and the descriptor ties the space query to the folder opened.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return problem_of_errno(errno);
  struct statvfs space {};
  // A failed query does not refuse the folder; it just skips the tests that depend on it.
  const bool have_space = fstatvfs(fd, &space) == 0;
  close(fd);
  if (have_space && (space.f_flag & ST_RDONLY)) return FolderProblem::ReadOnly;
  if (access(folder.c_str(), W_OK | X_OK) != 0) return problem_of_errno(errno);
  if (have_space) {
    // Blocks open to ordinary users times the fragment size: 1000 blocks of 4096 give 4096000
    // bytes.
    const std::uintmax_t free_bytes = static_cast<std::uintmax_t>(space.f_bavail) * space.f_frsize;
    // With `bytes` at its default of 0 the first test cannot fail, so the second catches a full
    // disk.
    if (free_bytes < bytes || free_bytes == 0) return FolderProblem::NoSpace;
  }
  return FolderProblem::None;
}

}  // namespace veyra
