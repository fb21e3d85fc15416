// Fixture pages for the in-page CDP engine, served from loopback, and a client that reaches the
// engine the way the panes client does: the same expression and prelude texts, evaluated as the
// host's own scripts (Playwright's evaluate stands in for the native `browser_eval`).
export { STRICT_CSP, TRUSTED_TYPES_CSP } from '../../tests/backend/fixtures/engine-pages.js';
export { servePages } from '../../tests/backend/fixtures/pages.js';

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
