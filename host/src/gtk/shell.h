// The GTK 3 + WebKitGTK layer: the windows and their pages. Each view's rules are in
// page_view.cpp, the command bridge in bridge.cpp, the page protocol in web_context.cpp,
// the file dialogs in file_dialogs.cpp, printing in pdf_print.cpp and the application's start in application.cpp.
// All logic lives in the core library.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "access_lock.h"
#include "asset_table.h"
#include "command_router.h"
#include "glib_loop.h"
#include "owned.h"
#include "window_host.h"

namespace veyra::gtk_shell {

class Shell;

struct ShellOptions {
  // Test drivers only: a script placed in every page before its own scripts, and a
  // callback once the windows exist and the start-up decision has run.
  std::string extra_user_script;
  std::function<void(Shell&)> on_started;
};

// Runs the application; returns the process exit code. Reads the command line first;
// a launch while another instance runs raises that one's window and returns 0.
int run(int argc, char** argv, const ShellOptions& options = {});

class Shell final : public WindowHost {
 public:
  Shell(GtkApplication* application, WebKitWebContext* context, AccessLock& lock, const ShellOptions& options);
  ~Shell() override;

  void create_windows();
  WebKitWebView* view(std::string_view label) const;
  GtkWindow* window(std::string_view label) const;
  int exit_code() const { return exit_code_; }
  // Raises the window the user may see now: the main window, or the gate while locked.
  void bring_to_front();

  // WindowHost
  bool exists(std::string_view label) override;
  bool is_visible(std::string_view label) override;
  void show(std::string_view label) override;
  void close(std::string_view label) override;
  void exit(int code) override;
  void choose_save_path(const SaveDialogRequest& request, SaveDialogDone done) override;
  void choose_open_path(const OpenDialogRequest& request, OpenDialogDone done) override;
  void choose_folder(OpenDialogDone done) override;
  void print_main_page(const PdfPrintSetup& setup, PrintDone done) override;

 private:
  struct Window {
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Its handlers go before its window, so destroying it here does not count as the
    // user closing it.
    ~Window();

    std::string label;
    Shell* shell = nullptr;
    OwnedWidget<GtkWindow> window;  // null once GTK has destroyed it (the user closed it)
    WebKitWebView* view = nullptr;  // owned by the window, or by the stage until shown
    std::string address;            // the only page this view may show
    // A window shown at start is mapped only once its page has drawn itself, so it never
    // appears blank while the web process starts and loads the page. Until then its view
    // lives in an off-screen stage, where it is drawn as if on screen; a show asked for
    // meanwhile waits (and counts as visible).
    OwnedWidget<> stage;
    bool painted = false;
    bool show_waiting = false;
    OwnedSource show_deadline;  // the time limit, while a show waits
  };

  Window* find(std::string_view label) const;
  WebKitWebView* create_view(Window& window, WebKitWebView* related);
  static void map_now(Window& window);

  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer data);
  static void on_destroy(GtkWidget* widget, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void on_painted(WebKitUserContentManager* manager, JSCValue* value, gpointer data);
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer data);

  GtkApplication* application_;
  WebKitWebContext* context_;
  AccessLock& lock_;
  const std::string bridge_token_;  // before router_, which is made with it
  GlibMainLoop loop_;               // likewise: statement files are read by a child watched on it
  CommandRouter router_;
  const ShellOptions& options_;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  int exit_code_ = 0;
  bool quitting_ = false;
};

}  // namespace veyra::gtk_shell
