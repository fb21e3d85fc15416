// One CDP method in a pane's page: the in-page engine answers it through `browser_eval`, and is
// installed by the same road the first time a page lacks it. Screenshots are the native side's.
import { invoke } from '../../../lib/desktop/ipc';
import { engineSource } from '../engine';
import { COOKIE_METHODS, cookieRpc } from './cookies';
import { asError } from './errors';
import { captureScreenshot, type Layout, type Viewport } from './screenshot';
import type { CdpParams } from './types';

// The engine's call with its arguments, "method",{params}, as one script text.
export function callArguments(method: string, params: CdpParams): string {
  return `${JSON.stringify(method)},${JSON.stringify(params)}`;
}

export function engineCall(args: string): string {
  return `window.__quellmothCdp?window.__quellmothCdp(${args}):{__qlmNoEngine:1}`;
}

export function installAndCall(args: string): string {
  return `((${engineSource})(),window.__quellmothCdp(${args}))`;
}

// The script text a runtime method evaluates is compiled by the prelude, a script the native
// side runs as its own, so a page's content security policy never sees an eval; the engine
// takes the filed function in place of the text.
export function precompilePrelude(method: string, params: CdpParams): string | undefined {
  const text =
    method === 'Runtime.evaluate'
      ? params.expression
      : method === 'Runtime.callFunctionOn' && typeof params.functionDeclaration === 'string'
        ? `(${params.functionDeclaration})`
        : undefined;
  if (typeof text !== 'string') return undefined;
  return `(window.__qlmPrecompiled||(window.__qlmPrecompiled=new Map)).set(${JSON.stringify(text)},function(){return (${text}\n)})`;
}

interface PageAnswer {
  ok?: unknown;
  v?: unknown;
  e?: unknown;
}

async function evaluate(id: string, expr: string, prelude: string | undefined): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await invoke('browser_eval', prelude === undefined ? { id, expr } : { id, expr, prelude });
  } catch (e) {
    throw asError(e);
  }
  const answer = JSON.parse(String(reply)) as PageAnswer;
  if (answer?.ok !== true) throw new Error(typeof answer?.e === 'string' && answer.e ? answer.e : 'page error');
  return answer.v;
}

export async function paneRpc(id: string, method: string, params: CdpParams = {}): Promise<unknown> {
  if (method === 'Page.captureScreenshot') {
    const layout = async (): Promise<Layout> => {
      const metrics = (await paneRpc(id, 'Page.getLayoutMetrics')) as { cssVisualViewport: Viewport; cssContentSize: Layout['content'] };
      return { viewport: metrics.cssVisualViewport, content: metrics.cssContentSize };
    };
    return captureScreenshot(id, params, layout);
  }
  if (COOKIE_METHODS.has(method)) return cookieRpc(id, method, params);
  const args = callArguments(method, params);
  const prelude = precompilePrelude(method, params);
  let value = await evaluate(id, engineCall(args), prelude);
  if (value && typeof value === 'object' && (value as { __qlmNoEngine?: unknown }).__qlmNoEngine) {
    value = await evaluate(id, installAndCall(args), prelude);
  }
  if (value === null || value === undefined) throw new Error(`${method} produced no result in the page — retry`);
  return value;
}
