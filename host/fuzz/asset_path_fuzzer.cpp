// libFuzzer target: the page protocol's lookup of a requested path in the asset table. Any
// path must be answered without a crash, always with one of the table's entries, whole.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "asset_table.h"

namespace {

struct Table {
  std::map<std::string, std::string> files{
      {"/index.html", "<!DOCTYPE html><title>Veyra</title>"},
      {"/pin.html", "<!DOCTYPE html><title>PIN</title>"},
      {"/css/style.css", "body { margin: 0 }"},
      {"/js/core/main.js", "export const x = 1;"},
      {"/docs/index.html", "docs"},
      {"/empty.txt", ""},
  };
  std::map<std::string, std::vector<std::uint8_t>> compressed;
  std::vector<veyra::AssetEntry> entries;

  Table() {
    for (const auto& [path, content] : files) {
      std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
      std::size_t size = out.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
      out.resize(size);
      compressed[path] = std::move(out);
    }
    for (const auto& [path, bytes] : compressed)  // sorted by path, as the table needs
      entries.push_back({path, bytes.data(), bytes.size(), files.at(path).size()});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Table table;
  const veyra::AssetTable assets(table.entries);
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto served = assets.serve(path);
  // Every unknown path falls back to the main page, so there is always an answer.
  if (!served) __builtin_trap();
  const auto file = table.files.find(served->path);
  if (file == table.files.end()) __builtin_trap();
  if (std::string(served->bytes.begin(), served->bytes.end()) != file->second) __builtin_trap();
  veyra::content_type_for(path);
  return 0;
}
