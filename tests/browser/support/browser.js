// Debian's Chromium driven by playwright-core. Each launch gets its own temporary profile,
// so one launch per test file keeps the files apart; each test opens its own context.
import { chromium } from 'playwright-core';

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchChromium() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

// Watches a page for what it reports as broken (uncaught exceptions, failed or missing
// resources) and records its console. `problems` fills as it happens; consoleMessages()
// resolves with every console call so far as { type, text, values }, where values are
// the call's arguments as JSON values (so a test can check what an object held).
export function watchPage(page) {
  const problems = [];
  const messages = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  page.on('console', (message) => {
    messages.push(Promise.all(message.args().map((arg) => arg.jsonValue().catch(() => null)))
      .then((values) => ({ type: message.type(), text: message.text(), values })));
  });
  return { problems, consoleMessages: () => Promise.all(messages) };
}
