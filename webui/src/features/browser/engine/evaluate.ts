// Running the agent's script text. Pages whose content security policy forbids evaluation still
// run it: the web UI's prelude compiled the text inside a script the native side ran and filed
// the function under the text, so the text is taken from there when it is filed.
import type { PageWindow } from './window';

interface ScriptPolicy {
  createScript(text: string): unknown;
}
interface PageGlobals {
  __qlmPrecompiled?: Map<string, () => unknown>;
  trustedTypes?: { createPolicy(name: string, rules: { createScript(s: string): string }): ScriptPolicy };
}

// A text that was not filed is one the prelude could not compile as an expression (statements,
// declarations); on a page whose policy forbids evaluation the agent learns why and what runs.
function forbidden(win: PageWindow, e: unknown): Error | null {
  const message = e && typeof e === 'object' && typeof (e as { message?: unknown }).message === 'string' ? (e as { message: string }).message : '';
  const isEvalError = typeof win.EvalError === 'function' && e instanceof win.EvalError;
  if (!isEvalError && !/unsafe-eval|Content Security Policy/i.test(message)) return null;
  return new win.EvalError(
    "this page's content security policy forbids evaluating script text, and the text is not an expression that could be compiled ahead of it" +
      (message ? ` (${message.trim()})` : '') +
      '; statements run when wrapped in a function expression, such as (() => { ...; return value; })()',
  );
}

export function createEvaluator(win: PageWindow) {
  const globals = win as unknown as PageGlobals;
  let policy: ScriptPolicy | null = null;
  try {
    policy = globals.trustedTypes?.createPolicy('quellmoth-cdp', { createScript: (s) => s }) ?? null;
  } catch {
    policy = null;
  }
  const indirectEval = win.eval as (text: unknown) => unknown;

  return (text: string): unknown => {
    const filed = globals.__qlmPrecompiled;
    const fn = filed instanceof Map ? filed.get(text) : undefined;
    if (typeof fn === 'function') {
      // Each filing serves one evaluation; the next one brings its own prelude.
      filed!.delete(text);
      return fn.call(win);
    }
    try {
      return indirectEval(policy ? policy.createScript(text) : text);
    } catch (e) {
      throw forbidden(win, e) ?? e;
    }
  };
}
