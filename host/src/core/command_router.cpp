#include "command_router.h"

#include <sys/random.h>

#include <cerrno>
#include <initializer_list>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app_config.h"
#include "pdf_report.h"
#include "text_file.h"

namespace veyra {
namespace {

using nlohmann::json;

enum class ArgType { Text, TextList, Object, Count };

struct ArgSpec {
  const char* name;
  ArgType type;
};

constexpr const char* kLockedText = "Acesso negado: o bloqueio por PIN ainda não foi liberado nesta sessão.";
constexpr const char* kAttemptsUnwritableText = "Aviso: o arquivo de tentativas não pode ser gravado: ";

// Thrown for a missing or wrongly typed argument; becomes the command's error text.
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool has_type(const json& value, ArgType type) {
  if (type == ArgType::Text) return value.is_string();
  if (type == ArgType::Object) return value.is_object();
  if (type == ArgType::Count) return value.is_number_unsigned();
  if (!value.is_array()) return false;
  for (const auto& item : value)
    if (!item.is_string()) return false;
  return true;
}

const char* type_text(ArgType type) {
  switch (type) {
    case ArgType::Text: return " deve ser um texto";
    case ArgType::TextList: return " deve ser uma lista de textos";
    case ArgType::Object: return " deve ser um objeto";
    case ArgType::Count: return " deve ser um número inteiro não negativo";
  }
  return "";
}

void check_args(std::string_view command, const json& args, std::initializer_list<ArgSpec> specs) {
  if (specs.size() == 0) return;
  if (!args.is_object()) throw ArgumentError("O comando " + std::string(command) + " exige um objeto de argumentos.");
  for (const ArgSpec& spec : specs) {
    auto it = args.find(spec.name);
    if (it == args.end())
      throw ArgumentError("Argumento ausente no comando " + std::string(command) + ": " + spec.name);
    if (!has_type(*it, spec.type))
      throw ArgumentError("Argumento inválido no comando " + std::string(command) + ": " + spec.name +
                          type_text(spec.type));
  }
}

// An attempt at the PIN or the recovery key: true or false, or, when it must wait (or its
// failure starts a wait), {"waitSeconds": N} for the gate to show.
json attempt_result(const Attempt& attempt) {
  if (attempt.matched) return true;
  if (attempt.wait.count() > 0) return {{"waitSeconds", attempt.wait.count()}};
  return false;
}

// A file system failure reports the operating system's own message.
std::string error_text(const std::exception& error) {
  if (auto* system = dynamic_cast<const std::system_error*>(&error)) return system->code().message();
  return error.what();
}

}  // namespace

// Compares in a time that does not depend on where the texts first differ.
static bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

CommandRouter::CommandRouter(AccessLock& lock, WindowHost& windows, std::string bridge_token, MainLoop* loop,
                             StatementReaderSetup statement_reader, std::optional<BackupPlaces> backup_places)
    : lock_(lock),
      windows_(windows),
      bridge_token_(std::move(bridge_token)),
      loop_(loop),
      statement_reader_(std::move(statement_reader)) {
  if (backup_places) backups_ = std::make_unique<BackupService>(lock_, loop_, std::move(*backup_places));
}

CommandRouter::~CommandRouter() = default;

std::string new_bridge_token() {
  unsigned char bytes[16];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0xF];
  }
  return token;
}

void CommandRouter::dispatch_message(std::string_view caller, std::string_view message, const CommandReply& reply) {
  json request = json::parse(message, nullptr, /*allow_exceptions=*/false);
  const auto token = request.is_object() ? request.find("token") : request.end();
  if (bridge_token_.empty() || !request.is_object() || token == request.end() || !token->is_string() ||
      !same_secret(token->get_ref<const std::string&>(), bridge_token_)) {
    reply(CommandResult::failure("Origem não autorizada."));
    return;
  }
  if (!request.contains("command") || !request["command"].is_string()) {
    reply(CommandResult::failure("Mensagem inválida para o host."));
    return;
  }
  json args = request.value("args", json(nullptr));
  dispatch(caller, request["command"].get<std::string>(), args, reply);
}

