// Saving bytes the user asked for: a download of a temporary object URL, released after a
// minute. Everything is saved as a download, never opened in the page.
import { copyImage } from './desktop/clipboard';

const RELEASE_MS = 60_000;

export function saveBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.rel = 'noopener';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_MS);
}

// Where the clipboard takes no images it resolves false (the caller saves the file instead).
export const copyPng = copyImage;
