// The browser's two loggers. Their warnings are the only report of a pane that could not be
// placed or of an agent connection that failed, so they print in every build.
import { createLogger } from '../../lib/logger';

export const nativeBrowserLog = createLogger('native-browser', { warnAlways: true });
export const scramjetLog = createLogger('scramjet', { warnAlways: true });
