// What a paste into the composer does. A long text becomes a file unless Shift is held; an image
// on the clipboard is attached, and text pasted with it still goes into the field; in the
// desktop application the system clipboard is asked for an image when nothing else applied.
import { PASTE_TEXT_MAX_CHARS } from './limits';

export type PasteAction =
  | { kind: 'textFile'; text: string }
  | { kind: 'insert' }
  | { kind: 'image'; file: File; keepText: boolean }
  | { kind: 'askClipboard' };

export interface PasteInput {
  text: string;
  shift: boolean;
  imageFiles: File[];
  desktop: boolean;
}

export function pasteAction({ text, shift, imageFiles, desktop }: PasteInput): PasteAction {
  if (text.length > PASTE_TEXT_MAX_CHARS && !shift) return { kind: 'textFile', text };
  if (shift && text) return { kind: 'insert' };
  const image = imageFiles[0];
  if (image) return { kind: 'image', file: image, keepText: text.length > 0 };
  return desktop ? { kind: 'askClipboard' } : { kind: 'insert' };
}

export const pasteTime = (d = new Date()) => d.toLocaleTimeString();

export function pastedTextFile(text: string, d = new Date()): File {
  return new File([text], `Pasted Text ${pasteTime(d)}.txt`, { type: 'text/plain' });
}

export function pastedImageFile(blob: Blob, type: string, d = new Date()): File {
  return new File([blob], `Pasted Image ${pasteTime(d)}.png`, { type });
}

// The clipboard's image items that yield a file.
export function clipboardImages(data: DataTransfer | null): File[] {
  const out: File[] = [];
  for (const item of Array.from(data?.items ?? [])) {
    if (!item.type.includes('image')) continue;
    const f = item.getAsFile();
    if (f) out.push(f);
  }
  return out;
}

// The Shift key as the window last saw it: every key press and release, forgotten on blur.
let shiftHeld = false;
let tracking = 0;
const onKey = (e: KeyboardEvent) => {
  shiftHeld = e.shiftKey;
};
const onBlur = () => {
  shiftHeld = false;
};

export function trackShift(): () => void {
  if (tracking++ === 0) {
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onKey, true);
    window.addEventListener('blur', onBlur);
  }
  return () => {
    if (--tracking === 0) {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keyup', onKey, true);
      window.removeEventListener('blur', onBlur);
      shiftHeld = false;
    }
  };
}

export const isShiftHeld = () => shiftHeld;
