// Answers the pages' named commands. Knows windows only through WindowHost.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "access_lock.h"
#include "window_host.h"

namespace veyra {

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
  CommandRouter(AccessLock& lock, WindowHost& windows);

  // `caller` is the label of the window whose page sent the command. The reply runs
  // exactly once: at once for every command but save_file_dialog, which replies when
  // its dialog has closed.
  void dispatch(std::string_view caller, std::string_view command, const nlohmann::json& args,
                const CommandReply& reply);

  // The bridge's message: a JSON text {"command": name, "args": object or null}.
  void dispatch_message(std::string_view caller, std::string_view message, const CommandReply& reply);

 private:
  CommandResult verify_pin(std::string_view caller, const std::string& pin);
  CommandResult show_main_window(std::string_view caller);
  void save_file_dialog(const nlohmann::json& args, const CommandReply& reply);
  void close_caller(std::string_view caller);

  AccessLock& lock_;
  WindowHost& windows_;
};

}  // namespace veyra