void CommandRouter::dispatch(std::string_view caller, std::string_view command, const json& args,
                             const CommandReply& reply) {
  const auto text = [&](const char* name) { return args.at(name).get<std::string>(); };
  try {
    if (command == "get_pin_status") {
      reply(CommandResult::success(lock_.pin_set()));
    } else if (command == "verify_pin") {
      check_args(command, args, {{"pin", ArgType::Text}});
      reply(verify_pin(caller, text("pin")));
    } else if (command == "verify_pin_internal") {
      // The pages' check of the PIN once unlocked (the security panel's "PIN atual"): before
      // unlock only the gate's two commands check anything, and after it this one counts and
      // waits as they do, so that no page can guess the PIN faster than the gate allows.
      if (!lock_.unlocked()) throw std::runtime_error(kLockedText);
      check_args(command, args, {{"pin", ArgType::Text}});
      reply(CommandResult::success(attempt_result(lock_.check_pin(text("pin")))));
    } else if (command == "get_lock_notice") {
      // What the gate must tell about the lock itself: null, or why the count of wrong
      // answers cannot be kept across starts.
      const std::string unwritable = lock_.attempts_unwritable();
      reply(CommandResult::success(unwritable.empty() ? json(nullptr) : json(kAttemptsUnwritableText + unwritable)));
    } else if (command == "set_pin") {
      check_args(command, args, {{"newPin", ArgType::Text}});
      lock_.set_pin(text("newPin"));
      reply(CommandResult::success());
    } else if (command == "remove_pin") {
      lock_.remove_pin();
      reply(CommandResult::success());
    } else if (command == "set_recovery_key_hash") {
      check_args(command, args, {{"recoveryKey", ArgType::Text}});
      lock_.set_recovery_key(text("recoveryKey"));
      // The backup key is wrapped by the recovery key while the host has it in hand.
      if (backups_) backups_->recovery_key_set(text("recoveryKey"));
      reply(CommandResult::success());
    } else if (command == "verify_recovery_key") {
      check_args(command, args, {{"recoveryKey", ArgType::Text}});
      const Attempt attempt = lock_.verify_recovery_key(text("recoveryKey"));
      if (attempt.matched && backups_) backups_->recovery_key_verified(text("recoveryKey"));
      reply(CommandResult::success(attempt_result(attempt)));
    } else if (command == "reset_security") {
      lock_.reset();
      reply(CommandResult::success());
    } else if (command == "show_main_window") {
      reply(show_main_window(caller));
    } else if (command == "exit_app") {
      windows_.exit(0);
      reply(CommandResult::success());
    } else if (command == "save_file_dialog") {
      // Nothing of the user's leaves through the dialog while the lock is closed.
      if (!lock_.unlocked()) throw std::runtime_error(kLockedText);
      check_args(command, args,
                 {{"defaultFilename", ArgType::Text},
                  {"data", ArgType::Text},
                  {"filterName", ArgType::Text},
                  {"filterExtensions", ArgType::TextList}});
      save_file_dialog(args, reply);
    } else if (command == "save_pdf_report") {
      // A report of the user's data leaves as a file only behind the lock.
      if (!lock_.unlocked()) throw std::runtime_error(kLockedText);
      check_args(command, args, {{"defaultFilename", ArgType::Text}, {"orientation", ArgType::Text}});
      save_pdf_report(args, reply);
    } else if (command == "open_statement_file") {
      // The user's accounts and entries are shown to the page only behind the lock.
      if (!lock_.unlocked()) throw std::runtime_error(kLockedText);
      open_statement_file(reply);
    } else if (command == "statement_file_status") {
      // What the page shows while open_statement_file is pending: its progress state while the
      // file is read (the dialog, modal, shows itself).
      reply(CommandResult::success(reading_statement() ? "reading" : "idle"));
    } else if (command == "cancel_statement_file") {
      // Stops the read: the pending open_statement_file then answers null, as a cancel does.
      const bool reading = reading_statement();
      if (reading) statement_read_->cancel();
      reply(CommandResult::success(reading));
    } else if (dispatch_backup(command, args, reply)) {
      // answered there
    } else {
      reply(CommandResult::failure("Comando desconhecido: " + std::string(command)));
    }
  } catch (const std::exception& error) {
    reply(CommandResult::failure(error_text(error)));
  }
}

