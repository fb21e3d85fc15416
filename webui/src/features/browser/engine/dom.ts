// The DOM methods: elements are named by node ids, read live from the document on every call.
import type { NodeIds, ObjectIds } from './ids';
import type { Params } from './runtime';

export function createDom(doc: Document, nodes: NodeIds, objects: ObjectIds) {
  // A node named by its id, or by a handle (standard clients name nodes by their object ids).
  const target = (p: Params): Element => {
    if (p.objectId === undefined || p.backendNodeId !== undefined || p.nodeId !== undefined) return nodes.element(p.backendNodeId ?? p.nodeId);
    const v = objects.value(p.objectId);
    if (!(v instanceof doc.defaultView!.Element) && v !== doc) throw new Error(`Object ${p.objectId} is not an element or the document`);
    return nodes.element(nodes.idOf(v as Element));
  };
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
    getBoxModel(p: Params) {
      const r = target(p).getBoundingClientRect();
      const quad = [r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom];
      return { model: { content: quad, padding: quad, border: quad, margin: quad, width: Math.round(r.width), height: Math.round(r.height) } };
    },
  };
}
