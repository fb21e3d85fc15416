import { beforeEach, describe, expect, it } from 'vitest';
import { useTodoSessionPermissions } from './todoSessionPermissions';

const s = () => useTodoSessionPermissions.getState();

describe("a todo's session overrides", () => {
  beforeEach(() => useTodoSessionPermissions.setState({ entries: {} }));

  it('keeps allow patterns per todo, moves a pattern out of every list, and drops an emptied entry', () => {
    s().addAllow('t1', ['device:READ', 'device:BASH(cmd: ls *)']);
    s().set('t1', { model: 'gpt-5.5' });
    expect(s().entries.t1).toEqual({ permissions: { allow: ['device:READ', 'device:BASH(cmd: ls *)'], ask: [], deny: [] }, model: 'gpt-5.5' });
    s().removePattern('t1', 'device:READ');
    s().clear('t1', 'model');
    expect(s().entries.t1).toEqual({ permissions: { allow: ['device:BASH(cmd: ls *)'], ask: [], deny: [] } });
    s().removePattern('t1', 'device:BASH(cmd: ls *)');
    expect(s().entries).toEqual({});
  });

  it('lives in session storage under its key and version', () => {
    s().set('t2', { thinkingLevel: 'high' });
    expect(JSON.parse(sessionStorage.getItem('todo-session-permissions')!)).toEqual({ state: { entries: { t2: { thinkingLevel: 'high' } } }, version: 2 });
    s().clear('t2');
    expect(s().entries).toEqual({});
  });
});
