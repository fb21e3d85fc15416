// Copying from the chat: the clipboard, a toast naming what was copied, and the tick.
import { showError, showSuccess } from '../../../components/ui/toast';
import { copyText } from '../../../lib/desktop/clipboard';

export async function copyWithToast(text: string, what: string): Promise<boolean> {
  if (!text) return false;
  try {
    await copyText(text);
    showSuccess('Content copied', `${what} copied to clipboard.`);
    return true;
  } catch {
    showError('Failed to copy', `There was an error copying the ${what.toLowerCase()} to clipboard.`);
    return false;
  }
}
