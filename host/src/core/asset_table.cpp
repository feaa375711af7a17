/*
 * Finds embedded files for the page protocol and unpacks them on request. A requested path becomes
 * a short list of candidate names, each looked up by binary search, and the first hit is
 * decompressed and returned with its content type. The table keeps only a view of its entries,
 * while each answer owns its bytes.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace veyra {

const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  // lower_bound stops at the first path not less than the key, which may be a different path.
  return (it != entries_.end() && it->path == path) ? &*it : nullptr;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view path) const {
  const std::string requested(path);
  for (const std::string& candidate :
       {requested, requested + ".html", requested + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* entry = find(candidate)) {
      auto bytes = brotli_decompress(entry->data, entry->size, entry->original_size);
      // A hit that fails to decompress ends the lookup; the remaining candidates are not tried.
      if (!bytes) return std::nullopt;
      return ServedAsset{candidate, content_type_for(candidate), std::move(*bytes)};
    }
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},  // modules refuse to run when served as text/plain
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: in "/v1.2/readme" the dot is at 3 and
  // the slash at 5, so the fallback type is returned.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view extension = path.substr(dot);
    for (const auto& [known, type] : kTypes)
      if (known == extension) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(const std::uint8_t* data, std::size_t size,
                                                           std::size_t original_size) {
  std::vector<std::uint8_t> out(original_size);
  std::size_t decoded_size = original_size;
  const auto result = BrotliDecoderDecompress(size, data, &decoded_size, out.data());
  // decoded_size goes in as the buffer's capacity and comes back as the bytes written, so a stream
  // that decodes to fewer bytes is refused too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != original_size) return std::nullopt;
  return out;
}

}  // namespace veyra
