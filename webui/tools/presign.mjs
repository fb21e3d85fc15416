// Puts the desktop's sign-in screen into the start document, rendered by tools/presign-render.mjs
// from the application's own components, in front of the root the application mounts into. It
// waits in a template: only a window that shows it (public/boot.js) places it in the document,
// so no other page finds its dialog, its overlay or its fields.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const ROOT = '<div id="root"></div>';

async function renderPresign() {
  const { stdout } = await promisify(execFile)(process.execPath, [path.join(here, 'presign-render.mjs')], { maxBuffer: 1 << 20 });
  if (!stdout.startsWith('<div id="presign">')) throw new Error(`the sign-in screen did not render: ${stdout.slice(0, 200)}`);
  return stdout;
}

const PRESIGN_TEMPLATE_ID = 'presign-template';

// The template, and the start document's call that places it, right there while the document
// is parsed, so the first frame already has it.
export function presignHtml(markup) {
  return `<template id="${PRESIGN_TEMPLATE_ID}">${markup}</template><script>window.__quellmothPlacePresign && window.__quellmothPlacePresign();</script>`;
}

export function presignPlugin() {
  return {
    name: 'quellmoth-presign',
    apply: 'build',
    async transformIndexHtml(html) {
      if (!html.includes(ROOT)) throw new Error(`no ${ROOT} in the start document`);
      return html.replace(ROOT, presignHtml(await renderPresign()) + ROOT);
    },
  };
}
