import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../../testing/fakeWebSocket';
import { getTabId } from '../api/tabId';
import { configureRealtime, otherFrontends, presenceSettingChanged, realtime, reportPresence, resetRealtime } from './index';
import { resetRealtimeServices } from './services';

let shown: string[];
let allowed: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  FakeWebSocket.reset();
  shown = ['t1'];
  allowed = true;
  configureRealtime({ userSetting: (n) => (n === 'showOpenElsewhere' ? allowed : undefined), shownTodos: () => ({ todoIds: shown }) });
});

afterEach(() => {
  resetRealtime();
  resetRealtimeServices();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const reports = (ws: FakeWebSocket) => ws.sentJson().filter((m) => m.type === 'frontend:presence_report').map((m) => m.payload);

it('a hello on confirmation, then only changes; another frontend\'s hello asks again; off says bye; the map empties on close', async () => {
  void realtime().connect();
  const ws = FakeWebSocket.latest();
  ws.confirm();
  await vi.advanceTimersByTimeAsync(0);
  reportPresence();
  shown = ['t1', 't2'];
  reportPresence();
  reportPresence();
  ws.receive({ type: 'frontend:presence', payload: { presence: { frontendId: 'other', todoIds: ['t9'] }, hello: true } });
  ws.receive({ type: 'frontend:presence', payload: { presence: { frontendId: getTabId(), todoIds: ['mine'] } } });
  expect(otherFrontends()).toEqual([{ frontendId: 'other', todoIds: ['t9'] }]);
  presenceSettingChanged(false);
  const platform = reports(ws)[0]!.platform;
  expect(reports(ws)).toEqual([
    { platform, todoIds: ['t1'], hello: true },
    { platform, todoIds: ['t1', 't2'] },
    { platform, todoIds: ['t1', 't2'], hello: true },
    { platform, todoIds: [], bye: true },
  ]);
  ws.serverClose(1006);
  expect(otherFrontends()).toEqual([]);
  allowed = false;
  reportPresence(true);
  expect(reports(ws)).toHaveLength(4);
});
