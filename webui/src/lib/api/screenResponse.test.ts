import { describe, expect, it } from 'vitest';
import { screenResponse } from './screenResponse';

const html = (status: number, statusText = '') =>
  new Response('<html></html>', { status, statusText, headers: { 'content-type': 'text/html' } });
const json = (status: number, type = 'application/json') =>
  new Response('{"error":{"message":"x"}}', { status, headers: { 'content-type': type } });

async function envelope(res: Response) {
  return { status: res.status, body: (await res.json()) as { error: { message: string; code: number; data: { code: string; httpStatus: number } } } };
}

describe('RPC response screening', () => {
  it.each<[string, Response, unknown, string, string, number, number]>([
    [
      '413 to a large string body',
      html(413),
      'x'.repeat(60_000_000),
      'Your message is too large to send (sent 57.2 MB, limit 50.0 MB). Attachments are encoded inline — remove some images or use smaller/compressed ones.',
      'PAYLOAD_TOO_LARGE',
      -32600,
      413,
    ],
    [
      '413 to a form-data body',
      json(413),
      new FormData(),
      'Your message is too large to send. Attachments are encoded inline — remove some images or use smaller/compressed ones.',
      'PAYLOAD_TOO_LARGE',
      -32600,
      413,
    ],
    ['429 with HTML', html(429), undefined, 'Too many requests — slow down and try again in a moment.', 'TOO_MANY_REQUESTS', -32029, 429],
    ['HTML 200', html(200), undefined, 'The server returned an invalid response. Please try again.', 'INTERNAL_SERVER_ERROR', -32603, 502],
    [
      'HTML 502 with status text',
      html(502, 'Bad Gateway'),
      undefined,
      'The server returned an invalid response (502 Bad Gateway). Please try again.',
      'INTERNAL_SERVER_ERROR',
      -32603,
      502,
    ],
    ['HTML 503 without status text', html(503), undefined, 'The server returned an invalid response (503). Please try again.', 'INTERNAL_SERVER_ERROR', -32603, 503],
  ])(
    '%s',
    async (_name, res, body, message, dataCode, code, status) => {
      const out = await envelope(screenResponse(res, body));
      expect(out.status).toBe(status);
      expect(out.body.error).toEqual({ message, code, data: { code: dataCode, httpStatus: status } });
    },
    30_000,
  );

  it('counts the bytes of non-ASCII text', async () => {
    const body = 'é'.repeat(600_000) + '🚀'.repeat(300_000); // 1.2 MB + 1.2 MB
    const out = await envelope(screenResponse(html(413), body));
    expect(out.body.error.message).toContain('(sent 2.3 MB, limit 50.0 MB)');
  });

  it.each([
    ['429 with JSON', json(429)],
    ['500 with JSON', json(500)],
    ['a vendor JSON type', json(200, ' application/vnd.api+json; charset=utf-8')],
  ])('passes %s through unchanged', (_name, res) => {
    expect(screenResponse(res, undefined)).toBe(res);
  });
});
