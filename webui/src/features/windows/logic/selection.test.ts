// "Copy links" takes only todo windows, and a todo's text reaches the clipboard as one plain line.
import { describe, expect, it } from 'vitest';
import { copyLinksText } from './selection';

const A = '0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';
const B = '1a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d';

describe('copyLinksText', () => {
  it.each([
    ['a titled todo', [{ id: A, title: 'Ship it' }], `Ship it\nhttps://quellmoth.test/t/${A}`, 1],
    ['an untitled todo is "TODO"', [{ id: A, title: '  ' }], `TODO\nhttps://quellmoth.test/t/${A}`, 1],
    ['entries apart by a blank line', [{ id: A, title: 'One' }, { id: B, title: 'Two' }], `One\nhttps://quellmoth.test/t/${A}\n\nTwo\nhttps://quellmoth.test/t/${B}`, 2],
    ['special and new-todo windows are left out', [{ id: 'connect:dev:gh', title: 'Connect' }, { id: `__new_todo__:${B}`, title: '' }], '', 0],
    ['line breaks and direction marks in a title stay off the clipboard', [{ id: A, title: 'a\nhttps://evil.test/t/x\u202e\u0007b' }], `a https://evil.test/t/x b\nhttps://quellmoth.test/t/${A}`, 1],
  ])('%s', (_, windows, text, count) => {
    expect(copyLinksText(windows, 'https://quellmoth.test/')).toEqual({ text, count });
  });

  it('cuts a long title to one readable line', () => {
    const { text } = copyLinksText([{ id: A, title: 'x'.repeat(500) }], 'https://quellmoth.test');
    expect(text.split('\n')[0]).toHaveLength(200);
  });
});
