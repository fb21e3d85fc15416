import { describe, expect, it } from 'vitest';
import { emptyRules } from '../../../lib/permissions';
import { badgeOf, capabilityState, DEVICE_GROUPS, groupsFor, groupState, helpOf } from './permissionState';

const fs = DEVICE_GROUPS.find((g) => g.key === 'filesystem')!;

describe('a capability group', () => {
  it.each([
    [['allow', 'deny'], 'deny', 'MIX'],
    [['allow', 'ask', 'allow'], 'ask', 'MIX'],
    [['ask', 'deny'], 'deny', 'MIX'],
    [['allow', 'allow'], 'allow', 'AUTO'],
    [['ask'], 'ask', 'ASK'],
    [['deny', 'deny'], 'deny', 'OFF'],
  ] as const)('%j counts as %s and shows %s', (states, state, badge) => {
    const g = groupState(states);
    expect(g.state).toBe(state);
    expect(badgeOf(g)).toBe(badge);
  });

  it('reads its members from the rules on that machine, the machine id ranking above "device"', () => {
    const rules = { ...emptyRules(), allow: ['device:READ', 'device:LIST', 'pc1:WRITE'], deny: ['pc1:UPDATE'] };
    const g = capabilityState(rules, fs, 'pc1');
    expect(g).toEqual({ state: 'deny', mixed: true });
    expect(helpOf(g)).toBe('Some actions are on, others off');
    // Another machine: only the "device" rules apply, the rest asks.
    expect(capabilityState(rules, fs, 'pc2')).toEqual({ state: 'ask', mixed: true });
    expect(capabilityState({ ...emptyRules(), allow: ['device:*'] }, fs, 'pc2')).toEqual({ state: 'allow', mixed: false });
  });

  it('offers the sub-agent groups only on edges', () => {
    expect(groupsFor('device').map((g) => g.key)).toEqual(['filesystem', 'bash']);
    expect(groupsFor('edge').map((g) => g.key)).toEqual(['filesystem', 'bash', 'explore', 'review']);
  });
});
