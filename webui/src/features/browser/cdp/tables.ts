// Which CDP methods are answered where: acknowledged here, refused, or run in the page by the
// in-page engine. Methods in none of these answer an empty result.
export const ACKNOWLEDGED = new Set([
  'Page.enable',
  'Page.disable',
  'Page.setLifecycleEventsEnabled',
  'Runtime.enable',
  'Runtime.disable',
  'Network.enable',
  'Network.disable',
  'Log.enable',
  'Log.disable',
  'Performance.enable',
  'Performance.disable',
  'Inspector.enable',
  'Inspector.disable',
]);

const REFUSED = new Set(['DOM.setFileInputFiles', 'Emulation.setFocusEmulationEnabled', 'Browser.setDownloadBehavior']);
const REFUSED_DOMAINS = ['Browser.', 'SystemInfo.', 'Tethering.', 'Tracing.'];

export function refused(method: string): boolean {
  return REFUSED.has(method) || (method !== 'Browser.getVersion' && REFUSED_DOMAINS.some((d) => method.startsWith(d)));
}

export function unsupported(method: string): Error {
  return new Error(`${method} is unsupported by the Scramjet CDP shim.`);
}

// The engine also releases remote objects: a client that releases what it no longer needs keeps
// the page's tables small.
export const IN_PAGE = new Set([
  'DOM.enable',
  'DOM.getDocument',
  'DOM.querySelector',
  'DOM.describeNode',
  'DOM.resolveNode',
  'DOM.getBoxModel',
  'DOM.getContentQuads',
  'DOM.scrollIntoViewIfNeeded',
  'Accessibility.enable',
  'Accessibility.getFullAXTree',
  'Runtime.runIfWaitingForDebugger',
  'Runtime.evaluate',
  'Runtime.callFunctionOn',
  'Runtime.getProperties',
  'Runtime.releaseObject',
  'Runtime.releaseObjectGroup',
  'Input.dispatchMouseEvent',
  'Input.dispatchKeyEvent',
  'Input.insertText',
  'Page.getNavigationHistory',
]);

// A page that cannot tell its layout is taken for a 1280 x 720 viewport at the top.
export function fallbackLayoutMetrics() {
  const viewport = { pageX: 0, pageY: 0, clientWidth: 1280, clientHeight: 720 };
  const content = { x: 0, y: 0, width: 1280, height: 720 };
  return {
    layoutViewport: viewport,
    cssLayoutViewport: viewport,
    visualViewport: { offsetX: 0, offsetY: 0, ...viewport, scale: 1, zoom: 1 },
    contentSize: content,
    cssContentSize: content,
  };
}
