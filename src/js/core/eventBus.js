// A minimal named-event bus. Callbacks of one event run in subscription order; one that
// throws is logged and does not stop the others.

const listenersByEvent = new Map();

// A callback added twice is called twice; there is no removal.
export function subscribe(eventName, callback) {
  if (!listenersByEvent.has(eventName)) listenersByEvent.set(eventName, []);
  listenersByEvent.get(eventName).push(callback);
}

export function publish(eventName, data) {
  const listeners = listenersByEvent.get(eventName);
  if (!listeners) return;
  // Iterate over a copy so that a callback subscribing during the publish does not run now.
  for (const callback of [...listeners]) {
    try {
      callback(data);
    } catch (error) {
      console.error(`Erro ao executar o callback para o evento "${eventName}":`, error);
    }
  }
}
