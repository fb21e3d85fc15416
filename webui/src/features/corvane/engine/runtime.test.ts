import { afterEach, describe, expect, it } from 'vitest';
import { loadVoiceRuntime, setRuntimeLoaderForTest } from './runtime';

const MANIFEST = {
  ort: { url: '/vendor/ort/ort.wasm.min.js', integrity: 'sha384-ort' },
  vad: { url: '/vendor/vad/bundle.min.js', integrity: 'sha384-vad' },
  ortBase: '/vendor/ort/',
  vadBase: '/vendor/vad/',
};

const scripts = () => [...document.head.querySelectorAll<HTMLScriptElement>('script[data-voice-runtime]')];
const settle = async (url: string, kind: 'load' | 'error') => {
  for (let i = 0; i < 50 && !scripts().some((s) => s.dataset.voiceRuntime === url); i++) await new Promise((r) => setTimeout(r, 0));
  const el = scripts().find((s) => s.dataset.voiceRuntime === url);
  if (!el) throw new Error(`no script for ${url}`);
  el.dispatchEvent(new Event(kind));
};

afterEach(() => {
  setRuntimeLoaderForTest(null);
  scripts().forEach((s) => s.remove());
  delete (globalThis as { ort?: unknown }).ort;
});

describe('the voice runtime loader', () => {
  it('loads the runtime, then the detector, pinned by integrity from the own origin, once per page', async () => {
    setRuntimeLoaderForTest(null, MANIFEST);
    const first = loadVoiceRuntime();
    const second = loadVoiceRuntime();
    expect(second).toBe(first);
    await settle(MANIFEST.ort.url, 'load');
    (globalThis as { ort?: unknown }).ort = { env: { wasm: {} } };
    await settle(MANIFEST.vad.url, 'load');
    const runtime = await first;
    expect(runtime.ort).toEqual({ env: { wasm: { wasmPaths: '/vendor/ort/' } } });
    expect(scripts().map((s) => [s.getAttribute('src'), s.integrity, s.crossOrigin])).toEqual([
      ['/vendor/ort/ort.wasm.min.js', 'sha384-ort', 'anonymous'],
      ['/vendor/vad/bundle.min.js', 'sha384-vad', 'anonymous'],
    ]);
    expect(await loadVoiceRuntime()).toBe(runtime);
  });

  it('a failed load says which address failed, and the next call tries again', async () => {
    setRuntimeLoaderForTest(null, MANIFEST);
    const failed = loadVoiceRuntime();
    await settle(MANIFEST.ort.url, 'error');
    await expect(failed).rejects.toThrow('Failed to load /vendor/ort/ort.wasm.min.js');
    expect(scripts()).toHaveLength(0);
    const retry = loadVoiceRuntime();
    expect(retry).not.toBe(failed);
    await settle(MANIFEST.ort.url, 'load');
    await settle(MANIFEST.vad.url, 'error');
    await expect(retry).rejects.toThrow('Failed to load /vendor/vad/bundle.min.js');
  });
});
