// The page protocol: lookup with its fallbacks, content types, Brotli decoding, and the
// table compiled into the executable checked against the staged front end.
#include "asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app_config.h"
#include "test_support.h"

namespace veyra {
namespace {

using testing::read_file;

// Packs text the way table entries hold it. `size` goes into the encoder as the buffer's capacity
// and comes back as the number of bytes written, so the final resize cuts off the unused tail. A
// maximum of 0 means the bound did not fit in size_t, and a plain margin is used instead.
std::vector<std::uint8_t> compress(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  if (size == 0) size = text.size() + 64;
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A small table built by hand, holding its compressed bytes; entries sorted by path.
class PackedTable {
 public:
  // std::map hands out its keys in ascending order, which is what sorts the entries. They are
  // built in a second loop, once the vectors that own the paths and the compressed bytes have
  // stopped growing, because each entry points into that storage.
  explicit PackedTable(const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) {
      paths_.push_back(path);
      packed_.push_back(compress(text));
      sizes_.push_back(text.size());
    }
    for (std::size_t i = 0; i < paths_.size(); ++i)
      entries_.push_back({paths_[i], packed_[i].data(), packed_[i].size(), sizes_[i]});
  }
  // The entries carry raw pointers to the packed bytes, so this object must outlive the table made
  // from it.
  AssetTable table() const { return AssetTable(entries_); }
  // Lets a test damage entries before it calls table(). Paths must stay as they are, or the sort
  // order is lost.
  std::vector<AssetEntry>& entries() { return entries_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::vector<std::uint8_t>> packed_;
  std::vector<std::size_t> sizes_;
  std::vector<AssetEntry> entries_;
};

// "/both" exists as a file, as an .html sibling and as a folder index, so that the order of the
// lookup shows. The map also serves as the expected content for each answer.
const std::map<std::string, std::string> kFiles = {
    {"/index.html", "<!doctype html><title>Veyra</title>"},
    {"/pin.html", "<!doctype html><title>Acesso Requerido</title>"},
    {"/help.html", "help page"},
    {"/guide/index.html", "guide index"},
    {"/both", "exact file without extension"},
    {"/both.html", "the .html sibling"},
    {"/both/index.html", "the folder index"},
    {"/js/core/main.js", "import './config.js';"},
    {"/css/empty.css", ""},
    {"/data.v2/readme", "dot in a folder name"},
};

TEST(AssetTable, LooksUpThePathThenHtmlThenIndexThenTheMainPage) {
  const PackedTable packed(kFiles);
  const AssetTable table = packed.table();
  struct Case {
    std::string requested;
    std::string answered_by;
  };
  // "/guide/index" is found by adding ".html". "/js/core" is only a folder without an index, so
  // all three attempts miss and the main page answers. Matching is by exact bytes: another letter
  // case, a missing leading slash or a ".." segment is not normalised, it just falls through to
  // the main page.
  const Case cases[] = {
      {"/index.html", "/index.html"},
      {"/pin.html", "/pin.html"},
      {"/js/core/main.js", "/js/core/main.js"},
      {"/help", "/help.html"},
      {"/guide", "/guide/index.html"},
      {"/both", "/both"},  // exact first
      {"/both.html", "/both.html"},
      {"/guide/index", "/guide/index.html"},
      {"/", "/index.html"},  // unknown paths get the main page
      {"", "/index.html"},
      {"/missing.js", "/index.html"},
      {"/js/core", "/index.html"},
      {"/INDEX.HTML", "/index.html"},
      {"index.html", "/index.html"},
      {"/../index.html", "/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    const auto served = table.serve(c.requested);
    ASSERT_TRUE(served.has_value());
    // The path reported is that of the entry found, not the one requested, and the content type
    // follows it: "/help" is served as text/html although it has no extension.
    EXPECT_EQ(served->path, c.answered_by);
    EXPECT_EQ(as_text(served->bytes), kFiles.at(c.answered_by));
    EXPECT_EQ(served->content_type, content_type_for(c.answered_by));
  }
}

TEST(AssetTable, TheHtmlSiblingComesBeforeTheFolderIndex) {
  std::map<std::string, std::string> files = kFiles;
  files.erase("/both");
  const PackedTable packed(files);
  EXPECT_EQ(packed.table().serve("/both")->path, "/both.html");
  // The first table copied its files, so erasing from the map affects only the table built next.
  files.erase("/both.html");
  const PackedTable without_sibling(files);
  EXPECT_EQ(without_sibling.table().serve("/both")->path, "/both/index.html");
}

// An empty body is still a valid answer: the result holds a value with no bytes, which differs
// from the nullopt of a path not found.
TEST(AssetTable, ServesAnEmptyFile) {
  const PackedTable packed(kFiles);
  const auto served = packed.table().serve("/css/empty.css");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->path, "/css/empty.css");
  EXPECT_TRUE(served->bytes.empty());
  EXPECT_EQ(served->content_type, "text/css");
}

// The last fallback is an ordinary entry of the table. Without it unknown paths give nullopt,
// while the other fallbacks, such as "/help" to "/help.html", go on working.
TEST(AssetTable, WithoutAMainPageUnknownPathsFindNothing) {
  std::map<std::string, std::string> files = kFiles;
  files.erase("/index.html");
  const PackedTable packed(files);
  EXPECT_EQ(packed.table().serve("/missing"), std::nullopt);
  EXPECT_EQ(packed.table().find("/index.html"), nullptr);
  EXPECT_TRUE(packed.table().serve("/help").has_value());
}

TEST(AssetTable, AnEntryThatCannotBeDecodedIsNotServed) {
  PackedTable packed(kFiles);
  auto& entries = packed.entries();
  // The path must be in the table, since the result of find_if is used without comparing it to
  // end().
  auto entry_of = [&](std::string_view path) -> AssetEntry& {
    return *std::find_if(entries.begin(), entries.end(), [&](const AssetEntry& e) { return e.path == path; });
  };
  const std::uint8_t garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03};
  // 9 is the true length of "help page", so the garbage stream is the only thing wrong with this
  // entry.
  entry_of("/help.html") = {"/help.html", garbage, sizeof garbage, 9};
  entry_of("/pin.html").size -= 3;                   // truncated stream
  entry_of("/guide/index.html").original_size += 1;  // says one byte more than it holds
  entry_of("/js/core/main.js").original_size -= 1;   // says one byte less

  const AssetTable table = packed.table();
  // "/help" and "/guide" reach damaged entries through the fallbacks, so a failed decode must also
  // end the lookup there.
  for (const char* path : {"/help.html", "/help", "/pin.html", "/guide", "/js/core/main.js"}) {
    SCOPED_TRACE(path);
    // A broken entry is an error, not a reason to answer with the main page.
    EXPECT_EQ(table.serve(path), std::nullopt);
  }
  // The main page itself is intact, so the nullopt answers above do not come from a missing
  // fallback.
  EXPECT_TRUE(table.serve("/index.html").has_value());
}

// The decoder takes the expected length in bytes and accepts a stream only if it yields exactly
// that many. One byte less or more, half the stream and no stream at all must each give nullopt.
TEST(BrotliDecompress, RoundTripsAndRejectsBrokenInput) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "linha " + std::to_string(i) + " ção €\n";
  const auto packed = compress(text);
  const auto bytes = brotli_decompress(packed.data(), packed.size(), text.size());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(as_text(*bytes), text);

