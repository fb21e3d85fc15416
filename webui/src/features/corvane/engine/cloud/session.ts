// One real-time session with a provider: the socket, its opening, the audio, and every way it
// can end. The provider's protocol says what the messages mean; this decides what the user is
// told when the session ends before the client ended it.
import { ProviderFailure, type CloudRecognizer, type CloudSttEvents, type CloudSttOptions, type ProviderProtocol } from './types';

// A provider that has not opened the socket by then is not coming.
export const CONNECT_TIMEOUT_MS = 15_000;
// How long a provider may take to close after the client asked it to finish.
export const FINISH_TIMEOUT_MS = 3000;
// Text messages longer than this are not a provider's.
const MAX_MESSAGE_CHARS = 1 << 20;

function closeText(e: CloseEvent): string {
  const reason = e.reason ? `: ${e.reason}` : '';
  return e.code === 1005 || e.code === 1006 ? 'without a status' : `${e.code}${reason}`;
}

export function openProviderSession(protocol: ProviderProtocol, events: CloudSttEvents, Socket: CloudSttOptions['WebSocket'] = globalThis.WebSocket): CloudRecognizer {
  if (!Socket) throw new Error('This page has no WebSocket');
  let ended = false;
  let opened = false;
  let finishing = false;
  let forceClose: ReturnType<typeof setTimeout> | undefined;
  let settle: { resolve(): void; reject(e: Error): void } | null = null;
  const ready = new Promise<void>((resolve, reject) => {
    settle = { resolve, reject };
  });
  // A start nobody waits for must not surface as an unhandled rejection; the error event tells.
  ready.catch(() => undefined);

  const ws = new Socket(protocol.url, protocol.protocols);
  ws.binaryType = 'arraybuffer';
  const connectTimer = setTimeout(() => fail(`${protocol.name} did not answer within ${CONNECT_TIMEOUT_MS / 1000} s`), CONNECT_TIMEOUT_MS);

  function stop() {
    ended = true;
    clearTimeout(connectTimer);
    clearTimeout(forceClose);
    ws.onopen = ws.onmessage = ws.onerror = ws.onclose = null;
  }

  // Ends the session with a reason the user is shown; once only, never after the client ended it.
  function fail(message: string) {
    if (ended) return;
    stop();
    if (ws.readyState === ws.OPEN || ws.readyState === ws.CONNECTING) ws.close();
    settle?.reject(new Error(message));
    events.error(message);
  }

  const send = (data: string | ArrayBuffer) => {
    if (!ended && ws.readyState === ws.OPEN) ws.send(data);
  };

  ws.onopen = () => {
    opened = true;
    clearTimeout(connectTimer);
    protocol.opened(send);
    settle?.resolve();
  };
  ws.onmessage = (e: MessageEvent) => {
    if (ended || finishing) return;
    if (typeof e.data !== 'string' || e.data.length > MAX_MESSAGE_CHARS) return fail(`${protocol.name} sent a message this client cannot read`);
    try {
      protocol.message(e.data, events);
    } catch (err) {
      if (err instanceof ProviderFailure) return fail(err.message);
      fail(`${protocol.name} sent a message this client cannot read`);
    }
  };
  // The close event that follows says more than the error event does.
  ws.onerror = () => undefined;
  ws.onclose = (e: CloseEvent) => {
    if (ended) return;
    if (finishing) return stop();
    if (!opened) return fail(`${protocol.name} refused the connection (the speech token may have expired)`);
    fail(protocol.midTurn() ? `${protocol.name} closed the connection mid-turn (${closeText(e)}); what was said last was not heard` : `${protocol.name} closed the connection (${closeText(e)})`);
  };

  return {
    ready,
    send(pcm) {
      if (!finishing) send(pcm);
    },
    close() {
      if (ended || finishing) return;
      finishing = true;
      settle?.reject(new Error(`${protocol.name}: the session was closed`));
      if (ws.readyState !== ws.OPEN) {
        stop();
        ws.close();
        return;
      }
      protocol.finish(send);
      // A provider that does not close after finishing is closed from here.
      forceClose = setTimeout(() => {
        stop();
        ws.close();
      }, FINISH_TIMEOUT_MS);
    },
  };
}
