// The access-lock record and its settings file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

struct SecurityConfig {
  std::optional<std::string> pin_hash;           // absent: no PIN set
  std::optional<std::string> recovery_key_hash;  // absent: no recovery key stored

  bool operator==(const SecurityConfig&) const = default;
};

// Reads the settings text strictly: one JSON object; each known key is a string or null;
// unknown keys are ignored. Not JSON, a value of another type, a key given twice or
// anything but white space after the object makes the text invalid (nullopt).
std::optional<SecurityConfig> parse_security_config(std::string_view text);

// The fixed four-line layout, two-space indent, "pin_hash" first, no final line break.
std::string serialize_security_config(const SecurityConfig& config);

// Start-up load: a missing, unreadable or invalid file gives the default record; so does
// anything at the path that is not a regular file of at most kSmallFileLimit bytes (a
// folder, a FIFO, a device, a larger file), which is neither waited on nor read whole.
// The file's content is never touched, but the folder and the file are made private
// (0700, 0600) as a save leaves them; temporary files that an interrupted save left beside
// it (holding hashes that may be outdated) are removed.
SecurityConfig load_security_config(const std::filesystem::path& file);

// Writes the record, creating missing folders; the settings folder is made private (0700)
// and the file 0600. The file is replaced atomically and durably (replace_small_file), so a
// crash never leaves a truncated file and a power loss keeps the newest save. A symbolic
// link to nothing gives way to the file; what the load could not take for a settings file
// (a folder, FIFO, device, socket, a file over kSmallFileLimit) is never replaced: the save
// fails instead. Throws std::system_error carrying the OS error.
void save_security_config(const std::filesystem::path& file, const SecurityConfig& config);

}  // namespace veyra
