// The command bridge as pages see it, placed in each view's top frame before its own scripts.
#pragma once

#include <string>
#include <string_view>

namespace veyra::gtk_shell {

// window.hostBridge.invoke(command, args) -> Promise of the command's JSON result; it
// rejects with the error text. Arguments and results cross as JSON text, which is much
// faster than WebKit's object transport for large payloads such as backups.
//
// Every message carries the run's bridge token, kept in this script's closure where no
// other frame can read it: the host refuses messages without it, so a frame of another
// origin that reaches the message handler directly cannot command the host.
inline std::string bridge_script(std::string_view token) {
  return R"JS(
(() => {
  if (window.hostBridge) return;
  const token = ')JS" +
         std::string(token) + R"JS(';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veyraHost;
  const post = handler ? handler.postMessage.bind(handler) : null;
  const textOf = (error) => (typeof error === 'string' ? error : (error && error.message) || String(error));
  const invoke = (command, args) => {
    if (typeof command !== 'string' || command === '') return Promise.reject('Nome de comando inválido.');
    if (!post) return Promise.reject('Ponte do host indisponível.');
    let message;
    try {
      message = JSON.stringify({ token, command, args: args === undefined ? null : args });
    } catch (error) {
      return Promise.reject('Argumentos não serializáveis: ' + textOf(error));
    }
    return post(message).then((reply) => JSON.parse(reply), (error) => { throw textOf(error); });
  };
  Object.defineProperty(window, 'hostBridge', { value: Object.freeze({ invoke }), enumerable: true });
})();
)JS";
}

inline constexpr const char* kBridgeHandlerName = "veyraHost";

// Tells the host once the page has loaded and drawn two frames, so that a window kept off
// the screen until then appears with the page on it. It carries nothing and can do nothing
// but show a window the host was already asked to show.
inline constexpr const char* kPaintedHandlerName = "veyraPainted";

inline std::string painted_script() {
  return R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veyraPainted;
  if (!handler) return;
  const tell = () => requestAnimationFrame(() => requestAnimationFrame(() => handler.postMessage('')));
  if (document.readyState === 'complete') tell();
  else window.addEventListener('load', tell, { once: true });
})();
)JS";
}

}  // namespace veyra::gtk_shell
