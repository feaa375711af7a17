#include "shell.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app_config.h"
#include "bridge_script.h"
#include "command_line.h"
#include "instance_lock.h"
#include "link_policy.h"
#include "page_policy.h"
#include "paths.h"
#include "startup.h"

namespace veyra::gtk_shell {
namespace {

// The policy goes with every page as a response header. The environment does not change
// while the application runs, so it is composed once.
const std::string& page_security_policy() {
  static const std::string policy = content_security_policy(di_rate_base(process_environment()).origin);
  return policy;
}

void add_security_policy(WebKitURISchemeResponse* response) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", page_security_policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
}

// How long a window asked to show waits for its page to be drawn before it is shown anyway.
constexpr guint kPageDrawWaitMs = 5000;

// Nothing may be dropped on a view: a dropped address would make it load another page.
void refuse_drops(WebKitWebView* view) { gtk_drag_dest_unset(GTK_WIDGET(view)); }

// Context-menu items a view keeps: text editing only. Back, Forward, Reload, opening or
// saving links and images, and the inspector all go.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

// Keeps the editing items, and separators only between two of them. True when none is left.
bool keep_editing_items(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> items;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next)
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(node->data));
  bool last_kept_is_separator = true;  // no separator at the top
  for (WebKitContextMenuItem* item : items) {
    const bool separator = webkit_context_menu_item_is_separator(item);
    const bool keep = separator ? !last_kept_is_separator
                                : is_editing_action(webkit_context_menu_item_get_stock_action(item));
    if (keep) last_kept_is_separator = separator;
    else webkit_context_menu_remove(menu, item);
  }
  if (GList* last = g_list_last(webkit_context_menu_get_items(menu));
      last && webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(last->data)))
    webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(last->data));
  return webkit_context_menu_get_n_items(menu) == 0;
}

// Serves the page protocol from the asset table compiled into the executable.
void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  static const AssetTable assets = embedded_assets();
  char* decoded = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
  std::optional<ServedAsset> asset = decoded ? assets.serve(decoded) : std::nullopt;
  g_free(decoded);
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Recurso não encontrado.");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* bytes = new std::vector<std::uint8_t>(std::move(asset->bytes));
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                            bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(data));
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  add_security_policy(response);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

GList* window_icons() {
  GList* icons = nullptr;
  const AssetTable table = embedded_icons();
  for (const char* name : {"/32x32.png", "/128x128.png", "/128x128@2x.png"}) {
    const AssetEntry* entry = table.find(name);
    if (!entry) continue;
    auto png = brotli_decompress(entry->data, entry->size, entry->original_size);
    if (!png) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
        icons = g_list_append(icons, g_object_ref(pixbuf));
    }
    g_object_unref(loader);
  }
  return icons;
}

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

