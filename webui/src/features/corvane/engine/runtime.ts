// The voice-activity detector and its ONNX runtime, loaded once per page by script elements from
// the application's own origin, each pinned by its integrity hash. A failed load is forgotten so
// that a later start tries again.
import manifest from 'virtual:quellmoth-voice-runtime';

export interface VoiceRuntime {
  vad: unknown;
  ort: unknown;
  // Where the detector finds its worklet and model, and the runtime its WebAssembly.
  vadBase: string;
  ortBase: string;
}

export type RuntimeManifest = typeof manifest;
export type RuntimeScript = RuntimeManifest['vad'];

type ScriptLoader = (script: RuntimeScript) => Promise<void>;

function appendScript({ url, integrity }: RuntimeScript): Promise<void> {
  return new Promise((resolve, reject) => {
    const el = document.createElement('script');
    el.src = url;
    el.integrity = integrity;
    el.crossOrigin = 'anonymous';
    el.async = false;
    el.dataset.voiceRuntime = url;
    el.onload = () => resolve();
    el.onerror = () => {
      el.remove();
      reject(new Error(`Failed to load ${url}`));
    };
    document.head.appendChild(el);
  });
}

let pending: Promise<VoiceRuntime> | null = null;
let loader: ScriptLoader = appendScript;
let source: RuntimeManifest = manifest;

export function loadVoiceRuntime(): Promise<VoiceRuntime> {
  if (!pending) {
    pending = (async () => {
      // The detector's bundle finds the runtime as a page global.
      await loader(source.ort);
      await loader(source.vad);
      const g = globalThis as { ort?: { env?: { wasm?: { wasmPaths?: string } } }; vad?: unknown };
      if (g.ort?.env?.wasm) g.ort.env.wasm.wasmPaths = source.ortBase;
      return { vad: g.vad, ort: g.ort, vadBase: source.vadBase, ortBase: source.ortBase };
    })();
    pending.catch(() => {
      pending = null;
    });
  }
  return pending;
}

// Tests replace how scripts load and what is loaded.
export function setRuntimeLoaderForTest(next: ScriptLoader | null, nextManifest: RuntimeManifest | null = null): void {
  loader = next ?? appendScript;
  source = nextManifest ?? manifest;
  pending = null;
}
