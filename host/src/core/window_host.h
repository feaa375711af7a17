// What the host's logic needs from the windowing layer. The GTK layer implements it;
// tests use a fake.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_report.h"

namespace veyra {

struct SaveDialogRequest {
  std::string suggested_name;
  std::string filter_name;
  std::vector<std::string> filter_extensions;  // without the dot
};

struct OpenDialogRequest {
  std::string filter_name;
  std::vector<std::string> filter_extensions;  // without the dot
};

// nullopt: the user cancelled.
using OpenDialogDone = std::function<void(std::optional<std::filesystem::path>)>;

// nullopt: the user cancelled.
using SaveDialogDone = std::function<void(std::optional<std::filesystem::path>)>;

// nullopt: the file is written; otherwise why the print failed.
using PrintDone = std::function<void(std::optional<std::string> error)>;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  virtual bool exists(std::string_view label) = 0;
  // Throws std::runtime_error when the visibility cannot be read.
  virtual bool is_visible(std::string_view label) = 0;
  // Takes effect at once: from here on the window counts as visible, though a window whose
  // page is still being drawn off the screen appears only once it has been drawn (or after a
  // time limit). Throws std::runtime_error on failure.
  virtual void show(std::string_view label) = 0;
  // Queued: takes effect after the current command or start-up step has returned.
  // Throws std::runtime_error when the request cannot be made.
  virtual void close(std::string_view label) = 0;
  // Ends the application with this exit code once the current step has returned.
  virtual void exit(int code) = 0;
  // Opens the system's save dialog without blocking; `done` runs when it closes.
  virtual void choose_save_path(const SaveDialogRequest& request, SaveDialogDone done) = 0;
  // Opens the system's open dialog (one existing file) without blocking; `done` runs when it closes.
  virtual void choose_open_path(const OpenDialogRequest& request, OpenDialogDone done) = 0;
  // Opens the system's dialog for choosing one existing folder without blocking; `done` runs
  // when it closes.
  virtual void choose_folder(OpenDialogDone done) = 0;
  // Prints the main window's page (its print style) to a PDF file without a dialog and without
  // blocking; `done` runs once the job has finished or failed.
  virtual void print_main_page(const PdfPrintSetup& setup, PrintDone done) = 0;
};

}  // namespace veyra
