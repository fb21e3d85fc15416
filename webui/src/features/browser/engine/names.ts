// Accessible name, description, properties and value of an element.
import { collapse, referencedText } from './roles';

const NAMED_BY_CONTENT = new Set([
  'button', 'link', 'heading', 'menuitem', 'menuitemcheckbox', 'menuitemradio', 'option', 'tab', 'treeitem',
  'cell', 'gridcell', 'columnheader', 'rowheader', 'tooltip', 'checkbox', 'radio', 'switch',
]);
const CONTENT_NAME_LIMIT = 200;

const trimmed = (s: string | null | undefined) => (s ?? '').trim();
const childText = (el: Element, tag: string) => {
  for (const c of Array.from(el.children)) if (c.tagName.toUpperCase() === tag) return collapse(c.textContent);
  return '';
};

export function nameOf(el: Element, role: string): string {
  const tag = el.tagName.toUpperCase();
  const candidates: Array<() => string> = [
    () => referencedText(el, 'aria-labelledby', collapse),
    () => trimmed(el.getAttribute('aria-label')),
    () => {
      const labels = (el as HTMLInputElement).labels;
      return labels && labels.length > 0 ? collapse(labels[0]!.textContent) : '';
    },
    () => (tag === 'IMG' || tag === 'AREA' || (tag === 'INPUT' && (el.getAttribute('type') ?? '').toLowerCase() === 'image') ? trimmed(el.getAttribute('alt')) : ''),
    () => (tag === 'FIELDSET' ? childText(el, 'LEGEND') : tag === 'FIGURE' ? childText(el, 'FIGCAPTION') : tag === 'TABLE' ? childText(el, 'CAPTION') : ''),
    () => {
      if (!NAMED_BY_CONTENT.has(role)) return '';
      const inner = (el as HTMLElement).innerText;
      const text = collapse(typeof inner === 'string' ? inner : el.textContent);
      return text.length <= CONTENT_NAME_LIMIT ? text : '';
    },
    () => trimmed(el.getAttribute('title')),
    () => (tag === 'INPUT' || tag === 'TEXTAREA' ? trimmed(el.getAttribute('placeholder')) : ''),
  ];
  for (const c of candidates) {
    const v = c();
    if (v) return v;
  }
  return '';
}

export function descriptionOf(el: Element, name: string): string {
  const candidates = [referencedText(el, 'aria-describedby', trimmed), trimmed(el.getAttribute('placeholder')), trimmed(el.getAttribute('title'))];
  return candidates.find((c) => c !== '' && c !== name) ?? '';
}

export interface AxProperty {
  name: string;
  value: { type: string; value: unknown };
}

const prop = (name: string, value: unknown): AxProperty => ({
  name,
  value: { type: typeof value === 'boolean' ? 'boolean' : typeof value === 'number' ? 'integer' : 'string', value },
});

export function propertiesOf(el: Element, role: string): AxProperty[] {
  const out: AxProperty[] = [];
  const attr = (n: string) => {
    const v = el.getAttribute(n);
    return v === null || v === '' ? null : v;
  };
  const own = el as unknown as Record<string, unknown>;
  const number = (v: unknown) => {
    if (v === null || v === undefined || v === '') return null;
    const n = Number(v);
    return Number.isNaN(n) ? null : n;
  };

  if (role === 'heading') {
    const level = number(attr('aria-level')) ?? number(/^H([1-6])$/.exec(el.tagName.toUpperCase())?.[1]);
    if (level !== null) out.push(prop('level', level));
  }
  const checked = attr('aria-checked');
  if (checked !== null) out.push(prop('checked', checked));
  else if ((role === 'checkbox' || role === 'radio' || role === 'switch') && typeof own.checked === 'boolean') out.push(prop('checked', String(own.checked)));
  const expanded = attr('aria-expanded');
  if (expanded !== null) out.push(prop('expanded', expanded === 'true'));
  if (el.getAttribute('aria-selected') === 'true') out.push(prop('selected', true));
  const pressed = attr('aria-pressed');
  if (pressed !== null) out.push(prop('pressed', pressed));
  for (const [name, key] of [['disabled', 'disabled'], ['required', 'required'], ['readonly', 'readOnly']] as const) {
    if (own[key] === true || el.getAttribute(`aria-${name}`) === 'true') out.push(prop(name, true));
  }
  if (role === 'slider' || role === 'spinbutton' || role === 'progressbar') {
    for (const [name, key] of [['valuemin', 'min'], ['valuemax', 'max']] as const) {
      const v = number(attr(`aria-${name}`)) ?? number(own[key]);
      if (v !== null) out.push(prop(name, v));
    }
  }
  for (const name of ['posinset', 'setsize']) {
    const v = number(attr(`aria-${name}`));
    if (v !== null) out.push(prop(name, v));
  }
  return out;
}

export function valueOf(el: Element): string {
  const v = (el as unknown as { value?: unknown }).value;
  if (typeof v === 'string') return v;
  return el.getAttribute('aria-valuetext') ?? el.getAttribute('aria-valuenow') ?? '';
}
