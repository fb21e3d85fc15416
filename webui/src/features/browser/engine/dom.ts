// The DOM methods: elements are named by node ids, read live from the document on every call.
import type { NodeIds, ObjectIds } from './ids';
import type { Params } from './runtime';

export function createDom(doc: Document, nodes: NodeIds, objects: ObjectIds) {
  const target = (p: Params) => nodes.element(p.backendNodeId ?? p.nodeId);
  return {
    getDocument: () => ({ root: { nodeId: nodes.idOf(doc.documentElement) } }),
    querySelector(p: Params) {
      const scope = p.nodeId ? nodes.element(p.nodeId) : doc.documentElement;
      const found = scope.querySelector(String(p.selector));
      return { nodeId: found ? nodes.idOf(found) : 0 };
    },
    describeNode(p: Params) {
      const el = nodes.element(p.nodeId);
      return { node: { backendNodeId: nodes.idOf(el), nodeName: el.tagName } };
    },
    resolveNode(p: Params) {
      const el = target(p);
      return { object: { type: 'object', subtype: 'node', objectId: objects.add(el, p.objectGroup), className: el.tagName } };
    },
    getBoxModel(p: Params) {
      const r = target(p).getBoundingClientRect();
      const quad = [r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom];
      return { model: { content: quad, padding: quad, border: quad, margin: quad, width: Math.round(r.width), height: Math.round(r.height) } };
    },
  };
}
