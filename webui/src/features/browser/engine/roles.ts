// The role of an element: its own "role" attribute, else what its tag implies.

const INPUT_ROLES: Record<string, string> = {
  checkbox: 'checkbox',
  radio: 'radio',
  range: 'slider',
  search: 'searchbox',
  email: 'textbox',
  tel: 'textbox',
  url: 'textbox',
  text: 'textbox',
  button: 'button',
  submit: 'button',
  reset: 'button',
  image: 'button',
  number: 'spinbutton',
};

const TAG_ROLES: Record<string, string> = {
  A: 'link',
  AREA: 'link',
  BUTTON: 'button',
  H1: 'heading',
  H2: 'heading',
  H3: 'heading',
  H4: 'heading',
  H5: 'heading',
  H6: 'heading',
  NAV: 'navigation',
  MAIN: 'main',
  ARTICLE: 'article',
  ASIDE: 'complementary',
  HEADER: 'banner',
  FOOTER: 'contentinfo',
  SEARCH: 'search',
  DIALOG: 'dialog',
  HR: 'separator',
  TEXTAREA: 'textbox',
  OUTPUT: 'status',
  PROGRESS: 'progressbar',
  METER: 'meter',
  IMG: 'image',
  FIGURE: 'figure',
  UL: 'list',
  OL: 'list',
  MENU: 'list',
  DL: 'list',
  LI: 'listitem',
  DT: 'term',
  DD: 'definition',
  TABLE: 'table',
  TR: 'row',
  TD: 'cell',
  THEAD: 'rowgroup',
  TBODY: 'rowgroup',
  TFOOT: 'rowgroup',
  CAPTION: 'caption',
  SUMMARY: 'DisclosureTriangle',
  DETAILS: 'group',
  FIELDSET: 'group',
  BLOCKQUOTE: 'blockquote',
  CODE: 'code',
  TIME: 'time',
  MARK: 'mark',
  P: 'paragraph',
  DATALIST: 'listbox',
};

export const collapse = (s: string | null | undefined) => (s ?? '').replace(/\s+/g, ' ').trim();

// The texts of the elements an id-list attribute names, non-empty ones joined by blanks.
export function referencedText(el: Element, attr: string, clean: (s: string | null) => string): string {
  const ids = (el.getAttribute(attr) ?? '').split(/\s+/).filter(Boolean);
  return ids
    .map((id) => clean(el.ownerDocument.getElementById(id)?.textContent ?? ''))
    .filter(Boolean)
    .join(' ');
}

const hasLabel = (el: Element) =>
  collapse(el.getAttribute('aria-label')) !== '' || referencedText(el, 'aria-labelledby', collapse) !== '' || collapse(el.getAttribute('title')) !== '';

export function roleOf(el: Element): string {
  const own = (el.getAttribute('role') ?? '').trim().split(/\s+/)[0];
  if (own) return own;
  const tag = el.tagName.toUpperCase();
  if (tag === 'INPUT') return INPUT_ROLES[(el.getAttribute('type') ?? 'text').toLowerCase()] ?? 'textbox';
  if (tag === 'A' || tag === 'AREA') return el.hasAttribute('href') ? 'link' : 'generic';
  if (tag === 'SELECT') {
    const s = el as HTMLSelectElement;
    return s.multiple || s.size > 1 ? 'listbox' : 'combobox';
  }
  if (tag === 'TH') return (el.getAttribute('scope') ?? '').toLowerCase() === 'row' ? 'rowheader' : 'columnheader';
  if ((el as HTMLElement).isContentEditable) return 'textbox';
  if (tag === 'SECTION') return hasLabel(el) ? 'region' : 'generic';
  if (tag === 'FORM') return hasLabel(el) ? 'form' : 'generic';
  return TAG_ROLES[tag] ?? 'generic';
}
