// Fixture pages for the in-page CDP engine, served from loopback, and a client that reaches the
// engine the way the panes client does: the same expression and prelude texts, evaluated as the
// host's own scripts (Playwright's evaluate stands in for the native `browser_eval`).
import http from 'node:http';

const FIXTURE_JS = `
window.log = [];
const note = (e) => window.log.push(e.type + ':' + (e.target.id || e.target.tagName) + (e.inputType ? ':' + e.inputType + ':' + e.data : ''));
for (const t of ['mousedown', 'mouseup', 'click', 'input', 'change', 'keydown', 'keyup', 'submit']) document.addEventListener(t, note, true);
window.submits = 0;
document.addEventListener('submit', (e) => { e.preventDefault(); window.submits++; });
window.preventEnter = false;
document.getElementById('ei')?.addEventListener('keydown', (e) => { window.lastKeyCode = e.keyCode; if (e.key === 'Enter' && window.preventEnter) e.preventDefault(); });
// The value tracking of React: an own property of the element that remembers the last value set
// through it; a change shows only when the element's value differs from the remembered one.
const tracked = document.getElementById('tracked');
if (tracked) {
  const proto = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
  let remembered = tracked.value;
  Object.defineProperty(tracked, 'value', { configurable: true, get() { return proto.get.call(this); }, set(v) { remembered = String(v); proto.set.call(this, v); } });
  tracked.addEventListener('input', () => { window.trackedSawChange = tracked.value !== remembered; remembered = tracked.value; });
}
window.ready = true;
`;

const LONG = 'x'.repeat(250);
const BODY = `
<h2 id="h2">Heading two</h2>
<h1 id="lvl" aria-level="3">Levelled</h1>
<button id="hidden-btn" aria-hidden="true">Secret</button>
<section id="sec-plain"><p id="para">Some text</p></section>
<section id="sec-label" aria-label="Settings"></section>
<form id="form-title" title="Search form"></form>
<a id="long" href="#">${LONG}</a>
<a id="anchor">no href</a>
<label for="email">E-mail</label><input id="email" type="email" placeholder="you@example.com" required>
<input id="cb" type="checkbox" checked><label for="cb">Agree</label>
<input id="range" type="range" min="0" max="10" value="3">
<input id="num" type="number" aria-valuemin="1" aria-valuemax="9">
<input id="odd" type="color">
<select id="single"><option>a</option></select>
<select id="multi" multiple><option>a</option></select>
<select id="rows" size="3"><option>a</option></select>
<table id="tbl"><caption>Prices</caption><tr id="tr"><th id="thc">Item</th><th id="thr" scope="row">Row</th><td id="td">1</td></tr></table>
<img id="img" alt=" Logo " src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
<div id="custom" role="tab button" aria-selected="true" aria-expanded="false" aria-posinset="2" aria-setsize="5">Tab one</div>
<div id="ce" contenteditable="true"></div>
<nav id="nav"></nav>
<fieldset id="fs"><legend>Shipping</legend></fieldset>
<figure id="fig"><figcaption>A chart</figcaption></figure>
<button id="desc" aria-describedby="d1 d2" disabled>Save</button><span id="d1">Saves</span> <span id="d2">the file</span>
<div id="dlg" role="dialog" aria-labelledby="t1 t2"><span id="t1">Edit</span><span id="t2">profile</span></div>
<div id="none" style="display:none"><button>inside</button></div>
<div id="invisible" style="visibility:hidden">gone</div>
<p id="hiddenprop" hidden>hidden</p>
<div id="sw" role="switch" aria-checked="mixed">Wi-Fi</div>
<button id="press" aria-pressed="true">Bold</button>
<progress id="prog" max="50" value="5"></progress>
<details id="det"><summary id="sum">More</summary>inside</details>
<textarea id="ta" placeholder="Notes" readonly></textarea>
<div id="slider" role="slider" aria-valuenow="4" aria-valuetext="four"></div>
<script>ignored()</script><template><b>t</b></template>

<input id="cb2" type="checkbox">
<form id="f"><button id="go" type="submit">Send</button></form>
<a id="jump" href="#jumped">Jump</a>
<form id="ef"><input id="ei" value="q"></form>
<input id="it" value="hello world"><textarea id="ta2">ab</textarea><input id="tracked"><input id="em" type="email" value="a@b">
<div id="ce2" contenteditable="true">x</div>
<script src="/fixture.js"></script>`;

const page = (title, body) => `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head><body>${body}</body></html>`;

// A page that forbids inline scripts and evaluation; only its own script file runs.
export const STRICT_CSP = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'";
// Trusted types: evaluation is allowed only for script text that a named policy made.
export const TRUSTED_TYPES_CSP = "default-src 'self'; script-src 'self' 'unsafe-eval'; require-trusted-types-for 'script'; trusted-types quellmoth-cdp";

const ROUTES = {
  '/plain': { body: page('Fixture page', BODY) },
  '/csp': { body: page('Strict page', BODY), csp: STRICT_CSP },
  '/tt': { body: page('Trusted types page', BODY), csp: TRUSTED_TYPES_CSP },
  '/fixture.js': { body: FIXTURE_JS, type: 'text/javascript' },
};

export function servePages() {
  const server = http.createServer((req, res) => {
    const route = ROUTES[new URL(req.url, 'http://x').pathname];
    if (!route) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'content-type': route.type ?? 'text/html; charset=utf-8', 'cache-control': 'no-store' };
    if (route.csp) headers['content-security-policy'] = route.csp;
    res.writeHead(200, headers).end(route.body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ origin: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) })));
}

// The native `browser_eval`: the prelude runs first as a script of its own (its outcome
// ignored), then the expression, awaited, answers {ok, v} or {ok: false, e}.
export async function browserEval(page, expr, prelude) {
  if (prelude) await page.evaluate(`${prelude};0`).catch(() => undefined);
  const wrapped = `(async () => { try { const v = await (${expr}); return JSON.stringify({ ok: true, v: v === undefined ? null : v }); } catch (e) { return JSON.stringify({ ok: false, e: String(e && e.message || e) }); } })()`;
  return page.evaluate(wrapped);
}

export function engineClient(page, engineSource) {
  let evaluations = 0;
  const run = async (expr, prelude) => {
    evaluations++;
    const answer = JSON.parse(await browserEval(page, expr, prelude));
    if (answer.ok !== true) throw new Error(answer.e || 'page error');
    return answer.v;
  };
  return {
    evaluations: () => evaluations,
    async rpc(method, params = {}) {
      const args = `${JSON.stringify(method)},${JSON.stringify(params)}`;
      const text = method === 'Runtime.evaluate' ? params.expression : method === 'Runtime.callFunctionOn' ? `(${params.functionDeclaration})` : undefined;
      const prelude =
        typeof text === 'string'
          ? `(window.__qlmPrecompiled||(window.__qlmPrecompiled=new Map)).set(${JSON.stringify(text)},function(){return (${text}\n)})`
          : undefined;
      let v = await run(`window.__quellmothCdp?window.__quellmothCdp(${args}):{__qlmNoEngine:1}`, prelude);
      if (v && v.__qlmNoEngine) v = await run(`((${engineSource})(),window.__quellmothCdp(${args}))`, prelude);
      if (v === null || v === undefined) throw new Error(`${method} produced no result in the page — retry`);
      return v;
    },
  };
}
