// "Accessibility.getFullAXTree": one walk over the live document, parents before children.
import type { NodeIds } from './ids';
import { descriptionOf, nameOf, propertiesOf, valueOf, type AxProperty } from './names';
import { collapse, roleOf } from './roles';

interface Typed {
  type: string;
  value: string;
}
export interface AxNode {
  nodeId: string;
  role: Typed;
  name: Typed;
  childIds: string[];
  ignored: boolean;
  backendDOMNodeId?: number;
  description?: Typed;
  value?: Typed;
  properties?: AxProperty[];
}

const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE']);
const text = (value: string): Typed => ({ type: 'computedString', value });

function isHidden(el: Element, win: Window): boolean {
  if (el.getAttribute('aria-hidden') === 'true' || (el as HTMLElement).hidden === true) return true;
  const style = win.getComputedStyle(el);
  return style.display === 'none' || style.visibility === 'hidden';
}

export function fullAxTree(doc: Document, nodes: NodeIds): { nodes: AxNode[] } {
  const win = doc.defaultView ?? window;
  const out: AxNode[] = [];
  const make = (node: Omit<AxNode, 'nodeId'>): AxNode => {
    const made = { nodeId: `ax${out.length}`, ...node };
    out.push(made);
    return made;
  };

  const addChildren = (container: AxNode, from: Node) => {
    for (const child of Array.from(from.childNodes)) {
      if (child.nodeType === Node.TEXT_NODE) {
        const t = collapse(child.textContent);
        if (t) container.childIds.push(make({ role: { type: 'role', value: 'StaticText' }, name: text(t), childIds: [], ignored: false }).nodeId);
      } else if (child.nodeType === Node.ELEMENT_NODE && !SKIPPED.has((child as Element).tagName.toUpperCase())) {
        container.childIds.push(addElement(child as Element).nodeId);
      }
    }
  };

  const addElement = (el: Element): AxNode => {
    const hidden = isHidden(el, win);
    const role = roleOf(el);
    const name = hidden ? '' : nameOf(el, role);
    const node = make({ role: { type: 'role', value: role }, name: text(name), childIds: [], backendDOMNodeId: nodes.idOf(el), ignored: hidden });
    if (!hidden) {
      const description = descriptionOf(el, name);
      if (description) node.description = text(description);
    }
    const value = valueOf(el);
    if (value) node.value = text(value);
    const properties = propertiesOf(el, role);
    if (properties.length) node.properties = properties;
    if (!hidden) addChildren(node, el);
    return node;
  };

  const root = make({ role: { type: 'role', value: 'RootWebArea' }, name: text(doc.title || ''), childIds: [], ignored: false });
  addChildren(root, doc.body ?? doc.documentElement);
  return { nodes: out };
}
