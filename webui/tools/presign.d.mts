import type { Plugin } from 'vite';
export function renderPresign(): Promise<string>;
export const PRESIGN_TEMPLATE_ID: string;
export function presignHtml(markup: string): string;
export function presignPlugin(): Plugin;
