// The front end's files, compiled into the executable as Brotli-compressed bytes, and
// the page protocol's lookup over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

struct AssetEntry {
  std::string_view path;  // relative to the front-end folder, with a leading "/"
  const std::uint8_t* data;
  std::size_t size;
  std::size_t original_size;
};

struct ServedAsset {
  std::string path;  // the entry that answered
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

// `entries` must be sorted by path.
class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  const AssetEntry* find(std::string_view path) const;
  std::span<const AssetEntry> entries() const { return entries_; }

  // Looks up the path, then the path with ".html" appended, then the path followed by
  // "/index.html", and finally "/index.html", which answers every unknown path.
  // nullopt only when none exists or an entry cannot be decompressed.
  std::optional<ServedAsset> serve(std::string_view path) const;

 private:
  std::span<const AssetEntry> entries_;
};

std::string content_type_for(std::string_view path);

// nullopt when the data is not a complete Brotli stream of exactly `original_size` bytes.
std::optional<std::vector<std::uint8_t>> brotli_decompress(const std::uint8_t* data, std::size_t size,
                                                           std::size_t original_size);

// The table compiled into the executable.
AssetTable embedded_assets();
AssetTable embedded_icons();

}  // namespace veyra
