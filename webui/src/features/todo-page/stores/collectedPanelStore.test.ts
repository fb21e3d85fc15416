import { beforeEach, describe, expect, it } from 'vitest';
import { shownViewOf, useCollectedPanelStore } from './collectedPanelStore';

const s = () => useCollectedPanelStore.getState();

beforeEach(() => useCollectedPanelStore.setState({ entries: {}, holders: {}, shown: {} }));

describe('side panel store', () => {
  it('counts preview and terminal requests; a terminal on the same machine is only selected and focused again', () => {
    s().openPreview('t', 'http://a');
    s().openPreview('t', 'http://b');
    expect(s().entries.t).toMatchObject({ view: 'preview', requestedPreview: { url: 'http://b', nonce: 2 } });
    s().openTerminal('t', { deviceId: 'd1', cwd: '/src' });
    s().setView('t', 'changes');
    s().openTerminal('t', { deviceId: 'd1', cwd: '/other' });
    expect(s().entries.t).toMatchObject({ view: 'terminal', terminalTarget: { deviceId: 'd1', cwd: '/src', nonce: 1 } });
    s().openTerminal('t', { deviceId: 'd2' });
    expect(s().entries.t?.terminalTarget).toEqual({ deviceId: 'd2', nonce: 2, focus: 3 });
  });

  it('an update that changes nothing leaves the store as it was', () => {
    s().setView('t', 'changes');
    const before = useCollectedPanelStore.getState();
    s().setView('t', 'changes');
    s().reportShown('t', 'i1', null);
    s().close('none');
    expect(useCollectedPanelStore.getState()).toBe(before);
  });

  it('lives while a page holds it; reports the first page\'s shown view', () => {
    s().acquire('t', 'i1');
    s().acquire('t', 'i2');
    s().setView('t', 'agents');
    s().reportShown('t', 'i1', null);
    s().reportShown('t', 'i2', 'agents');
    expect(shownViewOf('t')).toBe('agents');
    s().release('t', 'i1');
    expect(s().entries.t?.view).toBe('agents');
    s().release('t', 'i2');
    expect(s().entries.t).toBeUndefined();
    expect(shownViewOf('t')).toBeNull();
  });
});
