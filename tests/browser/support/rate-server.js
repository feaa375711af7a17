// A stand-in for the public CDI rate service on 127.0.0.1: answers every request with the
// answer chosen last, with `Access-Control-Allow-Origin: *` as the public service sends.
// An answer is { status, body, contentType } or { hang: true } (accepts and never answers).
import { createServer } from 'node:http';

export const RATE_ANSWERS = Object.freeze({
  live: { status: 200, body: JSON.stringify({ nome: 'CDI', valor: 14.9 }) },
});

export async function startRateServer(initialAnswer = RATE_ANSWERS.live) {
  let answer = initialAnswer;
  const requests = [];
  const server = createServer((request, response) => {
    requests.push({ method: request.method, url: request.url });
    const current = answer;
    if (current.hang) return;
    response.writeHead(current.status ?? 200, {
      'Content-Type': current.contentType ?? 'application/json; charset=utf-8',
      'Access-Control-Allow-Origin': '*',
      'Cache-Control': 'no-store',
    });
    response.end(current.body ?? '');
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    answerWith(next) {
      answer = next;
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
