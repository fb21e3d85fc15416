import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { renderWithProviders } from '../../../testing/render';
import { installFakeNative, type FakeNative } from '../../../testing/fakeNative';
import { useAttachmentStore } from '../stores/attachmentStore';
import type { UploadFn } from '../utils/attachFiles';

const uploads: string[] = [];
let held: Promise<void> | null = null;
vi.mock('../api/upload', () => ({
  uploadAttachment: (async (rec) => {
    const n = uploads.push(`${rec.originalName}|${rec.mimeType}|${rec.fileSize}`);
    if (held) await held;
    return { attachmentId: `att-${n}`, uri: `quellmoth:attachment/${n}` };
  }) satisfies UploadFn,
}));

const { Composer } = await import('./Composer');

// A file whose size is what the test says, and which records being read.
function sized(name: string, size: number, reads: string[]): File {
  const f = new File(['x'], name);
  Object.defineProperty(f, 'size', { value: size });
  f.arrayBuffer = async () => {
    reads.push(name);
    return new ArrayBuffer(1);
  };
  return f;
}

function paste(el: HTMLElement, text: string) {
  const data = { getData: (t: string) => (t === 'text/plain' ? text : ''), items: [] };
  return fireEvent.paste(el, { clipboardData: data });
}

afterEach(cleanup);
beforeEach(() => {
  uploads.length = 0;
  useAttachmentStore.setState({ lists: {}, uploading: {}, disposed: new Set() });
  localStorage.clear();
});

describe('the composer', () => {
  it('turns a paste of 5,001 characters into a text file and inserts 5,000', async () => {
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    const field = screen.getByRole('textbox', { name: 'Message' });
    expect(paste(field, 'a'.repeat(5001))).toBe(false);
    await screen.findByRole('button', { name: /^Remove Pasted Text .+\.txt$/ });
    expect(uploads).toEqual([expect.stringMatching(/^Pasted Text .+\.txt\|text\/plain\|5001$/)]);
    expect(paste(field, 'b'.repeat(5000))).toBe(true);
  });

  it('pasting text with an image inserts the text and attaches the image', async () => {
    renderWithProviders(<Composer variant="cta" projectId="p1" />);
    const image = new File(['png'], 'clip.png', { type: 'image/png' });
    const data = { getData: (t: string) => (t === 'text/plain' ? 'see this' : ''), items: [{ type: 'image/png', getAsFile: () => image }] };
    expect(fireEvent.paste(screen.getByRole('textbox', { name: 'Message' }), { clipboardData: data })).toBe(true);
    await screen.findByRole('button', { name: /^Remove Pasted Image .+\.png$/ });
    expect(uploads).toEqual([expect.stringMatching(/^Pasted Image .+\.png\|image\/png\|3$/)]);
  });

  it('refuses files over the limits when they are picked, before reading any', async () => {
    const { container } = renderWithProviders(<Composer variant="cta" projectId="p1" />);
    const input = container.querySelector<HTMLInputElement>('#file-upload-NO_ID')!;
    const reads: string[] = [];
    const pick = (files: File[]) => fireEvent.change(input, { target: { files } });
    pick(Array.from({ length: 11 }, (_, i) => sized(`f${i}.pdf`, 10, reads)));
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Too many attachments (max 10)');
    pick([sized('big.pdf', 52_428_801, reads)]);
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Attachment too large (max 50MB)'));
    expect(reads).toEqual([]);
    pick(Array.from({ length: 10 }, (_, i) => sized(`ok${i}.pdf`, 52_428_800, reads)));
    await waitFor(() => expect(uploads).toHaveLength(10));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(reads).toHaveLength(10);
  });

  it('counts files still uploading against the limit of ten', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { container } = renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="busy" />);
    const input = container.querySelector<HTMLInputElement>('#file-upload-busy')!;
    held = gate;
    fireEvent.change(input, { target: { files: Array.from({ length: 10 }, (_, i) => new File(['x'], `f${i}.txt`)) } });
    await waitFor(() => expect(uploads).toHaveLength(10));
    // The picker is off while they upload; a long paste is another way in.
    expect(input.disabled).toBe(true);
    paste(screen.getByRole('textbox', { name: 'Message' }), 'z'.repeat(5001));
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Too many attachments (max 10)');
    release();
    held = null;
    await waitFor(() => expect(useAttachmentStore.getState().lists.busy).toHaveLength(10));
  });

  it('keeps the draft per key and gives it back when shown again', async () => {
    vi.useFakeTimers();
    try {
      const { unmount } = renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="draft-key" />);
      fireEvent.change(screen.getByRole('textbox', { name: 'Message' }), { target: { value: 'half a thought' } });
      await act(() => vi.advanceTimersByTimeAsync(499));
      expect(localStorage.getItem('draft-key')).toBeNull();
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(localStorage.getItem('draft-key')).toBe('"half a thought"');
      unmount();
      renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="draft-key" />);
      expect(screen.getByRole('textbox', { name: 'Message' })).toHaveProperty('value', 'half a thought');
    } finally {
      vi.useRealTimers();
    }
  });

  it('writes the last change at once when the page is hidden, the key changes or the composer goes', async () => {
    vi.useFakeTimers();
    try {
      const { rerender, unmount, queryClient } = renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="a" />);
      const field = () => screen.getByRole('textbox', { name: 'Message' });
      fireEvent.change(field(), { target: { value: 'typed just before closing' } });
      act(() => void window.dispatchEvent(new Event('pagehide')));
      expect(localStorage.getItem('a')).toBe('"typed just before closing"');
      fireEvent.change(field(), { target: { value: 'then more' } });
      rerender(
        <QueryClientProvider client={queryClient}>
          <Composer variant="cta" projectId="p1" composerKey="b" />
        </QueryClientProvider>,
      );
      expect(localStorage.getItem('a')).toBe('"then more"');
      expect(field()).toHaveProperty('value', '');
      fireEvent.change(field(), { target: { value: 'for b' } });
      await act(() => vi.advanceTimersByTimeAsync(100));
      unmount();
      expect(localStorage.getItem('b')).toBe('"for b"');
      // Shown again without typing, nothing is rewritten.
      localStorage.setItem('b', '"changed elsewhere"');
      renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="b" />);
      await act(() => vi.advanceTimersByTimeAsync(1000));
      expect(localStorage.getItem('b')).toBe('"changed elsewhere"');
    } finally {
      vi.useRealTimers();
    }
  });

  it('text staged for its key ("Use as prompt") joins what is typed on a line of its own, once', async () => {
    const { stageText } = await import('../stores/stagedText');
    renderWithProviders(<Composer variant="chat" todoId="t-stage" projectId="p1" />);
    const field = screen.getByRole('textbox', { name: 'Message' });
    fireEvent.change(field, { target: { value: 'My own words' } });
    act(() => stageText('t-stage', 'Tomas commented:\nCheck the annual plan'));
    await waitFor(() => expect(field).toHaveProperty('value', 'My own words\n\nTomas commented:\nCheck the annual plan'));
    expect(document.activeElement).toBe(field);
    act(() => stageText('another-key', 'not for this one'));
    expect(field).toHaveProperty('value', 'My own words\n\nTomas commented:\nCheck the annual plan');
  });

  it('a composer with its own key keeps its attachments while it is away; one without a key drops them', async () => {
    const pick = (container: HTMLElement, key: string) =>
      fireEvent.change(container.querySelector<HTMLInputElement>(`[id="file-upload-${key}"]`)!, { target: { files: [new File(['x'], 'plan.txt')] } });
    const board = renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="board-p1" />);
    pick(board.container, 'board-p1');
    await screen.findByRole('button', { name: 'Remove plan.txt' });
    board.unmount();
    const anonymous = renderWithProviders(<Composer variant="cta" projectId="p1" />);
    pick(anonymous.container, 'NO_ID');
    await screen.findByRole('button', { name: 'Remove plan.txt' });
    anonymous.unmount();
    await waitFor(() => expect(useAttachmentStore.getState().lists.NO_ID).toBeUndefined());
    renderWithProviders(<Composer variant="cta" projectId="p1" composerKey="board-p1" />);
    expect(await screen.findByRole('button', { name: 'Remove plan.txt' })).toBeTruthy();
  });
});

