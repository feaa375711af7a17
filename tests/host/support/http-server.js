// A tiny HTTP server on 127.0.0.1 that answers every request with one JSON body and
// CORS headers, recording what it was asked: another origin for the pages to fetch from.
import { createServer } from 'node:http';

export async function startJsonServer(body) {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push({ method: request.method, url: request.url, origin: request.headers.origin ?? null });
    response.writeHead(200, {
      'Content-Type': 'application/json',
      'Access-Control-Allow-Origin': '*',
    });
    response.end(JSON.stringify(body));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
