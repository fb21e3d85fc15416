// Writing the system clipboard. In the desktop application the web view's own clipboard access
// stays off (it would cover every frame of the view, agents' content included), so the page
// writes through the native clipboard commands; a plain browser uses the Clipboard API.
import { invoke } from './ipc';
import { isDesktop } from './setting';

export async function copyText(text: string): Promise<void> {
  if (isDesktop()) {
    await invoke('plugin:clipboard-manager|write_text', { text });
    return;
  }
  await navigator.clipboard.writeText(text);
}

// Resolves false where the clipboard takes no images.
export async function copyImage(png: Blob): Promise<boolean> {
  if (isDesktop()) {
    await invoke('plugin:clipboard-manager|write_image', { image: toBase64(new Uint8Array(await png.arrayBuffer())) });
    return true;
  }
  if (typeof ClipboardItem === 'undefined' || !navigator.clipboard?.write) return false;
  await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
  return true;
}

function toBase64(bytes: Uint8Array): string {
  let bin = '';
  // In slices: one call with every byte as an argument overflows the stack on large images.
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin);
}
