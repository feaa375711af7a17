/*
 * Turns one backup into files in a folder and back again, and lists, removes and cleans up what is
 * there. A backup's time and kind are read from its file name alone, so the formatter and the
 * parser of names must stay exact inverses. A plain backup is a pair, the text and a summary file
 * with its length and hash, while an encrypted one carries its summary sealed inside. Each public
 * operation on the folder opens it once and passes that descriptor to the helpers. Writing goes
 * through a temporary file, a rename and a read back, and cleaning removes what an interrupted
 * write leaves.
 */
#include "backup_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

namespace veyra {
namespace {

using nlohmann::json;

constexpr std::string_view kPrefix = "veyra-backup-";
constexpr std::string_view kPlainExtension = ".json";
constexpr std::string_view kSealedExtension = ".vbak";
constexpr std::string_view kSummaryExtension = ".summary";
constexpr std::string_view kPartialMark = ".partial-";
// "2027-01-04T14-30-00-000Z"
constexpr std::size_t kStampLength = 24;
// No backup is larger: a ledger of a million entries takes a few hundred MB.
// A summary is a few kilobytes: the date, the count of entries, each account's balance.
constexpr std::size_t kSummaryLimit = std::size_t{1024} * 1024;
constexpr std::uintmax_t kBackupLimit = std::uintmax_t{2} * 1024 * 1024 * 1024;

// Takes the error number as an argument because cleaning up before the throw may change errno.
[[noreturn]] void fail(int error, const std::string& what) {
  throw BackupError(problem_of_errno(error), what + ": " + std::system_category().message(error));
}

// The folder, opened once, so that every name below is looked up in the folder that was
// checked, never through a link put in its place.
class Folder {
 public:
  // O_NOFOLLOW refuses a link only as the last part of the path; links in the parts before it are
  // still followed. A throw here leaves nothing to close, as the destructor does not run for an
  // object whose constructor failed.
  explicit Folder(const std::filesystem::path& path)
      : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (fd_ < 0) fail(errno, "abrir a pasta de backups");
  }
  ~Folder() { close(fd_); }
  // A copy would close the same descriptor twice.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }

  // The names in directory order, without "." and "..", or an empty list when the folder cannot be
  // read. Call it once per Folder: dup shares the read position, so a second call would start
  // where the first one ended.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // closedir closes the descriptor that fdopendir took over, so it gets a duplicate and fd_
    // stays open for the later calls.
    const int copy = dup(fd_);
    if (copy < 0) return out;
    DIR* dir = fdopendir(copy);
    if (!dir) {
      close(copy);
      return out;
    }
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") out.push_back(name);
    }
    closedir(dir);
    return out;
  }

  // A link counts as existing even when its target is gone, so its name is not taken as free.
  bool exists(const std::string& name) const {
    struct stat info {};
    return fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }

 private:
  int fd_;
};

// Writes `bytes` whole under a temporary name, flushes it, renames it to `name` (never over
// an existing file) and flushes the folder.
void write_whole(const Folder& folder, const std::string& name, std::string_view bytes) {
  // The leading dot makes backup_file_time refuse the name, so a half-written file is never
  // listed; remove_stale_backup_files looks for the same dot and mark.
  const std::string temp = "." + name + std::string(kPartialMark) + random_hex(6);
  const int fd = openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno, "criar " + temp);
  // Never returns, since fail throws. The write loop relies on this: past it, n is not negative
  // and can be added to the count.
  const auto give_up = [&](int error, const std::string& what) {
    close(fd);
    unlinkat(folder.fd(), temp.c_str(), 0);
    fail(error, what);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      give_up(errno, "gravar " + temp);
    }
    written += static_cast<std::size_t>(n);
  }
  // The mode given to openat is narrowed by the umask; this sets it exactly.
  if (fchmod(fd, 0600) != 0) give_up(errno, "proteger " + temp);
  // The contents must reach the disk before the rename, or a power cut could leave the final name
  // on an incomplete file.
  if (fsync(fd) != 0) give_up(errno, "descarregar " + temp);
  // Does not use give_up, which would close the descriptor a second time.
  if (close(fd) != 0) {
    const int error = errno;
    unlinkat(folder.fd(), temp.c_str(), 0);
    fail(error, "fechar " + temp);
  }
  // With RENAME_NOREPLACE a name taken since the caller looked makes the rename fail instead of
  // replacing that file.
  if (renameat2(folder.fd(), temp.c_str(), folder.fd(), name.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    unlinkat(folder.fd(), temp.c_str(), 0);
    fail(error, "renomear " + temp);
  }
  // Makes the new name itself durable. If this fails, the file already stands under its final
  // name.
  if (fsync(folder.fd()) != 0) fail(errno, "descarregar a pasta de backups");
}

