// The DOM methods: elements are named by node ids, read live from the document on every call.
import type { NodeIds, ObjectIds } from './ids';
import type { Params } from './runtime';

const quadOf = (r: DOMRectReadOnly) => [r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom];

export function createDom(doc: Document, nodes: NodeIds, objects: ObjectIds) {
  // A node named by its id, or by a handle (standard clients name nodes by their object ids).
  const target = (p: Params): Element => {
    if (p.objectId === undefined || p.backendNodeId !== undefined || p.nodeId !== undefined) return nodes.element(p.backendNodeId ?? p.nodeId);
    const v = objects.value(p.objectId);
    if (!(v instanceof doc.defaultView!.Element) && v !== doc) throw new Error(`Object ${p.objectId} is not an element or the document`);
    return nodes.element(nodes.idOf(v as Element));
  };
  // The document element and body always have a box; any other element has one when laid out.
  const rendered = (el: Element) => el === doc.documentElement || el === doc.body || el.getClientRects().length > 0;
  const nameOf = (el: Element) => (el === (doc as unknown) ? '#document' : el.tagName);
  return {
    getDocument: () => ({ root: { nodeId: nodes.idOf(doc.documentElement) } }),
    querySelector(p: Params) {
      const scope = p.nodeId ? nodes.element(p.nodeId) : doc.documentElement;
      const found = scope.querySelector(String(p.selector));
      return { nodeId: found ? nodes.idOf(found) : 0 };
    },
    describeNode(p: Params) {
      const el = p.objectId === undefined ? nodes.element(p.nodeId) : target(p);
      return { node: { backendNodeId: nodes.idOf(el), nodeName: nameOf(el) } };
    },
    resolveNode(p: Params) {
      const el = target(p);
      const className = el === (doc as unknown) ? doc.constructor.name : el.tagName;
      return { object: { type: 'object', subtype: 'node', objectId: objects.add(el, p.objectGroup), className } };
    },
    // An element that is not rendered (display none, or outside the document's layout) has no
    // box: a client that took the origin for its box would click whatever lies there.
    getBoxModel(p: Params) {
      const el = target(p);
      if (!rendered(el)) throw new Error('Could not compute box model.');
      const r = el.getBoundingClientRect();
      const quad = quadOf(r);
      return { model: { content: quad, padding: quad, border: quad, margin: quad, width: Math.round(r.width), height: Math.round(r.height) } };
    },
    // One quad per box the element is laid out in (an inline element that wraps has several), in
    // the viewport's coordinates: where a click on the element lands.
    getContentQuads(p: Params) {
      const el = target(p);
      const boxes = rendered(el) ? Array.from(el.getClientRects()) : [];
      if (!boxes.length) throw new Error('Could not compute content quads.');
      return { quads: boxes.map(quadOf) };
    },
    // Brings the element (or the part of it that `rect` names, in its own coordinates) into the
    // viewport when it is not wholly there already.
    scrollIntoViewIfNeeded(p: Params) {
      const el = target(p);
      if (!el.isConnected) throw new Error('Node is detached from document');
      if (!rendered(el)) throw new Error('Node does not have a layout object');
      const view = doc.defaultView!;
      const box = el.getBoundingClientRect();
      const rect = p.rect && typeof p.rect === 'object' ? (p.rect as Record<string, unknown>) : null;
      const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
      const left = box.left + num(rect?.x, 0);
      const top = box.top + num(rect?.y, 0);
      const width = num(rect?.width, box.width);
      const height = num(rect?.height, box.height);
      const inside = left >= 0 && top >= 0 && left + width <= view.innerWidth && top + height <= view.innerHeight;
      if (!inside) view.scrollBy(left + width / 2 - view.innerWidth / 2, top + height / 2 - view.innerHeight / 2);
      return {};
    },
  };
}
