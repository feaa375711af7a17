// Small helpers shared by the core tests: a temporary folder, whole-file reads and
// writes, and a fake of the windowing layer that records what the host asked of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "window_host.h"

namespace veyra::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veyra-core-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Names of the entries of a folder, to see that nothing was left behind.
inline std::set<std::string> folder_entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Records every call as a line ("show main", "close pin", "exit 0") so a test can check
// both the effects and their order. Windows are present and hidden unless told otherwise.
class FakeWindowHost : public WindowHost {
 public:
  std::set<std::string> windows{"pin", "main"};
  std::set<std::string> visible;
  std::set<std::string> failing_show;        // show() throws for these labels
  std::set<std::string> failing_close;       // close() throws for these labels
  std::set<std::string> failing_visibility;  // is_visible() throws for these labels
  std::vector<std::string> calls;
  // Whether the main window was visible when each close was requested.
  std::vector<bool> main_visible_at_close;

  // The save dialog: the last request, and the callback a test completes by hand.
  std::optional<SaveDialogRequest> dialog_request;
  SaveDialogDone dialog_done;

  bool exists(std::string_view label) override { return windows.count(std::string(label)) > 0; }

  bool is_visible(std::string_view label) override {
    if (failing_visibility.count(std::string(label))) throw std::runtime_error("visibility unknown");
    return visible.count(std::string(label)) > 0;
  }

  void show(std::string_view label) override {
    if (failing_show.count(std::string(label))) throw std::runtime_error("cannot show " + std::string(label));
    calls.push_back("show " + std::string(label));
    visible.insert(std::string(label));
  }

  void close(std::string_view label) override {
    if (failing_close.count(std::string(label))) throw std::runtime_error("cannot close " + std::string(label));
    calls.push_back("close " + std::string(label));
    main_visible_at_close.push_back(visible.count("main") > 0);
  }

  void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }

  // The open dialog, likewise.
  std::optional<OpenDialogRequest> open_request;
  OpenDialogDone open_done;
  OpenDialogDone folder_done;

  void choose_open_path(const OpenDialogRequest& request, OpenDialogDone done) override {
    calls.emplace_back("open dialog");
    open_request = request;
    open_done = std::move(done);
  }

  void choose_folder(OpenDialogDone done) override {
    calls.emplace_back("folder dialog");
    folder_done = std::move(done);
  }

  // The print job, likewise: the last setup, and the callback a test completes by hand
  // (after writing the output file itself, as the print job would).
  std::optional<PdfPrintSetup> print_setup;
  PrintDone print_done;

  void print_main_page(const PdfPrintSetup& setup, PrintDone done) override {
    calls.emplace_back("print main");
    print_setup = setup;
    print_done = std::move(done);
  }

  void choose_save_path(const SaveDialogRequest& request, SaveDialogDone done) override {
    calls.emplace_back("save dialog");
    dialog_request = request;
    dialog_done = std::move(done);
  }
};

}  // namespace veyra::testing
