// Debian's Chromium driven by playwright-core. Each launch gets its own temporary profile,
// so one launch per test file keeps the files apart; each test opens its own context.
import assert from 'node:assert/strict';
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

// Watches a page for what it reports as broken (uncaught exceptions, console errors, failed
// or missing resources) and records its console. `problems` fills as it happens with what no
// test expected; a test that provokes an error names it with expect(pattern), which takes
// it (and any later one it matches) out of `problems`. consoleMessages() resolves with every
// console call so far as { type, text, values }, where values are the call's arguments as
// JSON values (so a test can check what an object held).
//
// Given the test `t`, the watcher checks at the test's end that no unexpected problem came
// and that each expected one did, after it stops watching (a page shared by the tests of a
// file goes on to the next test). Call it after registering the context's close with t.after
// (the hooks run in that order, and a failed one stops those after it).
export function watchPage(page, t) {
  const problems = [];
  const expected = [];
  const messages = [];
  const report = (problem) => {
    const match = expected.find(({ pattern }) => pattern.test(problem));
    if (match) match.seen.push(problem);
    else problems.push(problem);
  };
  const listeners = {
    pageerror: (error) => report(`page error: ${error.message}`),
    requestfailed: (request) => {
      // A font is fetched when text first needs it (the italic face, say); a reload or the test's
      // end may cut that fetch. A font that is missing is answered 404, reported below.
      if (request.resourceType() === 'font' && request.failure()?.errorText === 'net::ERR_ABORTED') return;
      report(`request failed: ${request.url()}`);
    },
    response: (response) => {
      if (response.status() >= 400) report(`HTTP ${response.status()}: ${response.url()}`);
    },
    console: (message) => {
      if (message.type() === 'error') {
        const source = message.location()?.url;
        report(`console error: ${message.text()}${source ? ` (${source})` : ''}`);
      }
      messages.push(
        Promise.all(message.args().map((arg) => arg.jsonValue().catch(() => null))).then((values) => ({
          type: message.type(),
          text: message.text(),
          values,
        })),
      );
    },
  };
  for (const [event, listener] of Object.entries(listeners)) page.on(event, listener);
  const watcher = {
    problems,
    consoleMessages: () => Promise.all(messages),
    // `required: false` names a problem that may or may not come (a known fault being tracked).
    expect(pattern, { required = true } = {}) {
      const entry = { pattern, required, seen: [] };
      expected.push(entry);
      for (let i = problems.length - 1; i >= 0; i -= 1) {
        if (pattern.test(problems[i])) entry.seen.unshift(...problems.splice(i, 1));
      }
    },
    // Stops watching; the checks then look at what came until now.
    stop() {
      for (const [event, listener] of Object.entries(listeners)) page.off(event, listener);
    },
    check() {
      assert.deepEqual(problems, [], 'the page reported problems no test expected');
      for (const { pattern, required, seen } of expected) {
        if (required) assert.ok(seen.length > 0, `the expected problem ${pattern} never came`);
      }
    },
  };
  t?.after(() => {
    watcher.stop();
    watcher.check();
  });
  return watcher;
}
