// The command bridge as pages see it, placed in every page before its own scripts.
#pragma once

namespace veyra::gtk_shell {

// window.hostBridge.invoke(command, args) -> Promise of the command's JSON result; it
// rejects with the error text. Arguments and results cross as JSON text, which is much
// faster than WebKit's object transport for large payloads such as backups.
inline constexpr const char* kBridgeScript = R"JS(
(() => {
  if (window.hostBridge) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veyraHost;
  const textOf = (error) => (typeof error === 'string' ? error : (error && error.message) || String(error));
  const invoke = (command, args) => {
    if (typeof command !== 'string' || command === '') return Promise.reject('Nome de comando inválido.');
    if (!handler) return Promise.reject('Ponte do host indisponível.');
    let message;
    try {
      message = JSON.stringify({ command, args: args === undefined ? null : args });
    } catch (error) {
      return Promise.reject('Argumentos não serializáveis: ' + textOf(error));
    }
    return handler.postMessage(message).then((reply) => JSON.parse(reply), (error) => { throw textOf(error); });
  };
  Object.defineProperty(window, 'hostBridge', { value: Object.freeze({ invoke }), enumerable: true });
})();
)JS";

inline constexpr const char* kBridgeHandlerName = "veyraHost";

}  // namespace veyra::gtk_shell
