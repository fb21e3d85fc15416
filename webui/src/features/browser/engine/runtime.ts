// "Runtime.evaluate" and "Runtime.callFunctionOn". Errors of the agent's script are results,
// never failures of the call.
import type { ObjectIds } from './ids';
import { describe, exceptionResult } from './remote';

export type Params = Record<string, unknown>;

function isThenable(v: unknown): v is PromiseLike<unknown> {
  return (typeof v === 'object' || typeof v === 'function') && v !== null && typeof (v as { then?: unknown }).then === 'function';
}

export function createRuntime(evaluate: (text: string) => unknown, objects: ObjectIds) {
  const settle = (run: () => unknown, p: Params) => {
    const byValue = p.returnByValue !== false;
    const result = (v: unknown) => ({ result: describe(v, byValue, objects, p.objectGroup) });
    let value: unknown;
    try {
      value = run();
    } catch (e) {
      return exceptionResult(e);
    }
    if (p.awaitPromise && isThenable(value)) return Promise.resolve(value).then(result, exceptionResult);
    return result(value);
  };

  return {
    // A handle's own properties, each as a handle (clients read an array's items this way).
    getProperties(p: Params) {
      const target = objects.value(p.objectId);
      if (target === null || (typeof target !== 'object' && typeof target !== 'function')) return { result: [] };
      const result = Object.getOwnPropertyNames(target).map((name) => {
        const d = Object.getOwnPropertyDescriptor(target, name)!;
        const entry: Record<string, unknown> = { name, configurable: !!d.configurable, enumerable: !!d.enumerable, isOwn: true };
        if ('value' in d) Object.assign(entry, { value: describe(d.value, false, objects, p.objectGroup), writable: !!d.writable });
        return entry;
      });
      return { result };
    },
    evaluate: (p: Params) => settle(() => evaluate(String(p.expression)), p),
    callFunctionOn: (p: Params) =>
      settle(() => {
        // Without an object id the call has no receiver (the agent named an execution context).
        const self = p.objectId === undefined ? undefined : objects.value(p.objectId);
        const fn = evaluate(`(${String(p.functionDeclaration)})`);
        if (typeof fn !== 'function') throw new TypeError('functionDeclaration is not a function');
        const args = Array.isArray(p.arguments) ? p.arguments : [];
        const values = args.map((a: unknown) => {
          const arg = (a ?? {}) as Params;
          return 'objectId' in arg ? objects.value(arg.objectId) : arg.value;
        });
        return fn.apply(self, values);
      }, p),
  };
}
