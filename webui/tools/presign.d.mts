import type { Plugin } from 'vite';
export function presignHtml(markup: string): string;
export function presignPlugin(): Plugin;
