// Whole-file writes that a crash or a power loss cannot leave half done.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace veyra {

// Replaces the whole content of `file` with `bytes`, exactly as given (no byte-order mark, no
// line ending): the bytes go to a temporary file in the same folder ("<name>.XXXXXX"), which
// is flushed, renamed over `file`, and the folder is flushed too. So at any moment the path
// holds either the complete old content or the complete new one. A new file gets
// `new_file_mode`; an existing one keeps its mode unless `force_mode` is set. A symbolic link
// is written through. Throws std::system_error carrying the system's error; no temporary
// file is left behind then.
void replace_file(const std::filesystem::path& file, std::string_view bytes, mode_t new_file_mode = 0600,
                  bool force_mode = false);

// The same, for the save dialog: false on any failure, with the system's message in `error`.
bool write_text_file(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// Whether `entry` is one of the temporary files replace_file makes for `file_name`.
bool is_temporary_file_of(std::string_view entry, std::string_view file_name);

// Removes the temporary files that a process ended during replace_file left beside `file`
// (they may hold old secrets). Failures are ignored: the files are only litter.
void remove_stale_temporary_files(const std::filesystem::path& file);

}  // namespace veyra
