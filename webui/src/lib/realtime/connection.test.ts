import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../../testing/fakeWebSocket';
import { installFakeNative } from '../../testing/fakeNative';
import { configureRealtime, realtime, resetRealtime, clearSubscriptions, type ConnectionNotice } from './index';
import { resetRealtimeServices } from './services';

let notices: (ConnectionNotice | null)[];

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  FakeWebSocket.reset();
  notices = [];
  // Presence reports (sent on each confirmation) have tests of their own; these read only the
  // connection's frames.
  configureRealtime({ connectionNotice: (n) => notices.push(n), userSetting: (name) => (name === 'showOpenElsewhere' ? false : undefined) });
});

afterEach(() => {
  clearSubscriptions();
  resetRealtime();
  resetRealtimeServices();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const settle = () => vi.advanceTimersByTimeAsync(0);

describe('connection attempts', () => {
  it('an open socket without "connected_frontend" fails after 5 s and the next attempt starts 3 s later', async () => {
    const attempt = realtime().connect();
    const failed = expect(attempt).rejects.toThrow('WebSocket connection timeout');
    FakeWebSocket.latest().open();
    await vi.advanceTimersByTimeAsync(4_999);
    expect(realtime().phase).toBe('open');
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    expect(notices.at(-1)).toEqual({ title: 'Reconnecting…', text: 'Restoring your connection.' });
    expect(FakeWebSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(FakeWebSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeWebSocket.instances).toHaveLength(2);
    FakeWebSocket.latest().confirm();
    await settle();
    expect(realtime().isConnected()).toBe(true);
    expect(notices.at(-1)).toBeNull();
  });

  it.each([
    ['the connect timer', (ws: FakeWebSocket) => ws.open(), 5_000],
    ['an early close', (ws: FakeWebSocket) => ws.serverClose(1006), 0],
  ])('work queued with whenConnected before %s fails the first attempt runs once, at the first confirmation', async (_n, fail, wait) => {
    const runs: string[] = [];
    const conn = realtime();
    conn.whenConnected(() => runs.push('queued'), 'project-subscribe');
    conn.onReconnect(() => runs.push('reconnect'));
    fail(FakeWebSocket.latest());
    await vi.advanceTimersByTimeAsync(wait + 3_000);
    expect(runs).toEqual([]);
    FakeWebSocket.latest().confirm();
    await settle();
    expect(runs).toEqual(['queued']);
    FakeWebSocket.latest().serverClose(1006);
    await settle();
    FakeWebSocket.latest().confirm();
    await settle();
    expect(runs).toEqual(['queued', 'reconnect']);
  });

  it('a close before confirmation waits 3 s; a close after confirmation reconnects at once', async () => {
    void realtime().connect().catch(() => {});
    FakeWebSocket.latest().open();
    FakeWebSocket.latest().serverClose(1011);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(FakeWebSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeWebSocket.instances).toHaveLength(2);
    FakeWebSocket.latest().confirm();
    await settle();
    FakeWebSocket.latest().serverClose(1001);
    await settle();
    expect(FakeWebSocket.instances).toHaveLength(3);
  });

  it('after 30 s of silence exactly one PING; a PONG keeps the socket, silence closes it with 4000 and reconnects', async () => {
    void realtime().connect();
    const ws = FakeWebSocket.latest();
    ws.confirm();
    await settle();
    await vi.advanceTimersByTimeAsync(29_999);
    expect(ws.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(ws.sent).toEqual(['{"type":"PING"}']);
    ws.receive({ type: 'PONG' });
    await vi.advanceTimersByTimeAsync(29_999);
    expect(ws.sent).toHaveLength(1);
    expect(ws.closedWith).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(ws.sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ws.closedWith).toEqual({ code: 4000, reason: 'liveness timeout' });
    expect(FakeWebSocket.instances).toHaveLength(2);
  });

  it("a replaced socket's late callbacks change nothing", async () => {
    const dispatched: string[] = [];
    void realtime().connect().catch(() => {});
    const stale = FakeWebSocket.latest();
    stale.open();
    await vi.advanceTimersByTimeAsync(5_000 + 3_000);
    const current = FakeWebSocket.latest();
    expect(current).not.toBe(stale);
    current.confirm();
    await settle();
    realtime().setDispatcher((m) => dispatched.push(m.type));
    stale.confirm('someone-else');
    stale.receive({ type: 'todo:status', payload: { todoId: 't', status: 'DONE' } });
    stale.serverClose(1006);
    stale.onerror?.(new Event('error'));
    await settle();
    expect(dispatched).toEqual([]);
    expect(realtime().socket).toBe(current);
    expect(realtime().isConnected()).toBe(true);
    expect(FakeWebSocket.instances).toHaveLength(2);
  });

  it('the token in the address is never logged', async () => {
    const { setApiBase } = await import('../api/settings');
    setApiBase('http://127.0.0.1:4000');
    const native = installFakeNative();
    localStorage.setItem('quelmo_auth_token', 'secret-token/+=');
    const { setLoggingEnabled } = await import('../logger');
    setLoggingEnabled(true);
    const lines: string[] = [];
    for (const level of ['info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation((...a: unknown[]) => void lines.push(a.map(String).join(' ')));
    try {
      void realtime().connect().catch(() => {});
      const ws = FakeWebSocket.latest();
      expect(ws.url).toMatch(/^ws:\/\/127\.0\.0\.1:4000\/ws\/v1\/frontend\?tabId=[^&]+&platform=\w+&kind=orchestrator/);
      expect(new URL(ws.url).searchParams.get('token')).toBe('secret-token/+=');
      ws.fail();
      await vi.advanceTimersByTimeAsync(3_000);
      FakeWebSocket.latest().confirm();
      await settle();
      expect(lines.length).toBeGreaterThan(0);
      expect(lines.join('\n')).not.toContain('secret-token');
    } finally {
      setLoggingEnabled(false);
      localStorage.removeItem('quelmo_auth_token');
      native.uninstall();
      vi.restoreAllMocks();
    }
  });
});

describe('requests', () => {
  async function connected(): Promise<FakeWebSocket> {
    void realtime().connect();
    const ws = FakeWebSocket.latest();
    ws.confirm();
    await settle();
    return ws;
  }

  it('matches answers by requestId: progress does not settle, another type rejects, silence times out', async () => {
    const ws = await connected();
    const progress: unknown[] = [];
    const call = realtime().requestResponse({ type: 'FUNCTION_CALL_REQUEST_FRONT', payload: { edgeId: 'e' } }, 'FUNCTION_CALL_RESULT_FRONT', { onProgress: (p) => progress.push(p.chunk) });
    await settle();
    const id = ws.sentJson()[0]!.payload!.requestId as string;
    ws.receive({ type: 'FUNCTION_CALL_OUTPUT_FRONT', payload: { requestId: id, chunk: 'a' } });
    ws.receive({ type: 'FUNCTION_CALL_OUTPUT_FRONT', payload: { requestId: id, chunk: 'b' } });
    expect(progress).toEqual(['a', 'b']);
    ws.receive({ type: 'FUNCTION_CALL_RESULT_FRONT', payload: { requestId: id, success: true } });
    await expect(call).resolves.toMatchObject({ type: 'FUNCTION_CALL_RESULT_FRONT' });

    const wrong = realtime().requestResponse({ type: 'edge:cd', payload: {} }, 'edge:cd_response');
    await settle();
    ws.receive({ type: 'block:save_result', payload: { requestId: ws.sentJson()[1]!.payload!.requestId } });
    await expect(wrong).rejects.toThrow('Unexpected response type: block:save_result, expected: edge:cd_response');

    const slow = realtime().requestResponse({ type: 'edge:cd', payload: {} }, 'edge:cd_response', { timeout: 2_000 });
    const timedOut = expect(slow).rejects.toThrow(/^Request timeout after 2000ms for requestId: [0-9a-f-]{36}$/);
    await vi.advanceTimersByTimeAsync(2_000);
    await timedOut;

    const cut = realtime().requestResponse({ type: 'edge:cd', payload: {} }, 'edge:cd_response');
    await settle();
    ws.serverClose(1006);
    await expect(cut).rejects.toThrow('WebSocket connection reset');
  });

  it('binary frames go ahead of their message; a wrong id length is refused', async () => {
    const { packBinaryFrame } = await import('./binaryFrame');
    const ws = await connected();
    const id = '0123456789abcdef0123456789abcdef0123';
    realtime()
      .requestResponse({ type: 'block:save', payload: {} }, 'block:save_result', { binaryFrames: [packBinaryFrame(id, new Uint8Array([7, 8]))] })
      .catch(() => {});
    await settle();
    const frame = ws.sent[0] as Uint8Array;
    expect(new TextDecoder().decode(frame.slice(0, 36))).toBe(id);
    expect([...frame.slice(36)]).toEqual([7, 8]);
    expect(typeof ws.sent[1]).toBe('string');
    expect(() => packBinaryFrame('short', new Uint8Array())).toThrow('packBinaryFrame: id must be 36 chars, got 5');
  });

  it('sends nothing on a closed socket and rejects requests with "WebSocket not connected"', async () => {
    const call = realtime().requestResponse({ type: 'edge:cd', payload: {} }, 'edge:cd_response');
    const rejected = expect(call).rejects.toThrow('WebSocket not connected');
    FakeWebSocket.latest().fail();
    await rejected;
    realtime().send({ type: 'todo:queue_cancel', payload: {} });
    expect(FakeWebSocket.latest().sent).toEqual([]);
  });
});
