// The payment provider's hosted pages (checkout, an invoice to pay). The desktop application
// hands them to the system browser and stays where it is; a browser tab goes to the page, which
// returns to the application when it is done. Only web addresses are followed.
import { isDesktop } from '../../../lib/desktop/setting';
import { createLogger } from '../../../lib/logger';
import { openLink } from '../../../entities/workspace';

const log = createLogger('billing');

export function openHostedPage(url: string): void {
  if (isDesktop()) {
    openLink(url);
    return;
  }
  if (!/^https?:\/\//i.test(url)) {
    log.warn('refused hosted page that is not a web address:', url);
    return;
  }
  window.location.assign(url);
}
