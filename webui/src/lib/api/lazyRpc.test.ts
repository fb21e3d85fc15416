import { describe, expect, it } from 'vitest';
import { rpcQueryKey } from './lazyRpc';
import { trpc } from './trpc';

describe('rpcQueryKey', () => {
  // The user's record is written under these keys before the integration is loaded and read
  // through it afterwards: both must name the same cache entry.
  it.each([
    ['user.profile', {}, trpc.user.profile.queryKey({})],
    ['settings.getUserSettings', {}, trpc.settings.getUserSettings.queryKey({})],
    ['todo.get', { todoId: 't1' }, trpc.todo.get.queryKey({ todoId: 't1' })],
  ])('%s is the integration own key', (path, input, key) => {
    expect(rpcQueryKey(path, input)).toEqual(key);
  });
});
