import { describe, expect, it } from 'vitest';
import { folderProblem } from './FolderList';

describe('a typed folder path', () => {
  it.each(['/home/nova/site', '/', 'C:\\Users\\nova\\site', 'd:/work', '\\\\server\\share\\site'])('%s is taken', (path) => {
    expect(folderProblem(path)).toBeNull();
  });

  it.each([
    ['notes', '"notes" is not an absolute path: give the whole path from the root, like /home/you/notes.'],
    ['~/site', '"~/site" is not an absolute path: give the whole path from the root, like /home/you/site.'],
    ['./src', '"./src" is not an absolute path: give the whole path from the root, like /home/you/src.'],
    ['C:relative', '"C:relative" is not an absolute path: give the whole path from the root, like /home/you/C:relative.'],
    [`/${'a'.repeat(1024)}`, 'A folder path is at most 1024 characters.'],
    ['/tmp/a\0b', 'A folder path cannot contain a NUL character.'],
  ])('%s is refused, saying why', (path, text) => {
    expect(folderProblem(path)).toBe(text);
  });
});