// A regular file of the folder, whole (at most `limit` bytes); nullopt for anything else.
std::optional<std::string> read_whole(const Folder& folder, const std::string& name,
                                      std::uintmax_t limit = kBackupLimit) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a pipe; the
  // S_ISREG test then turns it away.
  const int fd = openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // A file over the limit is refused, not cut to it.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > limit) {
    close(fd);
    return std::nullopt;
  }
  std::string out(static_cast<std::size_t>(std::min<std::uintmax_t>(info.st_size, limit)), '\0');
  std::size_t total = 0;
  while (total < out.size()) {
    const ssize_t n = read(fd, out.data() + total, out.size() - total);
    if (n < 0 && errno == EINTR) continue;
    // End of file or a read error ends the loop, and what was read so far is returned. Callers
    // therefore check the contents and do not take a value as proof of a complete file.
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  close(fd);
  out.resize(total);
  return out;
}

// Zero stands for a missing file and for anything that is not a regular file, as well as for an
// empty one.
std::uintmax_t size_of(const Folder& folder, const std::string& name) {
  struct stat info {};
  if (fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uintmax_t>(info.st_size);
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The part shared by a backup and its summary, the first 13 + 24 = 37 characters:
// "veyra-backup-2027-01-04T14-30-00-000Z.json" gives "veyra-backup-2027-01-04T14-30-00-000Z".
std::string stem_of(std::string_view name) { return std::string(name.substr(0, kPrefix.size() + kStampLength)); }
std::string summary_name(std::string_view name) { return stem_of(name) + std::string(kSummaryExtension); }

// The summary file of a plain backup: what the page computed, and the backup's length and hash.
std::optional<json> read_plain_summary(const Folder& folder, std::string_view name) {
  const auto text = read_whole(folder, summary_name(name), kSummaryLimit);
  if (!text) return std::nullopt;
  json value = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // Text that does not parse gives a discarded value, which is not an object and ends here too.
  // The type tests let callers get "bytes" and "hash" without an exception; a negative or
  // fractional length is refused.
  if (!value.is_object() || !value.contains("bytes") || !value["bytes"].is_number_unsigned() ||
      !value.contains("hash") || !value["hash"].is_string() || !value.contains("summary"))
    return std::nullopt;
  return value;
}

// The header line and the sealed summary of an encrypted backup, without reading the rest.
std::optional<std::string> read_sealed_head(const Folder& folder, const std::string& name) {
  const int fd = openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  struct stat info {};
  std::string prefix(kSealedHeaderLimit, '\0');
  // pread leaves the file position alone and takes its own offset, so the second read below starts
  // again at 0 and brings header and summary as one piece.
  const ssize_t n = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? pread(fd, prefix.data(), prefix.size(), 0) : -1;
  if (n > 0) {
    prefix.resize(static_cast<std::size_t>(n));
    const auto header = read_sealed_header(prefix);
    const std::uintmax_t length = header ? header->header_length + header->summary_length : 0;
    // These lengths come from the file itself, so they are held against 1 MiB and the real file
    // size before a buffer of that length is made.
    if (header && header->summary_length <= kSummaryLimit && length <= static_cast<std::uintmax_t>(info.st_size)) {
      std::string part(static_cast<std::size_t>(length), '\0');
      if (pread(fd, part.data(), part.size(), 0) == static_cast<ssize_t>(part.size())) out = std::move(part);
    }
  }
  close(fd);
  return out;
}
}  // namespace

// The time is in UTC and rounded down to the millisecond. Zero padding gives each stamp 24
// characters for years 0 to 9999, which the parser requires and which makes the order of names the
// order of times.
std::string backup_file_name(BackupClock::time_point time, bool encrypted) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(time);
  const auto day = std::chrono::floor<std::chrono::days>(ms);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{ms - day};
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02ld-%02ld-%02lld-%03lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()), static_cast<long long>(clock.subseconds().count()));
  return std::string(kPrefix) + stamp + std::string(encrypted ? kSealedExtension : kPlainExtension);
}

