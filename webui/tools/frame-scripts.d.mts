import type { Plugin } from 'vite';
export const FRAME_SCRIPT_MODULE: string;
export const FRAME_SCRIPT_DIR: string;
export function buildFrameScript(name: string, options?: { minify?: boolean }): Promise<string>;
export function frameScriptPlugin(): Plugin;
