import { describe, expect, it } from 'vitest';
import { decide } from '../../../lib/permissions';
import { effectiveMachineConfigs, effectiveSettings } from './effective';
import { thinkingLevels } from './thinkingLevels';

describe("an agent's effective settings for a todo", () => {
  const global = { model: 'claude-sonnet-4-6', thinkingLevel: 'low', permissions: { allow: ['device:READ', 'device:WRITE'], ask: [], deny: [] } };

  it('layers the global defaults, the agent and the todo override', () => {
    const agent = { id: 'a', name: 'A', permissions: { allow: [], ask: [], deny: ['device:WRITE'] } };
    const e = effectiveSettings(agent, global, { model: 'gpt-5.5', permissions: { allow: ['device:WRITE'], ask: [], deny: [] } });
    expect(e).toMatchObject({ model: 'gpt-5.5', modelInherited: false, thinkingLevel: 'low', thinkingInherited: true });
    expect(decide(e.permissions, 'dev:WRITE')).toBe('allow');
    expect(decide(effectiveSettings(agent, global, null).permissions, 'dev:WRITE')).toBe('deny');
    expect(decide(effectiveSettings(agent, global, null).permissions, 'dev:READ')).toBe('allow');
  });

  it('shows a model as inherited only when the global defaults supply it', () => {
    expect(effectiveSettings({ model: '' }, global, {})).toMatchObject({ model: 'claude-sonnet-4-6', modelInherited: true });
    expect(effectiveSettings({ model: 'x' }, global, {})).toMatchObject({ model: 'x', modelInherited: false });
    expect(effectiveSettings({}, {}, {})).toMatchObject({ model: null, modelInherited: false });
  });

  it('fills in online machines the agent leaves open', () => {
    const catalogue = {
      cloudId: null,
      devices: [
        { id: 'd1', name: 'a', status: 'ONLINE' as const, workspacePaths: ['/x'] },
        { id: 'd2', name: 'b', status: 'OFFLINE' as const, workspacePaths: ['/y'] },
      ],
      edges: [{ id: 'e1', status: 'ONLINE', workspacePaths: ['/z'] }],
    };
    const open = effectiveMachineConfigs({}, catalogue, [{ id: 'page', workspacePaths: ['/here'] }]);
    expect(Object.keys(open.edgesMcpConfigs)).toEqual(['e1', 'page']);
    expect(open.devicesConfig).toEqual({ d1: { workspacePaths: ['/x'] } });
    const set = effectiveMachineConfigs({ edgesMcpConfigs: {}, devicesConfig: { d1: { enabled: false } } }, catalogue);
    expect(set).toEqual({ edgesMcpConfigs: {}, devicesConfig: { d1: { enabled: false } } });
  });
});

describe('thinking levels', () => {
  it.each([
    ['claude-sonnet-4-6', ['none', 'low', 'medium', 'high']],
    ['anthropic/Claude-Opus-4.6 (preview)', ['none', 'low', 'medium', 'high', 'max']],
    ['gemini-3-pro-preview', ['low', 'high']],
    ['gpt-5.5', ['low', 'medium', 'high', 'xhigh']],
    ['claude-fable-5-1', ['low', 'medium', 'high', 'xhigh', 'max']],
    ['claude-fable-6', []],
    ['standard', []],
  ])('%s', (model, levels) => {
    expect(thinkingLevels(model)).toEqual(levels);
  });
});
