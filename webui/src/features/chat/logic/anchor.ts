// The rows that carry comment anchors: the first one in view (to keep it in place while the list
// above it changes) and the one of a given message.
export interface Anchor {
  id: string;
  offset: number;
}

export function recordAnchor(list: HTMLElement): Anchor | null {
  const top = list.getBoundingClientRect().top;
  for (const el of list.querySelectorAll<HTMLElement>('[data-comment-anchors]')) {
    const r = el.getBoundingClientRect();
    if (r.bottom > top) return { id: (el.dataset.commentAnchors ?? '').split(' ')[0] ?? '', offset: r.top - top };
  }
  return null;
}

export function findAnchor(list: HTMLElement, id: string): HTMLElement | null {
  for (const el of list.querySelectorAll<HTMLElement>('[data-comment-anchors]')) if ((el.dataset.commentAnchors ?? '').split(' ').includes(id)) return el;
  return null;
}
