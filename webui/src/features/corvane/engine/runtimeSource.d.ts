// The voice runtime's addresses, made at build time by tools/voice-runtime.mjs.
declare module 'virtual:quellmoth-voice-runtime' {
  const manifest: {
    vad: { url: string; integrity: string };
    ort: { url: string; integrity: string };
    ortBase: string;
    vadBase: string;
  };
  export default manifest;
}