// The automatic backups' commands (backup_service.h), each refused before unlock there.
// False when `command` is none of them.
bool CommandRouter::dispatch_backup(std::string_view command, const json& args, const CommandReply& reply) {
  const auto text = [&](const char* name) { return args.at(name).get<std::string>(); };
  const auto answer = [&](json value) { reply(CommandResult::success(std::move(value))); };
  // The answer of a command that replies later, from the loop: it keeps its own copy of `reply`.
  const BackupReply later = [reply](json value) { reply(CommandResult::success(std::move(value))); };
  if (command == "get_backup_status") {
    answer(backups().status());
  } else if (command == "set_backup_folder") {
    check_args(command, args, {{"folder", ArgType::Text}});
    answer(backups().set_folder(text("folder")));
  } else if (command == "choose_backup_folder") {
    // The folder chosen in the system's dialog becomes the backup folder (as set_backup_folder);
    // null when the user cancels.
    backups().require_unlocked();
    windows_.choose_folder([this, later](std::optional<std::filesystem::path> folder) {
      if (!folder) return later(nullptr);
      try {
        later(backups().set_folder(folder->string()));
      } catch (const std::exception&) {
        later({{"error", "folder-unusable"}});  // the choice could not be saved
      }
    });
  } else if (command == "begin_backup") {
    check_args(command, args, {{"summary", ArgType::Object}});
    answer(backups().begin(args.at("summary")));
  } else if (command == "append_backup") {
    check_args(command, args, {{"backupId", ArgType::Text}, {"text", ArgType::Text}});
    answer(backups().append(text("backupId"), text("text")));
  } else if (command == "finish_backup") {
    check_args(command, args, {{"backupId", ArgType::Text}});
    backups().finish(text("backupId"), later);
  } else if (command == "cancel_backup") {
    check_args(command, args, {{"backupId", ArgType::Text}});
    answer(backups().cancel(text("backupId")));
  } else if (command == "list_backups") {
    backups().list(later);
  } else if (command == "read_backup") {
    check_args(command, args, {{"file", ArgType::Text}});
    std::optional<std::string> key;
    if (args.contains("recoveryKey")) {
      if (!args["recoveryKey"].is_string())
        throw ArgumentError("Argumento inválido no comando read_backup: recoveryKey deve ser um texto");
      key = text("recoveryKey");
    }
    backups().read(text("file"), key, later);
  } else if (command == "read_backup_chunk") {
    check_args(command, args, {{"readId", ArgType::Text}, {"offset", ArgType::Count}});
    answer(backups().read_chunk(text("readId"), args.at("offset").get<std::size_t>()));
  } else if (command == "unlock_backups") {
    check_args(command, args, {{"recoveryKey", ArgType::Text}});
    answer(backups().unlock(text("recoveryKey")));
  } else {
    return false;
  }
  return true;
}

BackupService& CommandRouter::backups() {
  if (!backups_) throw std::runtime_error("Os backups automáticos não estão disponíveis.");
  return *backups_;
}

CommandResult CommandRouter::verify_pin(std::string_view caller, const std::string& pin) {
  const Attempt attempt = lock_.verify_pin(pin, [&] {
    if (!windows_.exists(config::kMainLabel)) return;
    windows_.show(config::kMainLabel);
    close_caller(caller);
  });
  return CommandResult::success(attempt_result(attempt));
}

CommandResult CommandRouter::show_main_window(std::string_view caller) {
  if (!lock_.unlocked()) throw std::runtime_error(kLockedText);
  if (!windows_.exists(config::kMainLabel)) return CommandResult::success();
  windows_.show(config::kMainLabel);
  close_caller(caller);
  return CommandResult::success();
}

// The caller is the gate in practice. Should the main page itself ever ask, closing it
// would end the application right after showing it, so the main window is left open.
void CommandRouter::close_caller(std::string_view caller) {
  if (caller != config::kMainLabel) windows_.close(caller);
}

