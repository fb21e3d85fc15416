// The uploader's limits, checked before anything is uploaded.
import { describe, expect, it } from 'vitest';
import { admitDocuments, DOCUMENT_LIMIT, DOCUMENT_MAX_BYTES, documentSize } from './ContextDocuments';

const file = (name: string, size = 10) => ({ name, size });

describe('admitDocuments', () => {
  it.each([
    ['files within the limits', 0, [file('a.md'), file('b.pdf', DOCUMENT_MAX_BYTES)], [0, 1], []],
    ['a file one byte over the size', 0, [file('big.pdf', DOCUMENT_MAX_BYTES + 1), file('ok.md')], [1], ['big.pdf is over 10 MB.']],
    ['the files past the count', DOCUMENT_LIMIT - 1, [file('a.md'), file('b.md')], [0], [`An agent keeps at most ${DOCUMENT_LIMIT} reference documents.`]],
    ['a full list takes none', DOCUMENT_LIMIT, [file('a.md')], [], [`An agent keeps at most ${DOCUMENT_LIMIT} reference documents.`]],
  ])('%s', (_, have, files, ok, texts) => {
    const got = admitDocuments(have, files);
    expect(got.ok).toEqual(ok);
    expect(got.refusals.map(([, t]) => t)).toEqual(texts);
  });

  it.each([
    [28, '28 B'],
    [2048, '2 KB'],
    [3 * 1024 * 1024, '3.0 MB'],
    [undefined, ''],
  ])('shows %s bytes as "%s"', (n, text) => expect(documentSize(n)).toBe(text));
});
