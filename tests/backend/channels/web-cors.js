// CORS for the web UI's endpoints: the web UI is served from another origin (a dev server, the
// desktop application's local origin), sends credentials, and reads "set-auth-token".
export function corsHeaders(req) {
  const origin = req.headers.origin;
  if (!origin) return {};
  return {
    'access-control-allow-origin': origin,
    'access-control-allow-credentials': 'true',
    'access-control-expose-headers': 'set-auth-token',
    vary: 'Origin',
  };
}

export function handlePreflight(req, res) {
  if (req.method !== 'OPTIONS') return false;
  res.writeHead(204, {
    ...corsHeaders(req),
    'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
    'access-control-allow-headers': req.headers['access-control-request-headers'] || '*',
    'access-control-max-age': '600',
  });
  res.end();
  return true;
}
