// The engine's one entry: a CDP method name and its parameters, answered from the live page.
import type { PageWindow } from './window';
import { fullAxTree } from './ax';
import { createDom } from './dom';
import { createEvaluator } from './evaluate';
import { createNodeIds, createObjectIds } from './ids';
import { createInput } from './input';
import { layoutMetrics, navigationHistory } from './page';
import { createRuntime, type Params } from './runtime';

export type Engine = (method: string, params?: Params) => unknown;

export function createEngine(win: PageWindow): Engine {
  const doc = win.document;
  const nodes = createNodeIds();
  const objects = createObjectIds();
  const dom = createDom(doc, nodes, objects);
  const runtime = createRuntime(createEvaluator(win), objects);
  const input = createInput(win);
  const none = () => ({});

  const methods: Record<string, (p: Params) => unknown> = {
    'DOM.enable': none,
    'Accessibility.enable': none,
    'Runtime.runIfWaitingForDebugger': none,
    'DOM.getDocument': dom.getDocument,
    'DOM.querySelector': dom.querySelector,
    'DOM.describeNode': dom.describeNode,
    'DOM.resolveNode': dom.resolveNode,
    'DOM.getBoxModel': dom.getBoxModel,
    'DOM.getContentQuads': dom.getContentQuads,
    'DOM.scrollIntoViewIfNeeded': dom.scrollIntoViewIfNeeded,
    'Accessibility.getFullAXTree': () => fullAxTree(doc, nodes),
    'Runtime.evaluate': runtime.evaluate,
    'Runtime.callFunctionOn': runtime.callFunctionOn,
    'Runtime.getProperties': runtime.getProperties,
    // Handles the agent lets go of; without these the object table would only grow.
    'Runtime.releaseObject': (p) => (objects.release(p.objectId), {}),
    'Runtime.releaseObjectGroup': (p) => (objects.releaseGroup(p.objectGroup), {}),
    'Input.dispatchMouseEvent': input.dispatchMouseEvent,
    'Input.dispatchKeyEvent': input.dispatchKeyEvent,
    'Input.insertText': input.insertText,
    'Page.getNavigationHistory': () => navigationHistory(win),
    'Page.getLayoutMetrics': () => layoutMetrics(win),
  };

  return (method, params = {}) => {
    const run = Object.prototype.hasOwnProperty.call(methods, method) ? methods[method] : undefined;
    if (!run) throw new Error(`${method} is not handled by the Quellmoth shim CDP engine`);
    return run(params ?? {});
  };
}

// Installs the engine as the page's global entry; a page that has one keeps it.
export function install(win: PageWindow): void {
  const g = win as unknown as { __quellmothCdp?: Engine };
  if (g.__quellmothCdp) return;
  const engine = createEngine(win);
  Object.defineProperty(win, '__quellmothCdp', { value: engine, configurable: true, writable: true });
}