  EXPECT_EQ(brotli_decompress(packed.data(), packed.size(), text.size() - 1), std::nullopt);
  EXPECT_EQ(brotli_decompress(packed.data(), packed.size(), text.size() + 1), std::nullopt);
  EXPECT_EQ(brotli_decompress(packed.data(), packed.size() / 2, text.size()), std::nullopt);
  EXPECT_EQ(brotli_decompress(packed.data(), 0, text.size()), std::nullopt);
  std::vector<std::uint8_t> flipped = packed;
  flipped[flipped.size() / 2] ^= 0xff;
  const auto damaged = brotli_decompress(flipped.data(), flipped.size(), text.size());
  // Brotli carries no checksum, so a flipped byte may still decode to something of the right
  // length. The test therefore asks only that the original text does not come back.
  EXPECT_TRUE(!damaged.has_value() || as_text(*damaged) != text);
}

TEST(ContentTypes, FollowTheFileExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Only what follows the last dot of the last path segment counts: "/js/main.js.map" is judged by
  // "map" and "/archive.tar.gz" by "gz". No extension, an empty one or an unknown one gives
  // application/octet-stream.
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/js/core/main.js", "text/javascript"},  // modules refuse any other type
      {"/js/worker.mjs", "text/javascript"},
      {"/css/tailwind.css", "text/css"},
      {"/data/config.json", "application/json"},
      {"/webfonts/fa-solid-900.woff2", "font/woff2"},
      {"/webfonts/old.woff", "font/woff"},
      {"/webfonts/old.ttf", "font/ttf"},
      {"/img/logo.svg", "image/svg+xml"},
      {"/32x32.png", "image/png"},
      {"/photo.jpg", "image/jpeg"},
      {"/icon.ico", "image/x-icon"},
      {"/notes.txt", "text/plain"},
      {"/js/main.js.map", "application/json"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/unknown.xyz", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/data.v2/readme", "application/octet-stream"},  // the dot belongs to the folder
      {"/app.js/readme", "application/octet-stream"},
      {"/ends-with-dot.", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(content_type_for(c.path), c.type);
  }
}

// Every file of a folder, as "/relative/path", skipping dot-files and dot-folders as the
// packer does.
std::map<std::string, std::filesystem::path> files_below(const std::filesystem::path& root) {
  // Directory iteration has no fixed order; the map sorts the paths, so they can be compared
  // directly with the table's order.
  std::map<std::string, std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      // Skipping the folder's own entry is not enough: without this call the iterator would still
      // go down into it and list the visible files inside. It must come before the loop's
      // increment.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file())
      files.emplace("/" + std::filesystem::relative(it->path(), root).generic_string(), it->path());
  }
  return files;
}

