import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../../../components/ui/toast';
import { useAttachmentStore, attachmentsOf, uploadsInProgress } from '../stores/attachmentStore';
import { attachFiles, convertFile, pendingFiles, type UploadFn } from './attachFiles';
import { additionError, MAX_ATTACHMENT_BYTES, TOO_LARGE, TOO_MANY } from './limits';

const file = (name: string, text = 'x', type = '') => new File([text], name, { type });
const toasts = () => useToastStore.getState().notices.map((n) => `${n.title}: ${n.text}`);
const answer = (id: string) => ({ attachmentId: id, uri: `quellmoth:attachment/${id}`, fileSize: 1, createdAt: 5, isPublic: false });

beforeEach(() => {
  useAttachmentStore.setState({ lists: {}, uploading: {}, disposed: new Set() });
  useToastStore.setState({ notices: [] });
});
afterEach(() => vi.useRealTimers());

describe('limits when files are added', () => {
  it.each([
    ['10 files of exactly 50 MB', 0, Array(10).fill(MAX_ATTACHMENT_BYTES), null],
    ['11 files', 0, Array(11).fill(1), TOO_MANY],
    ['one more beside 10 held', 10, [1], TOO_MANY],
    ['one file one byte over', 0, [MAX_ATTACHMENT_BYTES + 1], TOO_LARGE],
  ])('%s', (_name, held, sizes, expected) => {
    expect(additionError(held as number, sizes as number[])).toBe(expected);
  });
});

describe('attachFiles', () => {
  it('uploads a batch at once and keeps the uploaded form, counting the batch as one', async () => {
    const seen: string[] = [];
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const upload: UploadFn = async (rec, todoId) => {
      seen.push(`${rec.originalName}:${rec.mimeType}:${todoId}`);
      await gate;
      return answer(`att-${rec.originalName}`);
    };
    const done = attachFiles([file('a.csv'), file('b.png', 'x', 'image/png')], 'k', upload, 't1');
    await vi.waitFor(() => expect(seen).toHaveLength(2));
    expect(uploadsInProgress('k')).toBe(1);
    expect(pendingFiles('k')).toBe(2);
    release();
    const records = await done;
    expect(records.map((r) => r.id)).toEqual([expect.stringMatching(/^temp-\d+-[0-9a-z]{7}$/), expect.stringMatching(/^temp-/)]);
    expect(seen).toEqual(['a.csv:text/csv:t1', 'b.png:image/png:t1']);
    expect(pendingFiles('k')).toBe(0);
    expect(attachmentsOf('k').map((a) => [a.id, a.uri, a.originalName, a.createdAt])).toEqual([
      ['att-a.csv', 'quellmoth:attachment/att-a.csv', 'a.csv', 5],
      ['att-b.png', 'quellmoth:attachment/att-b.png', 'b.png', 5],
    ]);
    expect(uploadsInProgress('k')).toBe(0);
  });

  it('fails an upload after 15 s with a toast, leaving the others of the batch', async () => {
    vi.useFakeTimers();
    const upload: UploadFn = (rec) => (rec.originalName === 'slow.txt' ? new Promise(() => {}) : Promise.resolve(answer('fast')));
    const done = attachFiles([file('slow.txt'), file('fast.txt')], 'k', upload);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(toasts()).toEqual([]);
    expect(uploadsInProgress('k')).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(toasts()).toEqual(['Upload failed: "slow.txt": Upload timed out after 15s']);
    expect(attachmentsOf('k').map((a) => a.id)).toEqual(['fast']);
    expect(uploadsInProgress('k')).toBe(0);
  });

  it('drops what finishes after the composer was disposed', async () => {
    let finish!: () => void;
    const upload: UploadFn = () => new Promise((r) => (finish = () => r(answer('late'))));
    const done = attachFiles([file('a.txt')], 'k', upload);
    await vi.waitFor(() => expect(finish).toBeTypeOf('function'));
    useAttachmentStore.getState().dispose('k');
    finish();
    await done;
    expect(attachmentsOf('k')).toEqual([]);
    expect(useAttachmentStore.getState().uploading).toEqual({});
  });

  it('turns a HEIC photo into a JPEG, and sends the file as it is when that fails', async () => {
    const ok = await convertFile(file('photo.HEIC'), async () => new Blob(['jpeg'], { type: 'image/jpeg' }));
    expect([ok.name, ok.type]).toEqual(['photo.jpg', 'image/jpeg']);
    const kept = await convertFile(file('photo.heif'), async () => {
      throw new Error('bad image');
    });
    expect(kept.name).toBe('photo.heif');
    const other = file('notes.txt');
    expect(await convertFile(other, async () => new Blob())).toBe(other);
  });
});

describe('holdComposer', () => {
  const one = { ...answer('x'), id: 'x', originalName: 'x', mimeType: 'text/plain', fileSize: 1, createdAt: 1, modifiedAt: 1, status: 'NONE' };
  it('keeps the list when a composer of the key comes back in the same turn, and disposes it otherwise', async () => {
    const { holdComposer } = await import('../stores/attachmentStore');
    const release = holdComposer('k');
    useAttachmentStore.getState().add('k', one);
    release();
    const again = holdComposer('k');
    await new Promise((r) => setTimeout(r, 5));
    expect(attachmentsOf('k')).toHaveLength(1);
    again();
    await new Promise((r) => setTimeout(r, 5));
    expect(attachmentsOf('k')).toEqual([]);
    expect(useAttachmentStore.getState().disposed.has('k')).toBe(true);
  });
});
