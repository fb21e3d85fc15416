import { afterEach, expect, it, vi } from 'vitest';
import { createLogger, setLoggingEnabled } from './logger';

afterEach(() => {
  vi.restoreAllMocks();
  setLoggingEnabled(false);
});

it('prints warnings of a module that asks for it in every build, and the others only while logging is on', () => {
  setLoggingEnabled(false);
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const debug = vi.spyOn(console, 'debug').mockImplementation(() => undefined);
  const always = createLogger('native-browser', { warnAlways: true });
  const quiet = createLogger('quiet');
  always.warn('browser_place a failed:', 'x');
  always.debug('not shown');
  quiet.warn('not shown');
  expect(warn.mock.calls).toEqual([['[native-browser]', 'browser_place a failed:', 'x']]);
  expect(debug).not.toHaveBeenCalled();
  setLoggingEnabled(true);
  quiet.warn('shown');
  expect(warn.mock.calls.at(-1)).toEqual(['[quiet]', 'shown']);
});