// Compares the path lists first, which catches extra and missing entries, then the decoded content
// of each file. A failed ASSERT leaves only this helper, so the calling test carries on after it.
void expect_table_holds_exactly(const AssetTable& table, const std::filesystem::path& folder) {
  const auto files = files_below(folder);
  // An empty folder would match an empty table and the whole check would pass without testing
  // anything.
  ASSERT_FALSE(files.empty()) << folder;

  std::vector<std::string> in_table;
  for (const AssetEntry& entry : table.entries()) in_table.emplace_back(entry.path);
  std::vector<std::string> on_disk;
  on_disk.reserve(files.size());
  for (const auto& [path, file] : files) on_disk.push_back(path);
  EXPECT_EQ(in_table, on_disk);  // the same paths, sorted, each once: lookup is a binary search

  for (const auto& [path, file] : files) {
    SCOPED_TRACE(path);
    const AssetEntry* entry = table.find(path);
    ASSERT_NE(entry, nullptr);
    const auto bytes = brotli_decompress(entry->data, entry->size, entry->original_size);
    ASSERT_TRUE(bytes.has_value());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files; the trace names
    // the path.
    EXPECT_TRUE(as_text(*bytes) == read_file(file)) << "content differs from the file";
  }
}

TEST(EmbeddedAssets, HoldExactlyTheBundledFrontEnd) {
  expect_table_holds_exactly(embedded_assets(), VEYRA_FRONTEND_BUNDLE);
}

