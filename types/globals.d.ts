// Names the pages find in their global scope without importing them, for the type check
// (tsconfig.json). Nothing here is shipped.

interface Window {
  /**
   * The host's command bridge, put into the page before its scripts run (scripts/host-mock.js
   * stands in for it in a plain browser): the JSON result of a command, or a rejection with
   * the host's error text.
   */
  hostBridge?: { invoke(command: string, args?: Record<string, unknown> | null): Promise<any> };
}
