// The bridge from a page to the host: a command sent by window.hostBridge arrives here,
// goes to the command router, and its result goes back to the page's promise.
#include <string>

#include "app_config.h"
#include "link_policy.h"
#include "owned.h"
#include "shell.h"

namespace veyra::gtk_shell {
namespace {

using ScriptReply = Counted<WebKitScriptMessageReply, webkit_script_message_reply_ref, webkit_script_message_reply_unref>;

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

  // The answer may come later (a save dialog): both stay alive until then.
  auto js = Ref<JSCContext>::share(jsc_value_get_context(value));
  auto pending = ScriptReply::share(reply);
  w->shell->router_.dispatch_message(w->label, message, [pending, js](const CommandResult& result) {
    if (result.ok) {
      const auto answer = Ref<JSCValue>::adopt(jsc_value_new_string(js.get(), result.value.dump().c_str()));
      webkit_script_message_reply_return_value(pending.get(), answer.get());
    } else {
      webkit_script_message_reply_return_error_message(pending.get(), result.error.c_str());
    }
  });
  return TRUE;
}

}  // namespace veyra::gtk_shell
