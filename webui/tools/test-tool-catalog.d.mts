import type { Plugin } from 'vite';
export function testToolCatalog(options?: { always?: boolean }): Plugin;
