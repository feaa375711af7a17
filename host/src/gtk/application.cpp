// The process's start and end: the command line, the display, the one instance per user
// (on the session bus, and by the lock on the data folder), then the shell's main loop.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app_config.h"
#include "command_line.h"
#include "instance_lock.h"
#include "owned.h"
#include "paths.h"
#include "shell.h"
#include "startup.h"
#include "web_context.h"

namespace veyra::gtk_shell {
namespace {

// Classic scrollbars in the pages, always drawn beside the page. WebKit's overlay scrollbars
// show themselves whenever the page's height changes (every redraw of the main page) and
// then stay and fade out while being repainted every frame: seconds of work at the window's
// right edge after each change, in both processes. Set before any view exists; WebKit passes
// it on to its web processes.
void use_classic_scrollbars() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings && g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-overlay-scrolling"))
    g_object_set(settings, "gtk-overlay-scrolling", FALSE, nullptr);
}

// Turns a second launch into a request to the first: with a session bus GtkApplication
// finds the running instance by its identifier. Returns nullopt when this process is
// that first instance (or no bus exists), else the exit code of the forwarding launch.
std::optional<int> forward_to_running_instance(Ref<GtkApplication>& application, const char* program) {
  const std::string identifier(config::kIdentifier);
  GError* failure = nullptr;
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &failure)) {
    // The bus is there but refused us: go on alone; the data lock still guards the data.
    const OwnedError error(failure);
    std::fprintf(stderr, "veyra: sem registro no barramento da sessão (%s).\n", error->message);
    application = Ref<GtkApplication>::adopt(gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE));
    g_application_register(G_APPLICATION(application.get()), nullptr, nullptr);
    return std::nullopt;
  }
  if (!g_application_get_is_remote(G_APPLICATION(application.get()))) return std::nullopt;
  // Running it here only sends "activate" to the first instance, which raises its window.
  char* arguments[] = {const_cast<char*>(program), nullptr};
  return g_application_run(G_APPLICATION(application.get()), 1, arguments);
}

}  // namespace

int run(int argc, char** argv, const ShellOptions& options) {
  const std::string program = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "veyra";
  const CommandLine line = parse_command_line(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  switch (line.action) {
    case CommandLine::Action::ShowVersion: std::printf("%s\n", version_text().c_str()); return 0;
    case CommandLine::Action::ShowHelp: std::fputs(help_text(program).c_str(), stdout); return 0;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), line.error.c_str(), refusal_hint(program).c_str());
      return kUsageExitCode;
    case CommandLine::Action::Run: break;
  }

  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "veyra: não foi possível abrir a tela (defina DISPLAY ou WAYLAND_DISPLAY).\n");
    return 1;
  }
  use_classic_scrollbars();
  // The name the desktop and untitled windows (the save dialog) show; GTK would otherwise
  // use the executable's file name, "veyra".
  g_set_application_name(std::string(config::kProductName).c_str());
  const EnvLookup env = process_environment();
  const auto config_dir = user_config_dir(env);
  const auto data_dir = user_data_dir(env);
  const auto cache_dir = user_cache_dir(env);
  if (!config_dir || !data_dir || !cache_dir) {
    std::fprintf(stderr, "veyra: não foi possível determinar a pasta do usuário (HOME).\n");
    return 1;
  }

  // Declared before the application so it is let go last, after the application has left
  // the session bus: a launch meanwhile finds the data folder still held rather than
  // handing over to this ending instance.
  std::optional<InstanceLock> data_lock;
  auto application = Ref<GtkApplication>::adopt(
      gtk_application_new(std::string(config::kIdentifier).c_str(), G_APPLICATION_DEFAULT_FLAGS));
  if (auto forwarded = forward_to_running_instance(application, program.c_str())) return *forwarded;
  // Without a session bus every launch is "first": the lock on the data folder is what
  // keeps two processes from holding the user's data at once.
  data_lock.emplace(InstanceLock::acquire(*data_dir));
  if (!data_lock->held()) {
    std::fprintf(stderr, "veyra: %s\n", instance_lock_refusal(*data_lock).c_str());
    return 1;
  }

  // Both outlive the shell, which is destroyed first, closing every window.
  const Ref<WebKitWebContext> context = create_web_context(*data_dir, *cache_dir);
  const auto settings_file = *config_dir / kSecuritySettingsFileName;
  AccessLock lock(settings_file, load_security_config(settings_file), PinThrottle(*config_dir / kPinAttemptsFileName));
  Shell shell(application.get(), context.get(), lock, options);
  shell.create_windows();
  try {
    run_startup_decision(lock, shell);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "veyra: falha ao iniciar: %s\n", error.what());
    return 1;
  }
  // Every later launch arrives here as "activate" (the first one too, harmlessly).
  g_signal_connect_swapped(application.get(), "activate", G_CALLBACK(+[](Shell* s) { s->bring_to_front(); }), &shell);
  if (options.on_started) options.on_started(shell);
  // Held: the shell decides when the application ends (its window rules), not GTK's
  // count of windows.
  g_application_hold(G_APPLICATION(application.get()));
  char* arguments[] = {argv[0], nullptr};
  g_application_run(G_APPLICATION(application.get()), 1, arguments);
  g_signal_handlers_disconnect_by_data(application.get(), &shell);
  return shell.exit_code();
}

}  // namespace veyra::gtk_shell