describe('drops from the operating system', () => {
  let native: FakeNative;
  const reads: string[] = [];
  const files: Record<string, { dir?: boolean; size: number; text?: string }> = {
    '/home/u/notes.md': { size: 5, text: 'notes' },
    '/home/u/folder': { dir: true, size: 4096 },
    '/home/u/huge.iso': { size: 52_428_801 },
  };
  beforeEach(() => {
    reads.length = 0;
    native = installFakeNative({
      'plugin:event|listen': () => 1,
      'plugin:fs|stat': ({ path }) => {
        const f = files[path]!;
        return { isFile: !f.dir, isDirectory: !!f.dir, isSymlink: false, size: f.size, mtime: 0, atime: 0, birthtime: null, readonly: false, mode: 0o644 };
      },
      'plugin:fs|read_file': ({ path }) => {
        reads.push(path);
        return btoa(files[path]!.text ?? '');
      },
    });
  });
  afterEach(() => native.uninstall());

  function twoComposers() {
    renderWithProviders(
      <>
        <Composer variant="cta" projectId="p1" composerKey="first" />
        <Composer variant="cta" projectId="p1" composerKey="second" />
      </>,
    );
    const [first, second] = Array.from(document.querySelectorAll<HTMLElement>('[id="message-input"]'));
    first!.getBoundingClientRect = () => ({ left: 0, top: 0, right: 400, bottom: 100, width: 400, height: 100, x: 0, y: 0, toJSON() {} });
    second!.getBoundingClientRect = () => ({ left: 0, top: 200, right: 400, bottom: 300, width: 400, height: 100, x: 0, y: 200, toJSON() {} });
    return { first: first!, second: second! };
  }

  it('attaches the files, not the folder, to the composer under the pointer, not the focused one', async () => {
    const { first } = twoComposers();
    first.querySelector('textarea')!.focus();
    await waitFor(() => expect(native.listeners('window://drag-drop')).toBe(1));
    act(() => native.emit('window://drag-drop', { paths: ['/home/u/folder', '/home/u/notes.md'], position: { x: 50, y: 250 } }));
    await waitFor(() => expect(useAttachmentStore.getState().lists.second?.map((a) => a.originalName)).toEqual(['notes.md']));
    expect(useAttachmentStore.getState().lists.first).toBeUndefined();
    expect(uploads).toEqual(['notes.md|text/markdown|5']);
    expect(reads).toEqual(['/home/u/notes.md']);
  });

  it('refuses a dropped file over the size limit without reading it', async () => {
    twoComposers();
    await waitFor(() => expect(native.listeners('window://drag-drop')).toBe(1));
    act(() => native.emit('window://drag-drop', { paths: ['/home/u/huge.iso'], position: { x: 50, y: 50 } }));
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Attachment too large (max 50MB)');
    expect(reads).toEqual([]);
  });
});