WebKitWebContext* create_web_context(const std::filesystem::path& data_dir,
                                     const std::filesystem::path& cache_dir) {
  // A persistent data manager with explicit folders: IndexedDB and local storage of the
  // pages survive restarts and never mix with another program's.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Every page comes from the compiled-in assets: no back/forward or resource caches
  // worth their memory.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The pages are Brazilian whatever the system's language: the engine's own texts, number
  // and date forms and navigator.language follow this, not the process's locale.
  const std::string language(config::kPageLanguage);
  const gchar* const languages[] = {language.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(context, languages);

  const std::string scheme(config::kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure, so the pages get secure-context APIs (Clipboard, crypto). Registering the
  // scheme as "local" would instead stop style sheets, modules and fonts from loading.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

}  // namespace

Shell::Shell(GtkApplication* application, WebKitWebContext* context, AccessLock& lock, const ShellOptions& options)
    : application_(application),
      context_(context),
      lock_(lock),
      bridge_token_(new_bridge_token()),
      router_(lock, *this, bridge_token_),
      options_(options) {}

Shell::~Shell() {
  for (auto& [label, window] : windows_) {
    if (window->show_deadline) g_source_remove(window->show_deadline);
    if (window->stage) gtk_widget_destroy(window->stage);
    if (window->window) {
      g_signal_handlers_disconnect_by_data(window->window, window.get());
      gtk_widget_destroy(GTK_WIDGET(window->window));
    }
  }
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

    w.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (application_) gtk_window_set_application(w.window, application_);
    gtk_window_set_title(w.window, std::string(cfg.title).c_str());
    gtk_window_set_default_size(w.window, cfg.width, cfg.height);
    gtk_window_set_resizable(w.window, cfg.resizable);
    gtk_window_set_decorated(w.window, cfg.decorated);
    gtk_window_set_keep_above(w.window, cfg.always_on_top);
    gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
    if (cfg.min_width > 0 || cfg.min_height > 0) {
      GdkGeometry hints{};
      hints.min_width = cfg.min_width;
      hints.min_height = cfg.min_height;
      gtk_window_set_geometry_hints(w.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    g_signal_connect(w.window, "delete-event", G_CALLBACK(on_delete), &w);
    g_signal_connect(w.window, "destroy", G_CALLBACK(on_destroy), &w);

    // Later views share the first one's web process: a faster start and less memory.
    w.view = create_view(w, first_view);
    if (!first_view) first_view = w.view;
    if (shown_at_start(lock_, cfg.label)) {
      w.stage = gtk_offscreen_window_new();
      gtk_window_set_default_size(GTK_WINDOW(w.stage), cfg.width, std::max(cfg.height, cfg.min_height));
      gtk_container_add(GTK_CONTAINER(w.stage), GTK_WIDGET(w.view));
      gtk_widget_show(GTK_WIDGET(w.view));
      // The stage itself comes up once the page has loaded: until then nothing is drawn,
      // and the start's work goes to loading the page.
      g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), &w);
    } else {
      gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
      gtk_widget_show(GTK_WIDGET(w.view));
    }
    webkit_web_view_load_uri(w.view, w.address.c_str());
  }
  // Decoded once the pages are on their way: their web process starts meanwhile.
  GList* icons = window_icons();
  for (const config::WindowConfig& cfg : config::kWindows) {
    Window* w = find(cfg.label);
    if (!w) continue;
    if (icons) gtk_window_set_icon_list(w->window, icons);
    if (cfg.visible) gtk_widget_show(GTK_WIDGET(w->window));
  }
  g_list_free_full(icons, g_object_unref);
}

WebKitWebView* Shell::create_view(Window& w, WebKitWebView* related) {
  // One content manager per view: its message signal does not say which view sent it.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const std::string& source : {bridge_script(bridge_token_), painted_script(), options_.extra_user_script}) {
    if (source.empty()) continue;
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandlerName, nullptr);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
                   G_CALLBACK(on_script_message), &w);
  webkit_user_content_manager_register_script_message_handler(content, kPaintedHandlerName);
  g_signal_connect(content, (std::string("script-message-received::") + kPaintedHandlerName).c_str(),
                   G_CALLBACK(on_painted), &w);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  auto* view = static_cast<GObject*>(related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                         content, "settings", settings, nullptr)
                          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                         content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &w);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &w);
  refuse_drops(WEBKIT_WEB_VIEW(view));
  return WEBKIT_WEB_VIEW(view);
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
  return w ? w->window : nullptr;
}

bool Shell::exists(std::string_view label) { return find(label) != nullptr; }

bool Shell::is_visible(std::string_view label) {
  Window* w = find(label);
  if (!w) throw std::runtime_error("Janela inexistente: " + std::string(label));
  return w->show_waiting || gtk_widget_get_visible(GTK_WIDGET(w->window));
}

void Shell::show(std::string_view label) {
  Window* w = find(label);
  if (!w) throw std::runtime_error("Janela inexistente: " + std::string(label));
  if (!w->stage || w->painted) return map_now(*w);
  // Until its page has drawn itself the window would show nothing but its background. A page
  // that never gets there still gets its window after the time limit.
  if (w->show_waiting) return;
  w->show_waiting = true;
  w->show_deadline = g_timeout_add(kPageDrawWaitMs, [](gpointer data) -> gboolean {
    auto* waiting = static_cast<Window*>(data);
    waiting->show_deadline = 0;
    map_now(*waiting);
    return G_SOURCE_REMOVE;
  }, w);
}

void Shell::map_now(Window& w) {
  w.show_waiting = false;
  if (w.show_deadline) g_source_remove(w.show_deadline);
  w.show_deadline = 0;
  if (w.stage) {
    // The view keeps what it has drawn when it moves into its window.
    GtkWidget* view = GTK_WIDGET(g_object_ref(w.view));
    gtk_container_remove(GTK_CONTAINER(w.stage), view);
    gtk_container_add(GTK_CONTAINER(w.window), view);
    g_object_unref(view);
    gtk_widget_destroy(w.stage);
    w.stage = nullptr;
  }
  gtk_widget_show(GTK_WIDGET(w.window));
  gtk_window_present(w.window);
}

void Shell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* w = static_cast<Window*>(data);
  // Finished also follows a failed load, which is then what the window shows.
  if (event == WEBKIT_LOAD_FINISHED && w->stage) gtk_widget_show(w->stage);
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
        if (Window* w = request->shell->find(request->label)) gtk_window_close(w->window);
        return G_SOURCE_REMOVE;
      },
      new Request{this, std::string(label)}, [](gpointer data) { delete static_cast<Request*>(data); });
}

