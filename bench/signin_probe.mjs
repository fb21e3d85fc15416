// The stand-in backend for bench/startup.sh, printing "session-answered <epoch microseconds>"
// each time it has answered the session request the sign-in screen waits for: the screen
// renders on that answer. Prints "port <n>" first; ends on SIGTERM or after ten minutes.
import diagnostics from 'node:diagnostics_channel';
import { startBackend } from '../tests/backend/server.js';

diagnostics.subscribe('http.server.response.finish', ({ request }) => {
  if (request.method !== 'GET' || !request.url.startsWith('/api/auth/get-session')) return;
  const us = Math.round((performance.timeOrigin + performance.now()) * 1000);
  process.stdout.write(`session-answered ${us}\n`);
});

const backend = await startBackend({ lifetime: 600 });
process.stdout.write(`port ${backend.port}\n`);
process.on('SIGTERM', () => backend.close().then(() => process.exit(0)));
