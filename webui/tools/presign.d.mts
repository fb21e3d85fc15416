import type { Plugin } from 'vite';
export function renderPresign(): Promise<string>;
export function presignPlugin(): Plugin;
