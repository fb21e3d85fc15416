// Replies that the RPC layer cannot parse (a proxy's HTML error page, a size limit hit before the
// backend) become ordinary RPC error envelopes, so every caller sees `data.code` and
// `data.httpStatus` whatever went wrong on the way.
const JSON_TYPE = /^application\/(?:[\w.-]+\+)?json\b/i;
const MB = 1024 * 1024;

export function envelope(message: string, dataCode: string, code: number, httpStatus: number): Response {
  const body = { error: { message, code, data: { code: dataCode, httpStatus } } };
  return new Response(JSON.stringify(body), {
    status: httpStatus,
    headers: { 'content-type': 'application/json' },
  });
}

// UTF-8 size without encoding: a rejected body may be tens of megabytes.
function byteLength(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) {
      n += 4; // a surrogate pair
      i++;
    } else n += 3;
  }
  return n;
}

export function tooLargeMessage(body: unknown): string {
  const sent =
    typeof body === 'string' && body.length > 0 ? ` (sent ${(byteLength(body) / MB).toFixed(1)} MB, limit 50.0 MB)` : '';
  return `Your message is too large to send${sent}. Attachments are encoded inline — remove some images or use smaller/compressed ones.`;
}

export function screenResponse(res: Response, requestBody: unknown): Response {
  const isJson = JSON_TYPE.test((res.headers.get('content-type') ?? '').trim());
  if (res.status === 413) return envelope(tooLargeMessage(requestBody), 'PAYLOAD_TOO_LARGE', -32600, 413);
  if (res.status === 429 && !isJson) {
    return envelope('Too many requests — slow down and try again in a moment.', 'TOO_MANY_REQUESTS', -32029, 429);
  }
  if (isJson) return res;
  const ok = res.status >= 200 && res.status < 300;
  const detail = ok ? '' : ` (${[String(res.status), res.statusText].filter(Boolean).join(' ')})`;
  return envelope(
    `The server returned an invalid response${detail}. Please try again.`,
    'INTERNAL_SERVER_ERROR',
    -32603,
    ok ? 502 : res.status,
  );
}
