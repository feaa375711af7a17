#pragma once

#include <filesystem>
#include <string_view>

namespace veyra {

// Writes the bytes exactly as given (no byte-order mark, no line ending), creating the
// file or replacing its whole content. False on any failure.
bool write_text_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace veyra
