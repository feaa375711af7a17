#include "shell.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app_config.h"
#include "file_dialogs.h"
#include "page_policy.h"
#include "paths.h"
#include "pdf_print.h"
#include "startup.h"

namespace veyra::gtk_shell {
namespace {

// How long a window asked to show waits for its page to be drawn before it is shown anyway.
constexpr guint kPageDrawWaitMs = 5000;

OwnedObjectList window_icons() {
  OwnedObjectList icons;
  const AssetTable table = embedded_icons();
  for (const char* name : {"/32x32.png", "/128x128.png", "/128x128@2x.png"}) {
    const AssetEntry* entry = table.find(name);
    if (!entry) continue;
    auto png = brotli_decompress(entry->data, entry->size, entry->original_size);
    if (!png) continue;
    const auto loader = Ref<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    if (gdk_pixbuf_loader_write(loader.get(), png->data(), png->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
        icons.reset(g_list_append(icons.release(), g_object_ref(pixbuf)));
    }
  }
  return icons;
}

// The statement reader beside this executable (or where VEYRA_STATEMENT_READER says), with the
// default limits.
StatementReaderSetup statement_reader_setup() {
  std::error_code ignored;
  StatementReaderSetup setup;
  setup.executable =
      statement_reader_path(process_environment(), std::filesystem::read_symlink("/proc/self/exe", ignored));
  return setup;
}

// Where automatic backups and their key are kept; none when the user's folders cannot be found
// (the start then stops before this is needed).
std::optional<BackupPlaces> backup_places() {
  const EnvLookup env = process_environment();
  const auto config = user_config_dir(env);
  const auto data = user_data_dir(env);
  if (!config || !data) return std::nullopt;
  return BackupPlaces{*config, *data};
}

}  // namespace

Shell::Window::~Window() {
  if (window) g_signal_handlers_disconnect_by_data(window.get(), this);
}

Shell::Shell(GtkApplication* application, WebKitWebContext* context, AccessLock& lock, const ShellOptions& options)
    : application_(application),
      context_(context),
      lock_(lock),
      bridge_token_(new_bridge_token()),
      router_(lock, *this, bridge_token_, &loop_, statement_reader_setup(), backup_places()),
      options_(options) {}

Shell::~Shell() {
  // The windows go first, while everything they may still reach is whole.
  windows_.clear();
}

void Shell::create_windows() {
  WebKitWebView* first_view = nullptr;
  const DiRateBase di_rate = di_rate_base(process_environment());
  for (const config::WindowConfig& cfg : config::kWindows) {
    if (!created_at_start(lock_, cfg.label)) continue;
    auto entry = std::make_unique<Window>();
    entry->label = std::string(cfg.label);
    entry->shell = this;
    entry->address = page_address(cfg.page, cfg.label, di_rate);
    Window& w = *entry;
    windows_.emplace(w.label, std::move(entry));

    w.window.reset(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    GtkWindow* window = w.window.get();
    if (application_) gtk_window_set_application(window, application_);
    gtk_window_set_title(window, std::string(cfg.title).c_str());
    gtk_window_set_default_size(window, cfg.width, cfg.height);
    gtk_window_set_resizable(window, cfg.resizable);
    gtk_window_set_decorated(window, cfg.decorated);
    gtk_window_set_keep_above(window, cfg.always_on_top);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (cfg.min_width > 0 || cfg.min_height > 0) {
      GdkGeometry hints{};
      hints.min_width = cfg.min_width;
      hints.min_height = cfg.min_height;
      gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &w);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &w);

    // Later views share the first one's web process: a faster start and less memory.
    w.view = create_view(w, first_view);
    if (!first_view) first_view = w.view;
    if (shown_at_start(lock_, cfg.label)) {
      w.stage.reset(gtk_offscreen_window_new());
      gtk_window_set_default_size(GTK_WINDOW(w.stage.get()), cfg.width, std::max(cfg.height, cfg.min_height));
      gtk_container_add(GTK_CONTAINER(w.stage.get()), GTK_WIDGET(w.view));
      gtk_widget_show(GTK_WIDGET(w.view));
      // The stage itself comes up once the page has loaded: until then nothing is drawn,
      // and the start's work goes to loading the page.
      g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), &w);
    } else {
      gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(w.view));
      gtk_widget_show(GTK_WIDGET(w.view));
    }
    webkit_web_view_load_uri(w.view, w.address.c_str());
  }
  // Decoded once the pages are on their way: their web process starts meanwhile.
  const OwnedObjectList icons = window_icons();
  for (const config::WindowConfig& cfg : config::kWindows) {
    Window* w = find(cfg.label);
    if (!w) continue;
    if (icons) gtk_window_set_icon_list(w->window.get(), icons.get());
    if (cfg.visible) gtk_widget_show(GTK_WIDGET(w->window.get()));
  }
}

Shell::Window* Shell::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() || !it->second->window ? nullptr : it->second.get();
}

WebKitWebView* Shell::view(std::string_view label) const {
  Window* w = find(label);
  return w ? w->view : nullptr;
}

GtkWindow* Shell::window(std::string_view label) const {
  Window* w = find(label);
  return w ? w->window.get() : nullptr;
}