// Gives nullopt for a name that backup_file_name would not produce, such as a summary or a
// temporary file. `encrypted` may be null and is written only on success.
std::optional<BackupClock::time_point> backup_file_time(std::string_view name, bool* encrypted) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view rest = name.substr(kPrefix.size());
  bool sealed = false;
  // The exact length, 24 + 5 = 29 for both extensions, also guarantees that every index into the
  // stamp below exists.
  if (rest.size() == kStampLength + kPlainExtension.size() && ends_with(rest, kPlainExtension)) sealed = false;
  else if (rest.size() == kStampLength + kSealedExtension.size() && ends_with(rest, kSealedExtension)) sealed = true;
  else return std::nullopt;
  const std::string stamp(rest.substr(0, kStampLength));
  // The layout exactly: digits where digits go, the separators where they go.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd-dd-dd-dddZ";
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == 'd' ? (stamp[i] < '0' || stamp[i] > '9') : stamp[i] != kShape[i]) return std::nullopt;
  }
  // The digits of the stamp from `at`, `count` of them (the shape above has made sure they are digits).
  const auto number = [&](std::size_t at, std::size_t count) {
    // For "2027" the value goes 2, 20, 202, 2027.
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + static_cast<unsigned>(stamp[i] - '0');
    return value;
  };
  const int y = static_cast<int>(number(0, 4));
  const unsigned mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2), s = number(17, 2),
                 ms = number(20, 3);
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{mo}, std::chrono::day{d}};
  // The shape lets "2027-02-30" through; without date.ok() it would be converted to 2 March, and
  // the time would no longer match the name.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  if (encrypted) *encrypted = sealed;
  return std::chrono::sys_days{date} + std::chrono::hours{h} + std::chrono::minutes{mi} + std::chrono::seconds{s} +
         std::chrono::milliseconds{ms};
}

