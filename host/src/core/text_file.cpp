#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

namespace veyra {
namespace {

[[noreturn]] void throw_errno(int code, const std::string& what) {
  throw std::system_error(code, std::generic_category(), what);
}

// Flushes the folder's entry list, so that a rename in it survives a power loss. File
// systems that cannot flush a folder say so with EINVAL; there is nothing more to do then.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw_errno(errno, "open " + folder.string());
  const int result = fsync(fd);
  const int error = errno;
  close(fd);
  if (result != 0 && error != EINVAL) throw_errno(error, "flush " + folder.string());
}

}  // namespace

void replace_file(const std::filesystem::path& requested, std::string_view bytes, mode_t new_file_mode,
                  bool force_mode) {
  std::error_code ignored;
  const std::filesystem::path file =
      std::filesystem::is_symlink(requested, ignored) ? std::filesystem::canonical(requested, ignored) : requested;
  if (file.empty()) throw_errno(ENOENT, "resolve " + requested.string());
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";

  struct stat existing {};
  const bool exists = stat(file.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw_errno(EISDIR, "replace " + file.string());
  const mode_t mode = exists && !force_mode ? (existing.st_mode & 07777) : new_file_mode;

  std::string temp = (folder / (file.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);  // readable by the user only until renamed
  if (fd < 0) throw_errno(errno, "create temporary file in " + folder.string());
  auto fail = [&](int code, const std::string& what) {
    close(fd);
    unlink(temp.c_str());
    throw_errno(code, what);
  };
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "write " + temp);
    }
    written += static_cast<size_t>(n);
  }
  if (fchmod(fd, mode) != 0) fail(errno, "set the mode of " + temp);
  if (fsync(fd) != 0) fail(errno, "flush " + temp);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    throw_errno(error, "close " + temp);
  }
  if (rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    throw_errno(error, "replace " + file.string());
  }
  sync_folder(folder);
}

bool write_text_file(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  try {
    replace_file(file, bytes);
    return true;
  } catch (const std::system_error& failure) {
    if (error) *error = failure.code().message();
    return false;
  }
}

bool is_temporary_file_of(std::string_view entry, std::string_view file_name) {
  if (entry.size() != file_name.size() + 7 || entry.substr(0, file_name.size()) != file_name ||
      entry[file_name.size()] != '.')
    return false;
  const std::string_view suffix = entry.substr(file_name.size() + 1);
  return std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c); });
}

void remove_stale_temporary_files(const std::filesystem::path& file) {
  std::error_code error;
  const std::string name = file.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    std::error_code ignored;
    if (is_temporary_file_of(entry.path().filename().string(), name) && entry.is_regular_file(ignored))
      std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace veyra
