import type { Plugin } from 'vite';
export const RUNTIME_MODULE: string;
export interface RuntimeScript {
  url: string;
  integrity: string;
}
export interface RuntimeManifest {
  vad: RuntimeScript;
  ort: RuntimeScript;
  ortBase: string;
  vadBase: string;
}
export function runtimeFiles(): { url: string; file: string; script?: string; type: string }[];
export function runtimeManifest(): RuntimeManifest;
export function voiceRuntimePlugin(): Plugin;
