import type { Plugin } from 'vite';
export function buildPageScript(entry: string, options?: { name?: string; minify?: boolean }): Promise<string>;
export function pageScriptPlugin(prefix: string, load: (name: string) => Promise<string>): Plugin;
