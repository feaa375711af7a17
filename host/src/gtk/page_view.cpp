// The web view inside each window, and what it may do: its scripts, its navigation (a view
// stays on its own page; off-site links go to the system), its context menu and drops.
#include <string>
#include <vector>

#include "app_config.h"
#include "bridge_script.h"
#include "link_policy.h"
#include "owned.h"
#include "page_policy.h"
#include "shell.h"

namespace veyra::gtk_shell {
namespace {

using OwnedUserScript = Unique<WebKitUserScript, webkit_user_script_unref>;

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
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return true;
    default: return false;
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
    const bool keep =
        separator ? !last_kept_is_separator : is_editing_action(webkit_context_menu_item_get_stock_action(item));
    if (keep) last_kept_is_separator = separator;
    else webkit_context_menu_remove(menu, item);
  }
  if (GList* last = g_list_last(webkit_context_menu_get_items(menu));
      last && webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(last->data)))
    webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(last->data));
  return webkit_context_menu_get_n_items(menu) == 0;
}

// Hands an off-site address to the system's default handler.
void open_externally(GtkWindow* parent, const char* target) {
  GError* failure = nullptr;
  if (!gtk_show_uri_on_window(parent, target, GDK_CURRENT_TIME, &failure)) {
    const OwnedError error(failure);
    g_warning("Não foi possível abrir %s: %s", target, error->message);
  }
}

}  // namespace

WebKitWebView* Shell::create_view(Window& w, WebKitWebView* related) {
  // One content manager per view: its message signal does not say which view sent it.
  const auto content = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const std::string& source : {bridge_script(bridge_token_), painted_script(), options_.extra_user_script}) {
    if (source.empty()) continue;
    const OwnedUserScript script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kBridgeHandlerName, nullptr);
  g_signal_connect(content.get(), (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
                   G_CALLBACK(on_script_message), &w);
  webkit_user_content_manager_register_script_message_handler(content.get(), kPaintedHandlerName);
  g_signal_connect(content.get(), (std::string("script-message-received::") + kPaintedHandlerName).c_str(),
                   G_CALLBACK(on_painted), &w);

  const auto settings = Ref<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // Floating: the container it goes into takes it.
  auto* view = static_cast<GObject*>(
      related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content.get(),
                             "settings", settings.get(), nullptr)
              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content.get(),
                             "settings", settings.get(), nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &w);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &w);
  refuse_drops(WEBKIT_WEB_VIEW(view));
  return WEBKIT_WEB_VIEW(view);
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
      open_externally(w->window.get(), target);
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
  if (target && opens_externally(click)) open_externally(static_cast<Window*>(data)->window.get(), target);
  return nullptr;
}

}  // namespace veyra::gtk_shell
