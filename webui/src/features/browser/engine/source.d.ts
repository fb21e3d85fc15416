// The engine built as its own bundle (tools/cdp-engine.mjs): the installer function's text.
declare module 'virtual:quellmoth-cdp-engine' {
  const source: string;
  export default source;
}
