// Puts the desktop's sign-in screen into the start document, rendered by tools/presign-render.mjs
// from the application's own components, in front of the root the application mounts into.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const ROOT = '<div id="root"></div>';

export async function renderPresign() {
  const { stdout } = await promisify(execFile)(process.execPath, [path.join(here, 'presign-render.mjs')], { maxBuffer: 1 << 20 });
  if (!stdout.startsWith('<div id="presign">')) throw new Error(`the sign-in screen did not render: ${stdout.slice(0, 200)}`);
  return stdout;
}

export function presignPlugin() {
  return {
    name: 'quellmoth-presign',
    apply: 'build',
    async transformIndexHtml(html) {
      if (!html.includes(ROOT)) throw new Error(`no ${ROOT} in the start document`);
      return html.replace(ROOT, (await renderPresign()) + ROOT);
    },
  };
}
