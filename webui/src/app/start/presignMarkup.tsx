// The desktop's sign-in screen as markup, rendered once at build time (tools/presign.mjs) from the
// same components the application draws it with, so the start document can show it before any
// script of the application has run.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { SignInDialog } from '../../features/auth';
import { DRAG_REGION_ATTRIBUTE } from '../../lib/desktop/ipc';
import { PRESIGN_ID } from '../../lib/presign';
import { WindowChrome } from '../WindowChrome';

// Renders into the current document's "#root"; the page around it is a fresh one.
export async function renderPresignMarkup(): Promise<string> {
  const container = document.getElementById('root');
  if (!container) throw new Error('no #root to render the sign-in screen into');
  const root = createRoot(container);
  flushSync(() =>
    root.render(
      <>
        <WindowChrome />
        <SignInDialog closeable={false} />
      </>,
    ),
  );
  // The dialog's effects (its layers, the focus) run in tasks of their own.
  for (let i = 0; i < 100 && document.activeElement === document.body; i++) await new Promise((r) => setTimeout(r, 0));
  // The dialog put the focus where a user starts; the start document does the same by itself.
  document.activeElement?.setAttribute('autofocus', '');
  const wrapper = document.createElement('div');
  wrapper.id = PRESIGN_ID;
  const layers = [...document.body.children].filter((el) => el !== container && !el.hasAttribute('data-radix-focus-guard') && !/^(SCRIPT|STYLE)$/.test(el.tagName));
  for (const el of [...container.children, ...layers]) wrapper.append(el.cloneNode(true));
  ownIds(wrapper);
  // Without the application's handler the stand-in's strip moves the window through the page
  // global's drag regions.
  wrapper.querySelector('.window-drag-strip')?.setAttribute(DRAG_REGION_ATTRIBUTE, '');
  root.unmount();
  return wrapper.outerHTML;
}

const ID_REFERENCES = ['aria-labelledby', 'aria-describedby', 'aria-controls', 'for'];

// The live screen has the same ids and test ids, and for a moment both are in the document: a
// lookup by id (the title slot, a dialog's label) must find the live one.
function ownIds(wrapper: HTMLElement): void {
  const own = (id: string) => `${PRESIGN_ID}-${id}`;
  for (const el of wrapper.querySelectorAll('[id]')) el.id = own(el.id);
  for (const el of wrapper.querySelectorAll('[data-testid]')) el.removeAttribute('data-testid');
  for (const name of ID_REFERENCES) {
    for (const el of wrapper.querySelectorAll(`[${name}]`)) {
      el.setAttribute(name, (el.getAttribute(name) ?? '').split(/\s+/).map(own).join(' '));
    }
  }
}
