// Desktop services that start with the signed-in application: the bridge child, unless the
// process was started with "--no-daemon"; notices for the native panes' downloads.
import { useEffect, type ReactNode } from 'react';
import { createLogger } from '../../lib/logger';
import { platformApi } from '../../lib/desktop/platformApi';
import { startBridge } from '../../features/bridge';
import { watchPaneDownloads } from '../../features/downloads';

const log = createLogger('desktop');
let started = false;

export function DesktopProvider({ children }: { children?: ReactNode }) {
  useEffect(() => {
    if (started) return;
    started = true;
    void (async () => {
      const args = await platformApi.getCliArgs();
      if (args.includes('--no-daemon')) {
        log.info('bridge daemon disabled via --no-daemon');
        return;
      }
      try {
        await startBridge();
      } catch (e) {
        log.error('bridge failed to start', e);
      }
    })();
  }, []);
  useEffect(() => watchPaneDownloads(), []);
  return <>{children}</>;
}
