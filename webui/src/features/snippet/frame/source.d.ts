// A frame script built as its own bundle (tools/frame-scripts.mjs): the text of an expression whose
// value is the script's function.
declare module 'virtual:quellmoth-frame-script/*' {
  const source: string;
  export default source;
}
