// A small static file server for the staged front end: 127.0.0.1 on a free port, the
// content types the pages need (modules must be text/javascript), 404 for anything
// missing so that a broken reference shows up in the tests.
//
// With { hostMock: true } it also puts in the host bridge's substitute, which the shipped
// page does not hold: dev/host-mock.js is served at /scripts/host-mock.js and loaded by the
// main page before its own scripts, in their order (deferred, as they are).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { repoRoot } from './paths.js';

export const HOST_MOCK_FILE = join(repoRoot, 'dev', 'host-mock.js');
const HOST_MOCK_PATH = '/scripts/host-mock.js';
const HOST_MOCK_TAG = '<script defer src="./scripts/host-mock.js"></script>\n  ';
const MAIN_PAGE_PATHS = new Set(['/', '/index.html']);

/** The main page's markup with the substitute's script before its first script. */
export function withHostMock(html) {
  const firstScript = html.indexOf('<script');
  if (firstScript === -1) throw new Error('the main page has no script to put the bridge substitute before');
  return html.slice(0, firstScript) + HOST_MOCK_TAG + html.slice(firstScript);
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
};

export function contentTypeFor(path) {
  return CONTENT_TYPES[extname(path).toLowerCase()] ?? 'application/octet-stream';
}

// Maps a request path to a file inside root, or null when it would leave root.
export function resolveRequestPath(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const base = resolve(root);
  const file = resolve(join(base, decoded.endsWith('/') ? `${decoded}index.html` : decoded));
  return file === base || file.startsWith(base + sep) ? file : null;
}

// Starts serving `root`; resolves with { url, close() } once it listens.
export async function startStaticServer(root, { hostMock = false } = {}) {
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
      return;
    }
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = hostMock && path === HOST_MOCK_PATH ? HOST_MOCK_FILE : resolveRequestPath(root, path);
    try {
      if (!file || !(await stat(file)).isFile()) throw new Error('not a file');
      const read = await readFile(file);
      const body = hostMock && MAIN_PAGE_PATHS.has(path) ? Buffer.from(withHostMock(read.toString('utf8'))) : read;
      response.writeHead(200, {
        'Content-Type': contentTypeFor(file),
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found');
    }
  });
  await new Promise((resolveListen, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolveListen);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolveClose) => {
        server.closeAllConnections();
        server.close(() => resolveClose());
      }),
  };
}
