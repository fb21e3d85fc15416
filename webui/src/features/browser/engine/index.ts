// The in-page engine as the text of its installer function, "function(){...}": sent into a page
// and called there, it defines `window.__quellmothCdp` unless the page has one already.
export { default as engineSource } from 'virtual:quellmoth-cdp-engine';