// `key` decides whether the backup is sealed; `secret` serves only to try opening the result. With
// a key and no secret, the check after writing compares the bytes alone. Returns the name actually
// used, which may carry a later time than the one given.
WrittenBackup write_backup(const std::filesystem::path& folder_path, BackupClock::time_point time, const json& summary,
                           std::string_view backup, const WrappedBackupKey* key, const BackupSecret* secret) {
  init_crypto();
  const Folder folder(folder_path);
  std::string name = backup_file_name(time, key != nullptr);
  // Two writes in one millisecond, or a clock set back onto an older backup: the next free one.
  for (int tries = 0; folder.exists(name) || folder.exists(summary_name(name)); ++tries) {
    // The time moves at most 1001 ms, and then the write fails.
    if (tries > 1000) throw BackupError(FolderProblem::Unusable, "nenhum nome livre para o backup");
    time += std::chrono::milliseconds(1);
    name = backup_file_name(time, key != nullptr);
  }
  const std::string summary_text = summary.dump();
  std::string bytes = key ? seal_backup(*key, summary_text, backup) : std::string(backup);
  std::uintmax_t size = bytes.size();
  if (!key) {
    // The summary first: a kill between the two leaves a summary alone, which is removed, and
    // never a backup without one.
    const json record = {{"bytes", bytes.size()}, {"hash", content_hash(bytes)}, {"summary", summary}};
    // The hash covers the backup's text and not this record, so read_backup_file can compare it
    // directly.
    const std::string record_text = record.dump();
    write_whole(folder, summary_name(name), record_text);
    // A plain backup's size includes its summary file, as it does in list_backup_folder.
    size += record_text.size();
  }
  try {
    write_whole(folder, name, bytes);
    // Success is reported only after the file, read again under its final name, equals what was
    // meant to be written.
    const auto back = read_whole(folder, name);
    bool good = back && *back == bytes;
    // Equal bytes do not show that this session's secret opens them; a key and secret that do not
    // belong together are caught here, while the original data is still at hand.
    if (good && key && secret) good = open_sealed_backup(*back, *secret).has_value();
    if (!good) throw BackupError(FolderProblem::Unusable, "o backup gravado não pôde ser lido de volta");
  } catch (...) {
    unlinkat(folder.fd(), name.c_str(), 0);
    if (!key) unlinkat(folder.fd(), summary_name(name).c_str(), 0);
    throw;
  }
  return {name, size};
}

// Judges each backup without reading its main data, so damage that keeps the length unchanged
// shows only in read_backup_file. A damaged backup stays in the list with `readable` false.
std::vector<ListedBackup> list_backup_folder(const std::filesystem::path& folder_path, const BackupSecret* secret) {
  init_crypto();
  const Folder folder(folder_path);
  std::vector<ListedBackup> out;
  for (const std::string& name : folder.names()) {
    ListedBackup item;
    const auto time = backup_file_time(name, &item.encrypted);
    // Summaries, temporary files and foreign files drop out here.
    if (!time) continue;
    item.name = name;
    item.time = *time;
    item.size = size_of(folder, name);
    if (item.encrypted) {
      const std::optional<std::string> head = read_sealed_head(folder, name);
      const auto header = head ? read_sealed_header(*head) : std::nullopt;
      // The three lengths in the header must add up to the file's size, which reveals a file cut
      // short or extended.
      item.readable = header && item.size == header->header_length + header->summary_length + header->data_length;
      if (item.readable && !secret) {
        // `readable` stays true beside `locked`: the file looks whole, but its summary cannot be
        // shown without the secret.
        item.locked = true;
      } else if (item.readable) {
        const auto summary = open_sealed_summary(*head, *secret);
        if (summary) {
          item.summary = json::parse(*summary, nullptr, /*allow_exceptions=*/false);
        } else if (secret_matches(header->key, *secret)) {
          item.readable = false;  // our own key does not open it: damaged
        } else {
          item.locked = true;  // sealed for another backup key (another computer's)
        }
      }
    } else {
      const auto record = read_plain_summary(folder, name);
      if (record) {
        // Compared before the summary's size is added on the next line; the other way round, no
        // plain backup would match.
        item.readable = (*record)["bytes"].get<std::uintmax_t>() == item.size;
        item.size += size_of(folder, summary_name(name));
        if (item.readable) item.summary = (*record)["summary"];
      } else {
        item.readable = item.size > 0;  // a backup put here by hand: checked when read
      }
    }
    out.push_back(std::move(item));
  }
  // Descending names put the newest first.
  std::sort(out.begin(), out.end(), [](const ListedBackup& a, const ListedBackup& b) { return a.name > b.name; });
  return out;
}