void Shell::exit(int code) {
  exit_code_ = code;
  if (quitting_) return;
  quitting_ = true;
  g_idle_add([](gpointer application) -> gboolean {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_REMOVE;
  }, application_);
}

void Shell::bring_to_front() {
  // The main window once it is shown; before that the gate, so a second launch never
  // gets past the PIN.
  Window* main = find(config::kMainLabel);
  // A main window still waiting for its page comes up by itself in a moment.
  if (main && main->show_waiting) return;
  Window* target = main && gtk_widget_get_visible(GTK_WIDGET(main->window)) ? main : find(config::kGateLabel);
  if (!target) return;
  guint32 timestamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  // A real timestamp: window managers may refuse to raise a window for a request
  // that carries none.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(target->window));
  if (surface && GDK_IS_X11_WINDOW(surface)) timestamp = gdk_x11_get_server_time(surface);
#endif
  gtk_window_present_with_time(target->window, timestamp);
}

namespace {

using PathChosen = std::function<void(std::optional<std::filesystem::path>)>;

// Shows a modal file chooser over `parent` with one filter of extensions; `done` gets the chosen
// path, or nothing when the user cancels. `chooser` is the dialog to set up before it shows.
void show_file_chooser(GtkWindow* parent, GtkFileChooserAction action, const std::string& filter_name,
                       const std::vector<std::string>& extensions, PathChosen done,
                       const std::function<void(GtkFileChooser*)>& set_up) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  set_up(chooser);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, filter_name.c_str());
  for (const std::string& extension : extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference

  auto* pending = new PathChosen(std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, int response, gpointer data) {
                     std::unique_ptr<PathChosen> finish(static_cast<PathChosen*>(data));
                     std::optional<std::filesystem::path> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
                         path = std::filesystem::path(name);
                         g_free(name);
                       }
                     }
                     g_object_unref(native);
                     (*finish)(path);
                   }),
                   pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void Shell::choose_save_path(const SaveDialogRequest& request, SaveDialogDone done) {
  Window* main = find(config::kMainLabel);
  show_file_chooser(main ? main->window : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, request.filter_name,
                    request.filter_extensions, std::move(done), [&](GtkFileChooser* chooser) {
                      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
                      gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
                    });
}

void Shell::choose_open_path(const OpenDialogRequest& request, OpenDialogDone done) {
  Window* main = find(config::kMainLabel);
  show_file_chooser(main ? main->window : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, request.filter_name,
                    request.filter_extensions, std::move(done),
                    [](GtkFileChooser* chooser) { gtk_file_chooser_set_local_only(chooser, TRUE); });
}

gboolean Shell::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  if (w->label == config::kGateLabel && gate_close_ends_application(*w->shell)) w->shell->exit(0);
  return FALSE;  // the window closes in every case
}

void Shell::on_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<Window*>(data);
  Shell* shell = w->shell;
  if (w->show_deadline) g_source_remove(w->show_deadline);
  w->show_deadline = 0;
  w->show_waiting = false;
  w->window = nullptr;
  w->view = nullptr;
  for (const auto& [label, other] : shell->windows_)
    if (other->window) return;
  shell->exit(shell->exit_code_);  // the last window has closed
}

gboolean Shell::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
  auto* w = static_cast<Window*>(data);
  // Only our own pages may command the host: a view that navigated elsewhere may not.
  const char* uri = w->view ? webkit_web_view_get_uri(w->view) : nullptr;
  if (!uri || origin_of(uri) != config::kPageOrigin) {
    webkit_script_message_reply_return_error_message(reply, "Origem não autorizada.");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "Mensagem inválida para o host.");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  const std::string message = text ? text : "";
  g_free(text);

  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  w->shell->router_.dispatch_message(w->label, message, [reply, js](const CommandResult& result) {
    if (result.ok) {
      JSCValue* answer = jsc_value_new_string(js, result.value.dump().c_str());
      webkit_script_message_reply_return_value(reply, answer);
      g_object_unref(answer);
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

gboolean Shell::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* w = static_cast<Window*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* page = webkit_web_view_get_uri(view);
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;

  // Off-site links keep their rule: the system's default handler opens them.
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    LinkClick click{page ? page : "",
                    target ? target : "",
                    new_window,
                    webkit_navigation_action_get_mouse_button(action),
                    (modifiers & GDK_CONTROL_MASK) != 0,
                    (modifiers & GDK_SHIFT_MASK) != 0,
                    (modifiers & GDK_MOD1_MASK) != 0,
                    (modifiers & (GDK_META_MASK | GDK_SUPER_MASK)) != 0};
    if (opens_externally(click)) {
      webkit_policy_decision_ignore(decision);
      GError* error = nullptr;
      if (!gtk_show_uri_on_window(w->window, target, GDK_CURRENT_TIME, &error)) {
        g_warning("Não foi possível abrir %s: %s", target, error->message);
        g_error_free(error);
      }
      return TRUE;
    }
  }
  // Otherwise a view stays on its own page: no new windows, and no navigation (a dropped or
  // typed address, a script, history) to any other page.
  if (new_window || !target || !navigation_allowed(w->address, target)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

gboolean Shell::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return keep_editing_items(menu) ? TRUE : FALSE;  // TRUE: no menu at all
}

GtkWidget* Shell::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  // No new views are ever made. Link clicks were already judged by the link rule in
  // decide-policy; what remains is window.open(), whose off-site addresses go to the
  // system's handler.
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return nullptr;
  const char* page = webkit_web_view_get_uri(view);
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  LinkClick click{page ? page : "", target ? target : "", true, 1};
  if (target && opens_externally(click)) {
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(static_cast<Window*>(data)->window, target, GDK_CURRENT_TIME, &error)) {
      g_warning("Não foi possível abrir %s: %s", target, error->message);
      g_error_free(error);
    }
  }
  return nullptr;
}