bool Shell::exists(std::string_view label) { return find(label) != nullptr; }

bool Shell::is_visible(std::string_view label) {
  Window* w = find(label);
  if (!w) throw std::runtime_error("Janela inexistente: " + std::string(label));
  return w->show_waiting || gtk_widget_get_visible(GTK_WIDGET(w->window.get()));
}

void Shell::show(std::string_view label) {
  Window* w = find(label);
  if (!w) throw std::runtime_error("Janela inexistente: " + std::string(label));
  if (!w->stage || w->painted) return map_now(*w);
  // Until its page has drawn itself the window would show nothing but its background. A page
  // that never gets there still gets its window after the time limit.
  if (w->show_waiting) return;
  w->show_waiting = true;
  w->show_deadline.set(g_timeout_add(
      kPageDrawWaitMs,
      [](gpointer data) -> gboolean {
        auto* waiting = static_cast<Window*>(data);
        waiting->show_deadline.forget();
        map_now(*waiting);
        return G_SOURCE_REMOVE;
      },
      w));
}

void Shell::map_now(Window& w) {
  w.show_waiting = false;
  w.show_deadline.remove();
  if (w.stage) {
    {
      // The view keeps what it has drawn when it moves into its window; the reference held
      // here keeps it alive between the two containers.
      const auto view = Ref<GtkWidget>::share(GTK_WIDGET(w.view));
      gtk_container_remove(GTK_CONTAINER(w.stage.get()), view.get());
      gtk_container_add(GTK_CONTAINER(w.window.get()), view.get());
    }
    w.stage.reset();
  }
  gtk_widget_show(GTK_WIDGET(w.window.get()));
  gtk_window_present(w.window.get());
}

void Shell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* w = static_cast<Window*>(data);
  // Finished also follows a failed load, which is then what the window shows.
  if (event == WEBKIT_LOAD_FINISHED && w->stage) gtk_widget_show(w->stage.get());
}

void Shell::on_painted(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (!w->stage || w->painted) return;
  w->painted = true;
  if (w->show_waiting) map_now(*w);
}

void Shell::close(std::string_view label) {
  if (!find(label)) throw std::runtime_error("Janela inexistente: " + std::string(label));
  // Queued, so the command that asked for it replies first and whatever it showed is
  // already visible when the close rule runs.
  struct Request {
    Shell* shell;
    std::string label;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* request = static_cast<Request*>(data);
        if (Window* w = request->shell->find(request->label)) gtk_window_close(w->window.get());
        return G_SOURCE_REMOVE;
      },
      new Request{this, std::string(label)}, [](gpointer data) { delete static_cast<Request*>(data); });
}

void Shell::exit(int code) {
  exit_code_ = code;
  if (quitting_) return;
  quitting_ = true;
  g_idle_add(
      [](gpointer application) -> gboolean {
        g_application_quit(G_APPLICATION(application));
        return G_SOURCE_REMOVE;
      },
      application_);
}

void Shell::bring_to_front() {
  // The main window once it is shown; before that the gate, so a second launch never
  // gets past the PIN.
  Window* main = find(config::kMainLabel);
  // A main window still waiting for its page comes up by itself in a moment.
  if (main && main->show_waiting) return;
  Window* target = main && gtk_widget_get_visible(GTK_WIDGET(main->window.get())) ? main : find(config::kGateLabel);
  if (!target) return;
  guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  // A real timestamp: window managers may refuse to raise a window for a request
  // that carries none.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(target->window.get()));
  if (surface && GDK_IS_X11_WINDOW(surface)) timestamp = gdk_x11_get_server_time(surface);
#endif
  gtk_window_present_with_time(target->window.get(), timestamp);
}

void Shell::choose_save_path(const SaveDialogRequest& request, SaveDialogDone done) {
  Window* main = find(config::kMainLabel);
  open_save_dialog(main ? main->window.get() : nullptr, request, std::move(done));
}

void Shell::choose_open_path(const OpenDialogRequest& request, OpenDialogDone done) {
  Window* main = find(config::kMainLabel);
  open_file_dialog(main ? main->window.get() : nullptr, request, std::move(done));
}

void Shell::choose_folder(OpenDialogDone done) {
  Window* main = find(config::kMainLabel);
  open_folder_dialog(main ? main->window.get() : nullptr, std::move(done));
}

void Shell::print_main_page(const PdfPrintSetup& setup, PrintDone done) {
  Window* main = find(config::kMainLabel);
  if (!main || !main->view) return done("A janela principal não está aberta.");
  print_to_pdf(main->view, setup, std::move(done));
}

gboolean Shell::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (w->label == config::kGateLabel && gate_close_ends_application(*w->shell)) w->shell->exit(0);
  return FALSE;  // the window closes in every case
}

void Shell::on_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  Shell* shell = w->shell;
  w->show_deadline.remove();
  w->show_waiting = false;
  // GTK is destroying the window itself (the user closed it): it is no longer ours to destroy.
  (void)w->window.release();
  w->view = nullptr;
  for (const auto& [label, other] : shell->windows_)
    if (other->window) return;
  shell->exit(shell->exit_code_);  // the last window has closed
}

}  // namespace veyra::gtk_shell
