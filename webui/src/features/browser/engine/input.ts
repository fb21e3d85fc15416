// Mouse, key and text input dispatched as DOM events at the page's own elements. Handlers of the
// page run inside these calls; their errors are theirs and are not caught.
import type { PageWindow } from './window';
import type { Params } from './runtime';

const BUTTONS: Record<string, number> = { left: 0, middle: 1, right: 2 };

export function createInput(win: PageWindow) {
  const doc = win.document;
  let pressed = 0;

  const mouse = (target: Element, type: string, p: Params, button: number, buttons: number) =>
    target.dispatchEvent(
      new win.MouseEvent(type, {
        bubbles: true,
        cancelable: true,
        composed: true,
        view: win,
        clientX: Number(p.x),
        clientY: Number(p.y),
        screenX: Number(p.x),
        screenY: Number(p.y),
        button,
        buttons,
        detail: Number(p.clickCount) || 1,
      }),
    );

  const api = {
    dispatchMouseEvent(p: Params) {
      const target = doc.elementFromPoint(Number(p.x), Number(p.y)) ?? doc.body;
      const button = BUTTONS[String(p.button)] ?? 0;
      if (p.type === 'mouseMoved') mouse(target, 'mousemove', p, button, pressed);
      else if (p.type === 'mousePressed') {
        pressed = 1 << button;
        mouse(target, 'mousedown', p, button, pressed);
      } else if (p.type === 'mouseReleased') {
        mouse(target, 'mouseup', p, button, 0);
        pressed = 0;
        if (target instanceof win.HTMLElement) {
          try {
            target.focus();
          } catch {
            // a page that refuses focus still gets its click
          }
        }
        // One dispatched click carries the default action (checkbox toggle, link, submit) by
        // itself; calling the element's click method as well would run that action a second time.
        mouse(target, 'click', p, button, 0);
      }
      return {};
    },

    dispatchKeyEvent(p: Params) {
      const target = doc.activeElement ?? doc.body;
      const type = p.type === 'keyUp' ? 'keyup' : 'keydown';
      const keyCode = Number(p.windowsVirtualKeyCode ?? p.nativeVirtualKeyCode) || 0;
      const event = new win.KeyboardEvent(type, {
        bubbles: true,
        cancelable: true,
        composed: true,
        key: p.key === undefined ? '' : String(p.key),
        code: p.code === undefined ? '' : String(p.code),
        keyCode,
        which: keyCode,
      } as KeyboardEventInit);
      // Engines that ignore the legacy members of the event's init record still report the code.
      if (event.keyCode !== keyCode) {
        Object.defineProperty(event, 'keyCode', { value: keyCode });
        Object.defineProperty(event, 'which', { value: keyCode });
      }
      const notCancelled = target.dispatchEvent(event);
      // A key that types (standard clients send its `text` with the key-down) puts its text in
      // the focused field, as a real key press would, unless a handler took the key. Enter's
      // carriage return is a new line only in a text area.
      const typed = typeof p.text === 'string' && (p.type === 'keyDown' || p.type === 'char') ? p.text : '';
      if (notCancelled && typed) {
        if (typed !== '\r') api.insertText({ text: typed });
        else if (target instanceof win.HTMLTextAreaElement) api.insertText({ text: '\n' });
      }
      // Implicit submission is the default action of Enter: a handler that prevented it keeps
      // the form where it is.
      if (notCancelled && type === 'keydown' && p.key === 'Enter' && target instanceof win.HTMLInputElement && target.form) {
        try {
          target.form.requestSubmit();
        } catch {
          // a form that cannot submit (an invalid submitter) stays as it is
        }
      }
      return {};
    },

    insertText(p: Params) {
      const target = doc.activeElement;
      const text = String(p.text ?? '');
      if (!target) return {};
      const inputEvent = () => target.dispatchEvent(new win.InputEvent('input', { bubbles: true, composed: true, inputType: 'insertText', data: text }));
      if (target instanceof win.HTMLInputElement || target instanceof win.HTMLTextAreaElement) {
        const old = target.value;
        let start = old.length;
        let end = old.length;
        try {
          start = target.selectionStart ?? old.length;
          end = target.selectionEnd ?? old.length;
        } catch {
          // types without a selection (email, number) insert at the end
        }
        // The prototype's setter: frameworks that track the value through an own property of the
        // element (React) then see the change in the input event.
        const proto = target instanceof win.HTMLInputElement ? win.HTMLInputElement.prototype : win.HTMLTextAreaElement.prototype;
        const setValue = Object.getOwnPropertyDescriptor(proto, 'value')?.set;
        const next = old.slice(0, start) + text + old.slice(end);
        if (setValue) setValue.call(target, next);
        else target.value = next;
        try {
          target.setSelectionRange(start + text.length, start + text.length);
        } catch {
          // see above
        }
        inputEvent();
        target.dispatchEvent(new win.Event('change', { bubbles: true }));
      } else if (target instanceof win.HTMLElement && target.isContentEditable) {
        // The editing command raises its own input event; a second one would reach the page's
        // handlers twice.
        const inserted = typeof doc.execCommand === 'function' && doc.execCommand('insertText', false, text);
        if (!inserted) inputEvent();
      }
      return {};
    },
  };
  return api;
}
