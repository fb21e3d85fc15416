// The snippet frame's scripts (src/features/snippet/frame/scripts/NAME.js, each a default-exported
// function): the UI reads a script as the module "virtual:quellmoth-frame-script/NAME", the text
// of an expression whose value is that function. The harness calls it inside the frame's document
// with its arguments.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildPageScript, pageScriptPlugin } from './page-script.mjs';

export const FRAME_SCRIPT_MODULE = 'virtual:quellmoth-frame-script/';
const here = path.dirname(fileURLToPath(import.meta.url));
export const FRAME_SCRIPT_DIR = path.resolve(here, '../src/features/snippet/frame/scripts');
const GLOBAL = '__qlmFrameScript';

export async function buildFrameScript(name, { minify = true } = {}) {
  const entry = path.join(FRAME_SCRIPT_DIR, `${name}.js`);
  if (!/^[a-zA-Z]+$/.test(name) || !existsSync(entry)) throw new Error(`no frame script "${name}" in ${FRAME_SCRIPT_DIR}`);
  const code = await buildPageScript(entry, { name: GLOBAL, minify });
  // The IIFE's global stays local to the expression: the snippet never sees the function.
  return `(function(){${code}\nreturn ${GLOBAL}})()`;
}

export function frameScriptPlugin() {
  return pageScriptPlugin(FRAME_SCRIPT_MODULE, (name) => buildFrameScript(name));
}