void CommandRouter::save_file_dialog(const json& args, const CommandReply& reply) {
  SaveDialogRequest request{args.at("defaultFilename").get<std::string>(), args.at("filterName").get<std::string>(),
                            args.at("filterExtensions").get<std::vector<std::string>>()};
  windows_.choose_save_path(
      request, [reply, data = args.at("data").get<std::string>()](std::optional<std::filesystem::path> path) {
        // A cancel is false; a failed write fails the call with the system's message, so the
        // page can tell the user instead of staying silent.
        if (!path) return reply(CommandResult::success(false));
        std::string error;
        if (write_text_file(*path, data, &error)) reply(CommandResult::success(true));
        else reply(CommandResult::failure(error));
      });
}

// True once the chosen file holds the whole PDF, false when the user cancels; a failed print
// fails the call with its reason. The print job writes a temporary file beside the chosen
// one, renamed over it only once complete, so a failure never leaves half a PDF there. The
// PDF's title is the page's own (document.title), which the page sets for the print.
void CommandRouter::save_pdf_report(const json& args, const CommandReply& reply) {
  const auto orientation = parse_orientation(args.at("orientation").get<std::string>());
  if (!orientation)
    throw ArgumentError(
        R"(Argumento inválido no comando save_pdf_report: orientation deve ser "portrait" ou "landscape")");
  if (saving_pdf_) throw std::runtime_error("Um relatório ainda está sendo salvo em PDF.");
  saving_pdf_ = true;
  const auto done = [this, reply](const CommandResult& result) {
    saving_pdf_ = false;
    reply(result);
  };
  windows_.choose_save_path(
      {pdf_suggested_name(args.at("defaultFilename").get<std::string>()), "Documento PDF", {"pdf", "PDF"}},
      [this, done, orientation = *orientation](std::optional<std::filesystem::path> path) {
        if (!path) return done(CommandResult::success(false));
        print_pdf_report(*path, orientation, done);
      });
}

void CommandRouter::print_pdf_report(const std::filesystem::path& file, PageOrientation orientation,
                                     const CommandReply& reply) {
  std::shared_ptr<PendingReplacement> pending;
  try {
    pending = std::make_shared<PendingReplacement>(file);
  } catch (const std::exception& error) {
    return reply(CommandResult::failure(error_text(error)));
  }
  const PdfPrintSetup setup{pending->temporary(), orientation};
  windows_.print_main_page(setup, [reply, pending](std::optional<std::string> failure) {
    std::error_code unreadable;
    if (!failure && (std::filesystem::file_size(pending->temporary(), unreadable) == 0 || unreadable))
      failure = "A impressão terminou sem gerar o PDF.";
    if (failure) {
      pending->discard();
      return reply(CommandResult::failure(*failure));
    }
    try {
      pending->commit();
      reply(CommandResult::success(true));
    } catch (const std::exception& error) {
      reply(CommandResult::failure(error_text(error)));
    }
  });
}

// The result is null when the user cancels (in the dialog, or while the file is read);
// otherwise the page's answer of statement_answer.h, a refused file included (as
// {"error": code}), so the page can say what was wrong with it.
void CommandRouter::open_statement_file(const CommandReply& reply) {
  if (!loop_) throw std::runtime_error("A leitura de extratos não está disponível.");
  if (reading_statement()) throw std::runtime_error("Um extrato ainda está sendo lido.");
  windows_.choose_open_path({"Extratos bancários (OFX, QFX, CSV)", {"ofx", "qfx", "csv", "OFX", "QFX", "CSV"}},
                            [this, reply](std::optional<std::filesystem::path> path) {
                              if (!path) return reply(CommandResult::success());
                              read_statement(*path, reply);
                            });
}

void CommandRouter::read_statement(const std::filesystem::path& file, const CommandReply& reply) {
  // Another dialog's file being read meanwhile: one read at a time.
  if (reading_statement()) return reply(CommandResult::failure("Um extrato ainda está sendo lido."));
  try {
    statement_read_ = start_statement_read(*loop_, statement_reader_, file, [reply](nlohmann::json answer) {
      reply(CommandResult::success(std::move(answer)));
    });
  } catch (const std::exception& error) {
    reply(CommandResult::failure(error_text(error)));
  }
}

}  // namespace veyra
