// Answers the pages' named commands. Knows windows only through WindowHost.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "access_lock.h"
#include "backup_service.h"
#include "main_loop.h"
#include "reader_process.h"
#include "statement_answer.h"
#include "window_host.h"

namespace veyra {

// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json's own members.
struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // the result when ok
  std::string error;     // the error text otherwise

  static CommandResult success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
  static CommandResult failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

using CommandReply = std::function<void(const CommandResult&)>;

class CommandRouter {
 public:
  // `bridge_token` is the secret that only the bridge placed in each view's top frame
  // holds; a message without it comes from elsewhere (another frame) and is refused.
  // Statement files are read in a child process (statement_answer.h) watched on `loop`; with
  // no loop, open_statement_file fails. Backups are kept in the folders of `backup_places`
  // (backup_service.h); without them the backup commands fail.
  CommandRouter(AccessLock& lock, WindowHost& windows, std::string bridge_token, MainLoop* loop = nullptr,
                StatementReaderSetup statement_reader = {}, std::optional<BackupPlaces> backup_places = {});
  ~CommandRouter();
  CommandRouter(const CommandRouter&) = delete;
  CommandRouter& operator=(const CommandRouter&) = delete;

  // `caller` is the label of the window whose page sent the command. The reply runs
  // exactly once: at once for every command but save_file_dialog, save_pdf_report and
  // open_statement_file, which reply when their dialog has closed (save_pdf_report: once the
  // file chosen has been printed; open_statement_file: once it has been read, or the read
  // cancelled by cancel_statement_file).
  void dispatch(std::string_view caller, std::string_view command, const nlohmann::json& args,
                const CommandReply& reply);

  // The bridge's message: a JSON text {"token": bridge token, "command": name,
  // "args": object or null}. A wrong or missing token is refused before anything else.
  void dispatch_message(std::string_view caller, std::string_view message, const CommandReply& reply);

 private:
  CommandResult verify_pin(std::string_view caller, const std::string& pin);
  CommandResult show_main_window(std::string_view caller);
  void save_file_dialog(const nlohmann::json& args, const CommandReply& reply);
  void save_pdf_report(const nlohmann::json& args, const CommandReply& reply);
  void print_pdf_report(const std::filesystem::path& file, PageOrientation orientation, const CommandReply& reply);
  void open_statement_file(const CommandReply& reply);
  void read_statement(const std::filesystem::path& file, const CommandReply& reply);
  bool dispatch_backup(std::string_view command, const nlohmann::json& args, const CommandReply& reply);
  BackupService& backups();
  bool reading_statement() const { return statement_read_ && statement_read_->running(); }
  void close_caller(std::string_view caller);

  AccessLock& lock_;
  WindowHost& windows_;
  const std::string bridge_token_;
  MainLoop* loop_;
  const StatementReaderSetup statement_reader_;
  // The read of a statement file, once one has started: one at a time.
  std::unique_ptr<ReaderProcess> statement_read_;
  std::unique_ptr<BackupService> backups_;
  // A report being saved as PDF, from its dialog to the end of its print: one at a time.
  bool saving_pdf_ = false;
};

// A fresh secret for the bridge: 32 hexadecimal digits from the system's random source.
// Throws std::system_error when no random bytes can be had.
std::string new_bridge_token();

}  // namespace veyra
