// The bridge from a page to the host: a command sent by window.hostBridge arrives here,
// goes to the command router, and its result goes back to the page's promise.
//
// Nothing of the JavaScript engine is kept past the script message. The message's value
// lives in a script context that WebKit shares and lets go of by itself once it has been
// idle for a while (10 s); a reference kept across the main loop (a reply waiting for a file
// dialog) could then be the last one, and letting it go later destroyed the engine's VM from
// wherever the reply happened to be dropped, which crashed the host. So a reply keeps only
// the WebKitScriptMessageReply and its answer as JSON text, and builds the answer's value at
// the moment it is sent: in the message's own context while the message is still being
// handled, or else in a context made for that one reply and dropped right after it.
#include <memory>
#include <string>

#include "app_config.h"
#include "link_policy.h"
#include "owned.h"
#include "shell.h"

namespace veyra::gtk_shell {
namespace {

using ScriptReply =
    Counted<WebKitScriptMessageReply, webkit_script_message_reply_ref, webkit_script_message_reply_unref>;

// The message's own script context, borrowed for as long as its handler runs; null after.
struct MessageScope {
  JSCContext* context = nullptr;
};

void return_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  const auto answer = Ref<JSCValue>::adopt(jsc_value_new_string(context, text.c_str()));
  webkit_script_message_reply_return_value(reply, answer.get());
}

void send_reply(WebKitScriptMessageReply* reply, const MessageScope& scope, const CommandResult& result) {
  if (!result.ok) return webkit_script_message_reply_return_error_message(reply, result.error.c_str());
  // A text that is not UTF-8 cannot reach the page as it is; it never ends the host either.
  const std::string text = result.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (scope.context) return return_text(reply, scope.context, text);
  // A later answer: a context of its own, gone as soon as the value has been sent (a few
  // milliseconds, measured in bench/README.md), and only after a file dialog has closed.
  const auto own = Ref<JSCContext>::adopt(jsc_context_new());
  return_text(reply, own.get(), text);
}

}  // namespace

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
  const OwnedString text(jsc_value_to_string(value));
  const std::string message = text ? text.get() : "";

  // The reply may come later (after a file dialog): then only `pending` and the scope, which
  // no longer names the message's context, are still held.
  const auto scope = std::make_shared<MessageScope>(MessageScope{jsc_value_get_context(value)});
  auto pending = ScriptReply::share(reply);
  w->shell->router_.dispatch_message(
      w->label, message, [pending, scope](const CommandResult& result) { send_reply(pending.get(), *scope, result); });
  scope->context = nullptr;
  return TRUE;
}

}  // namespace veyra::gtk_shell