namespace {

// Turns a second launch into a request to the first: with a session bus GtkApplication
// finds the running instance by its identifier. Returns nullopt when this process is
// that first instance (or no bus exists), else the exit code of the forwarding launch.
std::optional<int> forward_to_running_instance(GtkApplication*& application, const char* program) {
  const std::string identifier(config::kIdentifier);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
    // The bus is there but refused us: go on alone; the data lock still guards the data.
    std::fprintf(stderr, "veyra: sem registro no barramento da sessão (%s).\n", error->message);
    g_error_free(error);
    g_object_unref(application);
    application = gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
    g_application_register(G_APPLICATION(application), nullptr, nullptr);
    return std::nullopt;
  }
  if (!g_application_get_is_remote(G_APPLICATION(application))) return std::nullopt;
  // Running it here only sends "activate" to the first instance, which raises its window.
  char* arguments[] = {const_cast<char*>(program), nullptr};
  return g_application_run(G_APPLICATION(application), 1, arguments);
}

}  // namespace

int run(int argc, char** argv, const ShellOptions& options) {
  const std::string program = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "veyra";
  const CommandLine line = parse_command_line(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  switch (line.action) {
    case CommandLine::Action::ShowVersion:
      std::printf("%s\n", version_text().c_str());
      return 0;
    case CommandLine::Action::ShowHelp:
      std::fputs(help_text(program).c_str(), stdout);
      return 0;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), line.error.c_str(), refusal_hint(program).c_str());
      return kUsageExitCode;
    case CommandLine::Action::Run:
      break;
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

  GtkApplication* application = gtk_application_new(std::string(config::kIdentifier).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  if (auto forwarded = forward_to_running_instance(application, program.c_str())) {
    g_object_unref(application);
    return *forwarded;
  }
  // Without a session bus every launch is "first": the lock on the data folder is what
  // keeps two processes from holding the user's data at once.
  InstanceLock data_lock = InstanceLock::acquire(*data_dir);
  if (!data_lock.held()) {
    std::fprintf(stderr, "veyra: %s\n", instance_lock_refusal(data_lock).c_str());
    g_object_unref(application);
    return 1;
  }

  WebKitWebContext* context = create_web_context(*data_dir, *cache_dir);
  const auto settings_file = *config_dir / kSecuritySettingsFileName;
  AccessLock lock(settings_file, load_security_config(settings_file),
                  PinThrottle(*config_dir / kPinAttemptsFileName));
  int code = 0;
  {
    Shell shell(application, context, lock, options);
    shell.create_windows();
    try {
      run_startup_decision(lock, shell);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "veyra: falha ao iniciar: %s\n", error.what());
      g_object_unref(context);
      g_object_unref(application);
      return 1;  // the shell's destructor closes every window
    }
    // Every later launch arrives here as "activate" (the first one too, harmlessly).
    g_signal_connect_swapped(application, "activate", G_CALLBACK(+[](Shell* s) { s->bring_to_front(); }), &shell);
    if (options.on_started) options.on_started(shell);
    // Held: the shell decides when the application ends (its window rules), not GTK's
    // count of windows.
    g_application_hold(G_APPLICATION(application));
    char* arguments[] = {argv[0], nullptr};
    g_application_run(G_APPLICATION(application), 1, arguments);
    g_signal_handlers_disconnect_by_data(application, &shell);
    code = shell.exit_code();
  }
  g_object_unref(context);
  g_object_unref(application);
  return code;
}

}  // namespace veyra::gtk_shell
