// Whole-file reads that nothing at the path can stall, and whole-file writes that a crash or
// a power loss cannot leave half done.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace veyra {

// The largest file the small private files of the application (the lock's settings, the
// count of wrong attempts) may be: theirs take a few hundred bytes.
inline constexpr std::size_t kSmallFileLimit = std::size_t{64} * 1024;

struct SmallFile {
  enum class Status {
    Missing,  // nothing at the path, or a symbolic link to nothing
    Read,     // `text` holds the whole file
    Refused,  // something else: see read_small_file
  };
  Status status = Status::Missing;
  std::string text;
};

// Reads a regular file of at most `limit` bytes (symbolic links are followed). Whatever
// else lies at the path is Refused without waiting or reading on: a folder, a FIFO, a
// device, a socket, a larger file, a file that cannot be opened or read. Only a regular
// file is ever opened, never blocks on open, and at most `limit` + 1 bytes are read, into room
// for the file's size plus one byte (more only while a file grows as it is read).
SmallFile read_small_file(const std::filesystem::path& file, std::size_t limit = kSmallFileLimit);

// Gives a folder mode 0700 and a regular file mode 0600 when they have another. What is
// missing, of another kind, or not the user's is left as it is; failures are ignored.
void make_folder_private(const std::filesystem::path& folder);
void make_file_private(const std::filesystem::path& file);

// Replaces the whole content of `file` with `bytes`, exactly as given (no byte-order mark, no
// line ending): the bytes go to a temporary file in the same folder ("<name>.XXXXXX"), which
// is flushed, renamed over `file`, and the folder is flushed too. So at any moment the path
// holds either the complete old content or the complete new one. A new file gets
// `new_file_mode`; an existing one keeps its mode unless `force_mode` is set. A symbolic link
// to a file is written through; a symbolic link to nothing is replaced by the new file. Only
// a regular file is ever replaced: a folder, FIFO, device or socket at the path (or at the
// end of the link) is left as it is and the call fails. Throws std::system_error carrying
// the system's error; no temporary file is left behind then.
void replace_file(const std::filesystem::path& file, std::string_view bytes, mode_t new_file_mode = 0600,
                  bool force_mode = false);

// replace_file for the small private files: mode 0600 whatever the file had, and an existing
// file larger than kSmallFileLimit is not one of them, so it is left as it is (EFBIG).
void replace_small_file(const std::filesystem::path& file, std::string_view bytes);

// The same, for the save dialog: false on any failure, with the system's message in `error`.
bool write_text_file(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// A replacement of `file` whose bytes another writer puts in place (a print job writes the
// PDF itself): the temporary file beside it, made at once under the rules of replace_file,
// is what that writer fills; commit() then renames it over `file` as replace_file does. Until
// commit() succeeds `file` is untouched, and the temporary file goes with this object. Both
// throw std::system_error carrying the system's error.
class PendingReplacement {
 public:
  explicit PendingReplacement(const std::filesystem::path& file, mode_t new_file_mode = 0600);
  ~PendingReplacement();
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;

  const std::filesystem::path& temporary() const { return temporary_; }
  void commit();
  // Removes the temporary file now (the other writer failed); `file` stays as it was.
  void discard();

 private:
  std::filesystem::path file_;
  std::filesystem::path temporary_;  // empty once committed
  mode_t new_file_mode_ = 0600;
};

// Whether `entry` is one of the temporary files replace_file makes for `file_name`.
bool is_temporary_file_of(std::string_view entry, std::string_view file_name);

// Removes the temporary files that a process ended during replace_file left beside `file`
// (they may hold old secrets). Failures are ignored: the files are only litter.
void remove_stale_temporary_files(const std::filesystem::path& file);

}  // namespace veyra
