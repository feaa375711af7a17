// The browser tests' static server: the content types the pages depend on (modules stop
// loading without text/javascript) and no way out of the served folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { HOST_MOCK_FILE, contentTypeFor, resolveRequestPath, startStaticServer, withHostMock } from './support/static-server.js';

let root;
let server;
before(async () => {
  root = mkdtempSync(join(tmpdir(), 'veyra-static-'));
  mkdirSync(join(root, 'site', 'js'), { recursive: true });
  writeFileSync(join(root, 'site', 'index.html'), '<!DOCTYPE html>');
  writeFileSync(join(root, 'site', 'js', 'main.js'), 'export const ok = true;');
  writeFileSync(join(root, 'secret.txt'), 'outside the served folder');
  server = await startStaticServer(join(root, 'site'));
});
after(async () => {
  await server?.close();
  rmSync(root, { recursive: true, force: true });
});

test('content types follow the file extension', () => {
  const cases = [
    ['/index.html', 'text/html; charset=utf-8'],
    ['/js/core/main.js', 'text/javascript; charset=utf-8'],
    ['/lib/tool.MJS', 'text/javascript; charset=utf-8'],
    ['/css/all.min.css', 'text/css; charset=utf-8'],
    ['/webfonts/fa-solid-900.woff2', 'font/woff2'],
    ['/data.bin', 'application/octet-stream'],
  ];
  for (const [path, type] of cases) assert.equal(contentTypeFor(path), type, path);
});

test('request paths stay inside the served folder', () => {
  const site = join(root, 'site');
  assert.equal(resolveRequestPath(site, '/js/main.js'), join(site, 'js', 'main.js'));
  assert.equal(resolveRequestPath(site, '/'), join(site, 'index.html'));
  for (const escape of ['/../secret.txt', '/js/../../secret.txt', '/%2e%2e/secret.txt', '/%E0%A4%A']) {
    assert.equal(resolveRequestPath(site, escape), null, escape);
  }
});

test('serves files with their type and answers 404 for anything else', async () => {
  const module = await fetch(`${server.url}/js/main.js`);
  assert.equal(module.status, 200);
  assert.equal(module.headers.get('content-type'), 'text/javascript; charset=utf-8');
  assert.equal(await module.text(), 'export const ok = true;');

  for (const path of ['/missing.js', '/js', '/%2e%2e/secret.txt']) {
    const response = await fetch(`${server.url}${path}`);
    assert.equal(response.status, 404, path);
    await response.arrayBuffer();
  }
});

test('with the host mock, the main page loads the substitute before its own scripts; without it there is none', async (t) => {
  writeFileSync(
    join(root, 'site', 'page.html'),
    '<body><p>x</p>\n  <script defer src="./a.js"></script>\n  <script type="module" src="./b.js"></script></body>',
  );
  writeFileSync(join(root, 'site', 'index.html'), readFileSync(join(root, 'site', 'page.html')));
  t.after(() => writeFileSync(join(root, 'site', 'index.html'), '<!DOCTYPE html>'));
  const withMock = await startStaticServer(join(root, 'site'), { hostMock: true });
  t.after(() => withMock.close());

  for (const path of ['/index.html', '/']) {
    const page = await (await fetch(`${withMock.url}${path}`)).text();
    assert.equal(
      page,
      '<body><p>x</p>\n  <script defer src="./scripts/host-mock.js"></script>\n  <script defer src="./a.js"></script>\n' +
        '  <script type="module" src="./b.js"></script></body>',
      path,
    );
  }
  const other = await (await fetch(`${withMock.url}/page.html`)).text();
  assert.doesNotMatch(other, /host-mock/, 'only the main page gets it');
  const mock = await fetch(`${withMock.url}/scripts/host-mock.js`);
  assert.equal(mock.headers.get('content-type'), 'text/javascript; charset=utf-8');
  assert.equal(await mock.text(), readFileSync(HOST_MOCK_FILE, 'utf8'));

  assert.doesNotMatch(await (await fetch(`${server.url}/index.html`)).text(), /host-mock/);
  const none = await fetch(`${server.url}/scripts/host-mock.js`);
  assert.equal(none.status, 404);
  await none.arrayBuffer();
  assert.throws(() => withHostMock('<p>no script</p>'), /no script/);
});