// The shipped table is the staged front end with its modules bundled: every other staged file
// unchanged, the modules that pages and tools import by path still there, shared code in
// chunks, none of the separate source modules and no source maps.
TEST(EmbeddedAssets, HoldTheStagedFilesWithTheModulesBundled) {
  const AssetTable table = embedded_assets();
  const auto staged = files_below(VEYRA_FRONTEND_STAGE);
  // Makes sure the loop below meets at least one module that must be absent from the table.
  ASSERT_TRUE(staged.count("/js/ui/renderer.js"));  // a module the bundle takes in
  const std::set<std::string> entries = {
      "/js/core/main.js",   "/js/data/state.js",       "/js/services/databaseService.js",
      "/js/core/config.js", "/js/data/savedChange.js", "/js/ui/printReport.js"};
  for (const auto& [path, file] : staged) {
    SCOPED_TRACE(path);
    const AssetEntry* entry = table.find(path);
    if (path.rfind("/js/", 0) == 0) {
      // Works both ways: a listed module has to be in the table and an unlisted one must not be.
      // Bundling rewrites the scripts, so their content is not compared with the stage.
      EXPECT_EQ(entry != nullptr, entries.count(path) == 1);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    const auto bytes = brotli_decompress(entry->data, entry->size, entry->original_size);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(as_text(*bytes) == read_file(file)) << "content differs from the staged file";
  }
  // The loop above visits staged paths only, so a listed module missing from the stage would go
  // unnoticed without this check.
  for (const std::string& path : entries) EXPECT_NE(table.find(path), nullptr) << path;
  bool chunks = false;
  for (const AssetEntry& entry : table.entries()) {
    const std::string path(entry.path);
    chunks = chunks || path.rfind("/js/chunks/", 0) == 0;
    // The length test comes first because size() - 4 would wrap around for a shorter path. For
    // "/js/a.js.map", 12 characters long, the comparison starts at 8 and sees ".map".
    EXPECT_FALSE(path.size() >= 4 && path.compare(path.size() - 4, 4, ".map") == 0) << path;
  }
  EXPECT_TRUE(chunks);
}

TEST(EmbeddedAssets, HoldThePagesOfBothWindowsAndServeTheMainPageForUnknownPaths) {
  const AssetTable table = embedded_assets();
  for (const auto& window : config::kWindows) {
    const std::string path = "/" + std::string(window.page);
    SCOPED_TRACE(path);
    const auto served = table.serve(path);
    ASSERT_TRUE(served.has_value());
    // A missing page would be answered with the main page, also as text/html, so only the path
    // shows that the window's own page was found.
    EXPECT_EQ(served->path, path);
    EXPECT_EQ(served->content_type, "text/html");
  }
  const auto unknown = table.serve("/no/such/page");
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->path, "/index.html");
}

// The bridge's substitute for a plain browser is put in by the test and development servers
// only: neither the staged front end nor the shipped table holds it, and the shipped main page
// does not ask for it.
TEST(EmbeddedAssets, HoldNoSubstituteForTheHostBridge) {
  // One test for both uses: on a path it finds the file itself, on the main page's text a
  // reference to it.
  const auto is_substitute = [](std::string_view path) { return path.find("host-mock") != std::string_view::npos; };
  for (const auto& [path, file] : files_below(VEYRA_FRONTEND_STAGE)) EXPECT_FALSE(is_substitute(path)) << path;
  for (const AssetEntry& entry : embedded_assets().entries()) EXPECT_FALSE(is_substitute(entry.path)) << entry.path;
  const AssetEntry* main_page = embedded_assets().find("/index.html");
  ASSERT_NE(main_page, nullptr);
  const auto bytes = brotli_decompress(main_page->data, main_page->size, main_page->original_size);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_FALSE(is_substitute(as_text(*bytes)));
}

TEST(EmbeddedIcons, HoldExactlyTheConfiguredIcons) {
  // Goes from this source file's folder up to its parent and then into config/icons, so the source
  // tree has to be present when the test runs.
  const auto icons = std::filesystem::path(__FILE__).parent_path().parent_path() / "config" / "icons";
  expect_table_holds_exactly(embedded_icons(), icons);
  // The comparison above would still pass if an icon vanished from both the folder and the table;
  // these names are required in any case.
  for (const char* name : {"/32x32.png", "/128x128.png", "/128x128@2x.png"})
    EXPECT_NE(embedded_icons().find(name), nullptr);
}

}  // namespace
}  // namespace veyra