// Locked means that no secret was given or that the backup was sealed for another key; Unreadable
// means that the file is there but fails its checks.
BackupRead read_backup_file(const std::filesystem::path& folder_path, std::string_view name,
                            const BackupSecret* secret) {
  init_crypto();
  bool encrypted = false;
  // The fixed shape leaves no room for a slash, so an accepted name stays within the folder.
  if (!backup_file_time(name, &encrypted)) return {BackupRead::Status::Missing, {}};
  const Folder folder(folder_path);
  auto bytes = read_whole(folder, std::string(name));
  if (!bytes)
    return {folder.exists(std::string(name)) ? BackupRead::Status::Unreadable : BackupRead::Status::Missing, {}};
  if (encrypted) {
    if (!secret) return {BackupRead::Status::Locked, {}};
    const auto header = read_sealed_header(*bytes);
    // Checked before opening, so that a wrong key is told apart from damage. A header that cannot
    // be read is left to open_sealed_backup.
    if (header && !secret_matches(header->key, *secret)) return {BackupRead::Status::Locked, {}};
    auto text = open_sealed_backup(*bytes, *secret);
    if (!text) return {BackupRead::Status::Unreadable, {}};
    return {BackupRead::Status::Read, std::move(*text)};
  }
  const auto record = read_plain_summary(folder, name);
  // With a record, length and hash must both match, and the hash is computed only when the length
  // does. Without a usable record, as for a file put here by hand, being valid JSON is enough.
  const bool whole = record ? (*record)["bytes"].get<std::uintmax_t>() == bytes->size() &&
                                  (*record)["hash"].get<std::string>() == content_hash(*bytes)
                            : json::accept(*bytes);
  if (!whole) return {BackupRead::Status::Unreadable, {}};
  return {BackupRead::Status::Read, std::move(*bytes)};
}

// The wrapped key from the file's header, obtained without any secret. Only the first
// kSealedHeaderLimit bytes are read, and nullopt comes back when they hold no sealed header, as
// with a plain backup.
std::optional<WrappedBackupKey> backup_file_key(const std::filesystem::path& folder_path, std::string_view name) {
  const Folder folder(folder_path);
  const int fd = openat(folder.fd(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string prefix(kSealedHeaderLimit, '\0');
  const ssize_t n = pread(fd, prefix.data(), prefix.size(), 0);
  close(fd);
  if (n <= 0) return std::nullopt;
  prefix.resize(static_cast<std::size_t>(n));
  const auto header = read_sealed_header(prefix);
  if (!header) return std::nullopt;
  return header->key;
}

void remove_backup(const std::filesystem::path& folder_path, std::string_view name) {
  bool encrypted = false;
  if (!backup_file_time(name, &encrypted)) return;
  const Folder folder(folder_path);
  // The backup goes before its summary, so a stop between the two leaves a lone summary, which
  // remove_stale_backup_files clears. A file already gone is not an error.
  unlinkat(folder.fd(), std::string(name).c_str(), 0);
  if (!encrypted) unlinkat(folder.fd(), summary_name(name).c_str(), 0);
}

// Must not run during a write to the same folder: it would remove the temporary file, or a summary
// whose backup has not been written yet.
void remove_stale_backup_files(const std::filesystem::path& folder_path) {
  try {
    const Folder folder(folder_path);
    const std::vector<std::string> names = folder.names();
    const std::set<std::string> present(names.begin(), names.end());
    for (const std::string& name : names) {
      const bool partial =
          name.rfind("." + std::string(kPrefix), 0) == 0 && name.find(kPartialMark) != std::string::npos;
      bool orphan = false;
      // The exact length, 13 + 24 + 8 = 45, keeps other files with a similar name out. Only a
      // ".json" with the same stamp saves the summary, since encrypted backups have no summary
      // file.
      if (name.rfind(kPrefix, 0) == 0 && ends_with(name, kSummaryExtension) &&
          name.size() == kPrefix.size() + kStampLength + kSummaryExtension.size())
        orphan = !present.count(stem_of(name) + std::string(kPlainExtension));
      if (partial || orphan) unlinkat(folder.fd(), name.c_str(), 0);
    }
  } catch (const BackupError&) {
    // No folder to clean.
  }
}

}  // namespace veyra
