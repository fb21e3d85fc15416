import type { Plugin } from 'vite';
export const ENGINE_MODULE: string;
export const ENGINE_DIR: string;
export function buildCdpEngine(options?: { minify?: boolean }): Promise<string>;
export function cdpEnginePlugin(): Plugin;
