// Off-site links leave the web view for the system's default handler, as a user clicks
// them. A fake handler registered in the run's own XDG folders records what it is given.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createProfile, launchDriver } from './support/app.js';
import { cleanupFor } from './support/cleanup.js';
import { startDisplay } from './support/display.js';
import { delay, waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { clickAt, focusWindow, waitForWindow, x } from './support/x11.js';

let display;
before(async () => {
  display = await startDisplay({ windowManager: false });
});
after(async () => {
  await display?.close();
});

// Makes the profile's default handler for https, http and mailto a script that appends
// each address it is asked to open to `opened.txt`.
function registerFakeHandler(profile) {
  const log = join(profile.root, 'opened.txt');
  const script = join(profile.root, 'fake-browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const schemes = ['https', 'http', 'mailto'].map((s) => `x-scheme-handler/${s}`);
  mkdirSync(join(profile.dataHome, 'applications'), { recursive: true });
  writeFileSync(
    join(profile.dataHome, 'applications', 'fake-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Fake Browser',
      `Exec=${script} %u`,
      `MimeType=${schemes.join(';')};`,
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(profile.configHome, 'mimeapps.list'),
    ['[Default Applications]', ...schemes.map((s) => `${s}=fake-browser.desktop`), ''].join('\n'),
  );
  return () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
}

// Lays one big link over the top of the main page and gives its centre. `onClick` is what a
// page script does on the click (the pages' policy allows no inline handlers): "cancel" it,
// or "open <address>" with window.open.
function placeLink(app, attributes, onClick = null) {
  return app.run(
    'main',
    (attrs, clickAction) => {
      document.getElementById('e2e-link')?.remove();
      const link = document.createElement('a');
      link.id = 'e2e-link';
      link.textContent = 'link';
      for (const [name, value] of Object.entries(attrs)) link.setAttribute(name, value);
      if (clickAction) {
        link.addEventListener('click', (event) => {
          event.preventDefault();
          if (clickAction.startsWith('open ')) window.open(clickAction.slice(5));
        });
      }
      link.style.cssText = 'position:fixed;left:0;top:0;width:300px;height:120px;z-index:99999;background:#fe0;display:block';
      document.body.append(link);
      return { x: 150, y: 60 };
    },
    attributes,
    onClick,
  );
}

test('the link rule sends off-site links to the default handler and keeps the rest', async (t) => {
  const defer = cleanupFor(t);
  const profile = createProfile();
  defer(() => profile.remove());
  const opened = registerFakeHandler(profile);

  const app = await launchDriver({ display, profile });
  defer(() => app.stop());
  await app.waitForPage('main', '/index.html');
  const main = await waitForWindow(display, MAIN_TITLE);
  await focusWindow(display, main);

  const cases = [
    { name: 'target _blank, https elsewhere', attrs: { href: 'https://example.com/a', target: '_blank' }, external: true },
    { name: 'target _blank, mailto', attrs: { href: 'mailto:suporte@example.com', target: '_blank' }, external: true },
    { name: 'Ctrl held, http elsewhere', attrs: { href: 'http://example.org/b' }, keys: 'ctrl', external: true },
    {
      name: 'Alt held, target _blank',
      attrs: { href: 'https://example.com/alt', target: '_blank' },
      keys: 'alt',
      external: false,
    },
    { name: 'target _blank, same origin', attrs: { href: 'veyra://app/index.html#same', target: '_blank' }, external: false },
    {
      name: 'window.open of an off-site address',
      attrs: { href: '#' },
      onClick: 'open https://example.com/popup',
      external: true,
      opens: 'https://example.com/popup',
    },
    {
      name: 'a click cancelled by the page',
      attrs: { href: 'https://example.com/cancelled', target: '_blank' },
      onClick: 'cancel',
      external: false,
    },
  ];
  for (const item of cases) {
    const before = opened().length;
    const point = await placeLink(app, item.attrs, item.onClick);
    if (item.keys) await x(display, 'xdotool', ['keydown', item.keys]);
    await clickAt(display, main, point.x, point.y);
    if (item.keys) await x(display, 'xdotool', ['keyup', item.keys]);
    if (item.external) {
      await waitFor(`${item.name}: the handler to be called`, () => opened().length > before || undefined);
      assert.equal(opened().at(-1), item.opens ?? item.attrs.href, item.name);
    } else {
      await delay(1500); // a handler would have been started by now
      assert.equal(opened().length, before, `${item.name}: nothing may be opened`);
    }
    // The main page itself never navigates away for an external link.
    assert.equal(await app.run('main', () => location.pathname), '/index.html', item.name);
  }
});
