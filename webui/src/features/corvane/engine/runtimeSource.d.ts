// The voice runtime's addresses, made at build time by tools/voice-runtime.mjs.
declare module 'virtual:quellmoth-voice-runtime' {
  const manifest: import('../../../../tools/voice-runtime.d.mts').RuntimeManifest;
  export default manifest;
}
