#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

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

// Opens `file` for reading only when it is a regular file. It is looked at first, so that a
// device or a FIFO is never opened (opening some has effects of their own, and a FIFO waits
// for a writer), and the opened file is looked at again, for the path may have changed in
// between. -1 with errno set otherwise (EINVAL: a file of another kind).
int open_regular_file(const std::filesystem::path& file, struct stat& info) {
  if (stat(file.c_str(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Where the bytes for `requested` go, and the mode they get there.
struct ReplaceTarget {
  std::filesystem::path file;
  std::filesystem::path folder;
  mode_t mode;
};

ReplaceTarget resolve_target(const std::filesystem::path& requested, mode_t new_file_mode, bool force_mode,
                             std::optional<std::size_t> size_limit) {
  // What lies at the path decides where the bytes go: a regular file (or a link to one) is
  // replaced; nothing, or a link that leads nowhere, gives way to a new file at the path itself.
  std::filesystem::path file = requested;
  struct stat existing {};
  const bool exists = stat(requested.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT && errno != ELOOP) throw_errno(errno, "replace " + requested.string());
  if (exists) {
    if (S_ISDIR(existing.st_mode)) throw_errno(EISDIR, "replace " + requested.string());
    // A FIFO, a device or a socket is nothing to keep text in, and nothing to remove either.
    if (!S_ISREG(existing.st_mode)) throw_errno(EEXIST, "replace " + requested.string() + ", not a regular file");
    if (size_limit && static_cast<std::uintmax_t>(existing.st_size) > *size_limit)
      throw_errno(EFBIG, "replace " + requested.string());
    std::error_code error;
    if (std::filesystem::is_symlink(requested, error)) file = std::filesystem::canonical(requested, error);
    if (error) throw std::system_error(error, "resolve " + requested.string());
  }
  std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const mode_t mode = exists && !force_mode ? (existing.st_mode & 07777) : new_file_mode;
  return {std::move(file), std::move(folder), mode};
}

// A fresh temporary file beside the target ("<name>.XXXXXX"), readable by the user only
// until renamed; its descriptor is open.
int create_temporary(const ReplaceTarget& target, std::string& temp) {
  temp = (target.folder / (target.file.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw_errno(errno, "create temporary file in " + target.folder.string());
  return fd;
}

// Gives the filled temporary file its mode, flushes it, closes it and renames it over the
// target, then flushes the folder. On failure the temporary file is removed.
void commit_temporary(const ReplaceTarget& target, int fd, const std::string& temp) {
  auto fail = [&](int code, const std::string& what) {
    close(fd);
    unlink(temp.c_str());
    throw_errno(code, what);
  };
  if (fchmod(fd, target.mode) != 0) fail(errno, "set the mode of " + temp);
  if (fsync(fd) != 0) fail(errno, "flush " + temp);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    throw_errno(error, "close " + temp);
  }
  if (rename(temp.c_str(), target.file.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    throw_errno(error, "replace " + target.file.string());
  }
  sync_folder(target.folder);
}

void replace(const std::filesystem::path& requested, std::string_view bytes, mode_t new_file_mode, bool force_mode,
             std::optional<std::size_t> size_limit) {
  const ReplaceTarget target = resolve_target(requested, new_file_mode, force_mode, size_limit);
  std::string temp;
  const int fd = create_temporary(target, temp);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      unlink(temp.c_str());
      throw_errno(error, "write " + temp);
    }
    written += static_cast<size_t>(n);
  }
  commit_temporary(target, fd, temp);
}

}  // namespace

SmallFile read_small_file(const std::filesystem::path& file, std::size_t limit) {
  struct stat info {};
  const int fd = open_regular_file(file, info);
  if (fd < 0) return {errno == ENOENT ? SmallFile::Status::Missing : SmallFile::Status::Refused, {}};
  SmallFile result{SmallFile::Status::Refused, {}};
  if (static_cast<std::uintmax_t>(info.st_size) <= limit) {
    // Room for what the file holds, plus one byte: a file that grew since it was looked at
    // shows itself so, and only then is more room made, never past one byte over the limit.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t total = 0;
    bool failed = false;
    for (;;) {
      if (total == text.size()) {
        if (text.size() > limit) break;  // limit + 1 bytes read: too large
        text.resize(std::min(limit + 1, std::max(text.size() * 2, std::size_t{4096})));
      }
      const ssize_t n = read(fd, text.data() + total, text.size() - total);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = n < 0;
        break;
      }
      total += static_cast<std::size_t>(n);
    }
    if (!failed && total <= limit) {
      text.resize(total);
      result = {SmallFile::Status::Read, std::move(text)};
    }
  }
  close(fd);
  return result;
}

void make_folder_private(const std::filesystem::path& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
      (info.st_mode & 07777) != 0700)
    chmod(folder.c_str(), 0700);
}

void make_file_private(const std::filesystem::path& file) {
  struct stat info {};
  const int fd = open_regular_file(file, info);
  if (fd < 0) return;
  if (info.st_uid == geteuid() && (info.st_mode & 07777) != 0600) fchmod(fd, 0600);
  close(fd);
}

void replace_file(const std::filesystem::path& file, std::string_view bytes, mode_t new_file_mode, bool force_mode) {
  replace(file, bytes, new_file_mode, force_mode, std::nullopt);
}

void replace_small_file(const std::filesystem::path& file, std::string_view bytes) {
  replace(file, bytes, 0600, /*force_mode=*/true, kSmallFileLimit);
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

PendingReplacement::PendingReplacement(const std::filesystem::path& file, mode_t new_file_mode) : file_(file) {
  const ReplaceTarget target = resolve_target(file, new_file_mode, /*force_mode=*/false, std::nullopt);
  std::string temp;
  close(create_temporary(target, temp));
  temporary_ = temp;
  new_file_mode_ = new_file_mode;
}

PendingReplacement::~PendingReplacement() { discard(); }

void PendingReplacement::discard() {
  if (!temporary_.empty()) unlink(std::exchange(temporary_, {}).c_str());
}

void PendingReplacement::commit() {
  if (temporary_.empty()) throw_errno(EINVAL, "commit " + file_.string() + ", already done");
  const std::string temp = std::exchange(temporary_, {});
  // The target is looked at again: it may have changed while the other writer worked.
  try {
    const ReplaceTarget target = resolve_target(file_, new_file_mode_, /*force_mode=*/false, std::nullopt);
    const int fd = open(temp.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw_errno(errno, "open " + temp);
    commit_temporary(target, fd, temp);
  } catch (...) {
    unlink(temp.c_str());
    throw;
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
