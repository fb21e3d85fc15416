// The page's end of a snippet frame's channel. A message counts only when it comes from this
// frame's window, from an opaque origin (the sandboxed harness has one), and carries the key
// that only the harness document was given. Once the frame loads a second document (it
// navigated itself away) the channel is closed for good: nothing is accepted or sent.
export type FrameMessage = { __type: string; [key: string]: unknown };

export interface ChannelHandlers {
  onMessage(message: FrameMessage, reply: (message: unknown, transfer?: Transferable[]) => void): void;
  onClosed?(): void;
}

export interface SnippetChannel {
  send(message: unknown, transfer?: Transferable[]): boolean;
  readonly open: boolean;
  close(): void;
}

export function newChannelKey(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function attachChannel(frame: HTMLIFrameElement, key: string, handlers: ChannelHandlers): SnippetChannel {
  let open = true;
  let loads = 0;
  const send = (message: unknown, transfer: Transferable[] = []) => {
    const target = frame.contentWindow;
    if (!open || !target) return false;
    target.postMessage(message, '*', transfer);
    return true;
  };
  const close = () => {
    if (!open) return;
    open = false;
    window.removeEventListener('message', onMessage);
    frame.removeEventListener('load', onLoad);
    handlers.onClosed?.();
  };
  const onLoad = () => {
    if (++loads > 1) close();
  };
  const onMessage = (e: MessageEvent) => {
    if (!open || e.source !== frame.contentWindow || e.origin !== 'null') return;
    const data = e.data as unknown;
    if (!data || typeof data !== 'object') return;
    const m = data as Record<string, unknown>;
    if (m.__k !== key || typeof m.__type !== 'string') return;
    handlers.onMessage(m as FrameMessage, send);
  };
  window.addEventListener('message', onMessage);
  frame.addEventListener('load', onLoad);
  return {
    send,
    get open() {
      return open;
    },
    close,
  };
}
