import type { Plugin } from 'vite';
export function workerResolvePlugin(): Plugin;
