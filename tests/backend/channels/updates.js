// The application's update feed and its packages, signed under the test key of
// fixtures/updates (made by fixtures/updates/make-fixtures.mjs), and a file to download.
//
//   GET /latest/latest.json            the feed: {version, notes, pub_date, platforms}
//   GET /updates/<mode>/<fixture>      a package: mode "file" (with Content-Length), "chunked"
//                                      (no Content-Length), "cut" (announces the whole length,
//                                      sends half, closes)
//   GET /downloads/<name>              the download fixture, as an attachment
//
// Controls:
//   updates.set {version?, package?, signature?, mode?, available?} -> the feed's settings:
//       package "good" (default), "tampered", "otherKey"; mode as above; available false
//       answers the running version (no update)
//   updates.requests -> {requests: [path, ...]}
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'fixtures', 'updates');
export const TEST_PUBKEY = fs.readFileSync(path.join(FIXTURES, 'test-key.pub.b64'), 'utf8');
const CURRENT = '0.9.63';
const PACKAGES = {
  good: ['quellmoth-update.tar.gz', 'quellmoth-update.tar.gz.minisig'],
  tampered: ['quellmoth-tampered.tar.gz', 'quellmoth-update.tar.gz.minisig'],
  otherKey: ['quellmoth-update.tar.gz', 'quellmoth-update.other.tar.gz.minisig'],
};
const MODES = new Set(['file', 'chunked', 'cut']);
const DOWNLOAD = { name: 'quarterly-report.csv', body: 'quarter,revenue\nQ1,1200\nQ2,1350\nQ3,1425\n' };

const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));

export function attach(ctx) {
  const st = (ctx.state.updates ??= {
    settings: { version: '0.9.64', package: 'good', mode: 'file', available: true },
    requests: [],
    summary() {
      return { ...this.settings, requests: this.requests.length };
    },
  });

  ctx.control('updates.set', (body) => {
    const next = { ...st.settings, ...body };
    if (!PACKAGES[next.package]) throw new Error(`unknown package ${next.package}`);
    if (!MODES.has(next.mode)) throw new Error(`unknown mode ${next.mode}`);
    st.settings = next;
    return st.settings;
  });
  ctx.control('updates.requests', () => ({ requests: st.requests }));

  ctx.route((req, res, url) => {
    const base = `http://${req.headers.host}`;
    if (url.pathname === '/latest/latest.json') {
      st.requests.push(url.pathname);
      const { version, package: kind, mode, available } = st.settings;
      const [pkg, sig] = PACKAGES[kind];
      const entry = { url: `${base}/updates/${mode}/${pkg}`, signature: fixture(sig).toString('base64') };
      ctx.sendJson(res, 200, {
        version: available ? version : CURRENT,
        notes: 'Fixes and improvements',
        pub_date: '2026-12-16T00:00:00Z',
        platforms: { 'linux-x86_64': entry, 'linux-aarch64': entry },
      });
      return true;
    }
    const m = /^\/updates\/(file|chunked|cut)\/([\w.-]+)$/.exec(url.pathname);
    if (m) {
      st.requests.push(url.pathname);
      const file = path.join(FIXTURES, m[2]);
      if (!fs.existsSync(file)) return false;
      const body = fs.readFileSync(file);
      if (m[1] === 'chunked') {
        res.writeHead(200, { 'content-type': 'application/gzip' });
        // Several writes, so the body travels in several chunks.
        for (let i = 0; i < body.length; i += 64) res.write(body.subarray(i, i + 64));
        res.end();
      } else if (m[1] === 'cut') {
        res.writeHead(200, { 'content-type': 'application/gzip', 'content-length': body.length });
        res.write(body.subarray(0, body.length >> 1), () => res.socket?.destroy());
      } else {
        res.writeHead(200, { 'content-type': 'application/gzip', 'content-length': body.length });
        res.end(body);
      }
      return true;
    }
    if (url.pathname === `/downloads/${DOWNLOAD.name}`) {
      res.writeHead(200, {
        'content-type': 'application/octet-stream',
        'content-disposition': `attachment; filename="${DOWNLOAD.name}"`,
        'content-length': Buffer.byteLength(DOWNLOAD.body),
      });
      res.end(DOWNLOAD.body);
      return true;
    }
    return false;
  });
}
