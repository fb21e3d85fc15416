// Telling the user where dropped folders went: they are not attachments.
import { showSuccess } from '../../../components/ui/toast';

export function announceFolders(added: readonly { name: string }[]): void {
  if (added.length === 0) return;
  const names = added.map((f) => `"${f.name}"`).join(', ');
  showSuccess(added.length === 1 ? 'Folder added' : 'Folders added', `${names} ${added.length === 1 ? 'is' : 'are'} now among this browser's folders (Settings → Context).`);
}
