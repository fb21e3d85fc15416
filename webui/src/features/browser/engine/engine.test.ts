// The engine as the page gets it: the built installer text, run in this test's document.
import { beforeAll, describe, expect, it } from 'vitest';
import { engineSource } from '.';

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- each case reads the reply of the method it sent
type Cdp = (method: string, params?: Record<string, unknown>) => any;
const g = window as unknown as { __quellmothCdp?: Cdp; __qlmPrecompiled?: Map<string, () => unknown> };
const install = () => (new Function(`return (${engineSource})`)() as () => void)();
const cdp: Cdp = (m, p) => g.__quellmothCdp!(m, p);


beforeAll(() => {
  install();
});

describe('the built installer', () => {
  it('is one function text that installs a global entry once', () => {
    expect(engineSource.startsWith('function(){')).toBe(true);
    expect(engineSource).not.toMatch(/\bimport\b|\brequire\(/);
    const first = g.__quellmothCdp;
    install();
    expect(g.__quellmothCdp).toBe(first);
    expect(cdp('DOM.enable')).toEqual({});
  });

  it('refuses a method it does not know with the text the CDP server recognises', () => {
    expect(() => cdp('Overlay.highlightNode', {})).toThrow('Overlay.highlightNode is not handled by the Quellmoth shim CDP engine');
  });
});

describe('Runtime', () => {
  it.each<[string, string, Record<string, unknown>, unknown]>([
    ['a number by value', '1 + 1', {}, { type: 'number', value: 2 }],
    ['a string', "'x'", {}, { type: 'string', value: 'x' }],
    ['null is an object', 'null', {}, { type: 'object', value: null }],
    ['undefined', 'undefined', {}, { type: 'undefined' }],
    ['an array by value', '[1, {a: 2}]', {}, { type: 'object', value: [1, { a: 2 }] }],
    ['a number as a handle', '7', { returnByValue: false }, { type: 'number', objectId: expect.any(String) }],
    ['a function is never a copy', '(() => 1)', {}, { type: 'function', objectId: expect.any(String) }],
    ['an element is a node handle', 'document.body', {}, { type: 'object', objectId: expect.any(String), subtype: 'node', className: 'BODY' }],
    ['the document is a node handle', 'document', {}, { type: 'object', objectId: expect.any(String), subtype: 'node', className: expect.stringMatching(/Document$/) }],
    ['a cycle fails the round trip', '(() => { const o = {}; o.o = o; return o; })()', {}, { type: 'object', objectId: expect.any(String) }],
    ['a big integer', '10n', {}, { type: 'bigint', objectId: expect.any(String) }],
  ])('evaluate: %s', (_name, expression, extra, result) => {
    expect(cdp('Runtime.evaluate', { expression, ...extra })).toEqual({ result });
  });

  it('answers a throw as an exception result, not a failure', () => {
    const out = cdp('Runtime.evaluate', { expression: 'null.x' });
    expect(out.exceptionDetails.text).toBe('Uncaught');
    expect(out.exceptionDetails.exception).toMatchObject({ type: 'object', subtype: 'error', description: expect.stringContaining('TypeError') });
    expect(cdp('Runtime.evaluate', { expression: 'throw 5' }).exceptionDetails.exception.description).toBe('5');
  });

  it('awaits a promise when asked to, and a rejection is an exception result', async () => {
    await expect(cdp('Runtime.evaluate', { expression: 'Promise.resolve(3)', awaitPromise: true })).resolves.toEqual({ result: { type: 'number', value: 3 } });
    const rejected = await cdp('Runtime.evaluate', { expression: "Promise.reject(new Error('no'))", awaitPromise: true });
    expect(rejected.exceptionDetails.exception.description).toContain('no');
  });

  it('runs a filed expression once from its filing, then evaluates the text itself', () => {
    (window as unknown as { counter: number }).counter = 0;
    const text = '(window.counter += 1, "filed")';
    // A filing that differs from what evaluation would give shows which one ran.
    (g.__qlmPrecompiled ??= new Map()).set(text, () => 'from the filing');
    expect(cdp('Runtime.evaluate', { expression: text }).result.value).toBe('from the filing');
    expect(g.__qlmPrecompiled!.has(text)).toBe(false);
    expect(cdp('Runtime.evaluate', { expression: text }).result.value).toBe('filed');
  });

  it("lists a handle's own properties as handles", () => {
    const list = cdp('Runtime.evaluate', { expression: '[document.body, 7]', returnByValue: false }).result.objectId;
    const { result } = cdp('Runtime.getProperties', { objectId: list, ownProperties: true });
    expect(result.map((r: { name: string }) => r.name)).toEqual(['0', '1', 'length']);
    expect(result[0].value).toMatchObject({ type: 'object', subtype: 'node', className: 'BODY' });
    expect(result[1]).toMatchObject({ name: '1', enumerable: true, writable: true, value: { type: 'number', objectId: expect.any(String) } });
  });

  it('calls a function on a handle with handles and values as arguments', () => {
    const self = cdp('Runtime.evaluate', { expression: '({ base: 10 })', returnByValue: false }).result.objectId;
    const arg = cdp('Runtime.evaluate', { expression: '({ n: 5 })', returnByValue: false }).result.objectId;
    const out = cdp('Runtime.callFunctionOn', {
      objectId: self,
      functionDeclaration: 'function (o, k) { return this.base + o.n + k; }',
      arguments: [{ objectId: arg }, { value: 1 }],
    });
    expect(out).toEqual({ result: { type: 'number', value: 16 } });
    const unknown = cdp('Runtime.callFunctionOn', { objectId: '999999', functionDeclaration: 'function () {}' });
    expect(unknown.exceptionDetails.exception.description).toContain('No object with id 999999');
    // A released handle is gone.
    expect(cdp('Runtime.releaseObject', { objectId: self })).toEqual({});
    expect(cdp('Runtime.callFunctionOn', { objectId: self, functionDeclaration: 'function () {}' }).exceptionDetails).toBeDefined();
  });
});

describe('DOM', () => {
  it('finds, describes and resolves elements, and a removed one is stale', () => {
    document.body.innerHTML = '<div id="box"><span class="x">hi</span></div>';
    const root = cdp('DOM.getDocument').root.nodeId;
    const box = cdp('DOM.querySelector', { nodeId: root, selector: '#box' }).nodeId;
    expect(cdp('DOM.querySelector', { nodeId: box, selector: '.x' }).nodeId).toBeGreaterThan(0);
    expect(cdp('DOM.querySelector', { selector: '.missing' })).toEqual({ nodeId: 0 });
    expect(() => cdp('DOM.querySelector', { selector: '[[' })).toThrow();
    expect(cdp('DOM.describeNode', { nodeId: box })).toEqual({ node: { backendNodeId: box, nodeName: 'DIV' } });
    expect(cdp('DOM.resolveNode', { backendNodeId: box }).object).toMatchObject({ type: 'object', subtype: 'node', className: 'DIV' });
    document.getElementById('box')!.remove();
    expect(() => cdp('DOM.describeNode', { nodeId: box })).toThrow(`No node with id ${box} (stale)`);
  });

  it('names nodes by their handles too, the document among them, as standard clients do', () => {
    document.body.innerHTML = '<p id="p">x</p>';
    const handle = (expression: string) => cdp('Runtime.evaluate', { expression, returnByValue: false }).result.objectId;
    const p = cdp('DOM.describeNode', { objectId: handle("document.getElementById('p')") }).node;
    expect(p).toEqual({ backendNodeId: cdp('DOM.querySelector', { selector: '#p' }).nodeId, nodeName: 'P' });
    const d = cdp('DOM.describeNode', { objectId: handle('document') }).node;
    expect(d.nodeName).toBe('#document');
    const resolved = cdp('DOM.resolveNode', { backendNodeId: d.backendNodeId }).object;
    expect(cdp('Runtime.callFunctionOn', { objectId: resolved.objectId, functionDeclaration: 'function () { return this === document; }' }).result.value).toBe(true);
    expect(() => cdp('DOM.describeNode', { objectId: handle('({})') })).toThrow('is not an element or the document');
  });
});
