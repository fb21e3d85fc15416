import { describe, expect, it } from 'vitest';
import { pasteAction } from './paste';

const image = new File(['png'], 'image.png', { type: 'image/png' });

describe('pasteAction', () => {
  it.each([
    ['5,000 characters are pasted as text', 'a'.repeat(5000), false, [], false, 'insert'],
    ['5,001 characters become a file', 'a'.repeat(5001), false, [], false, 'textFile'],
    ['5,001 characters with Shift are pasted as text', 'a'.repeat(5001), true, [], false, 'insert'],
    ['text with an image: the image is attached, the text kept', 'hello', false, [image], false, 'image+text'],
    ['an image alone replaces the paste', '', false, [image], false, 'image'],
    ['a long text with an image still becomes a file', 'a'.repeat(5001), false, [image], true, 'textFile'],
    ['nothing else in the desktop application asks its clipboard', 'hi', false, [], true, 'askClipboard'],
    ['Shift with text never asks the clipboard', 'hi', true, [], true, 'insert'],
  ])('%s', (_name, text, shift, imageFiles, desktop, expected) => {
    const a = pasteAction({ text: text as string, shift: shift as boolean, imageFiles: imageFiles as File[], desktop: desktop as boolean });
    expect(a.kind === 'image' ? (a.keepText ? 'image+text' : 'image') : a.kind).toBe(expected);
  });
});
