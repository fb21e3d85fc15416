// One CDP request of the agent, answered as a small browser would: target methods from the tabs,
// page-level methods through the tab's frame, DOM, accessibility, runtime and input by the
// in-page engine. A method nobody knows answers an empty result: clients send such methods while
// attaching and must not fail on them.
import { errorText } from '../../../lib/errors';
import { scramjetLog } from '../logs';
import type { MethodHost } from './host';
import { ACKNOWLEDGED, fallbackLayoutMetrics, IN_PAGE, refused, unsupported } from './tables';
import { BLANK, isHttpAddress } from '../address';
import { BROWSER_TARGET, loaderIdOf, normalizeNavigateUrl, sessionIdOf } from './targets';

const log = scramjetLog;
type Params = Record<string, unknown>;

async function targetMethod(s: MethodHost, method: string, p: Params, sessionId: unknown): Promise<unknown> {
  switch (method) {
    case 'Target.setAutoAttach':
      // On a page's session it asks for that page's own children (frames, workers), which a tab
      // has none of: the tabs are announced by the browser-level request alone.
      if (typeof sessionId === 'string' && sessionId) return {};
      s.autoAttach = Boolean(p.autoAttach);
      if (s.autoAttach) for (const id of s.targetIds()) s.attach(id, true);
      return {};
    case 'Target.setDiscoverTargets':
      if (p.discover === true) {
        // A client begins by discovering the targets: it has heard of no attachment yet, even
        // when one that just left heard of them all a moment ago.
        s.clientStarts();
        for (const id of s.targetIds()) s.emit('Target.targetCreated', { targetInfo: s.targetInfo(id) });
      }
      return {};
    case 'Target.getTargets':
      return { targetInfos: s.targetIds().map((id) => s.targetInfo(id)) };
    case 'Target.getTargetInfo': {
      const id = s.targetOf(p, sessionId);
      return { targetInfo: id ? s.targetInfo(id) : BROWSER_TARGET };
    }
    case 'Target.createTarget':
      return { targetId: await s.callbacks.openTab(normalizeNavigateUrl(p.url)) };
    case 'Target.attachToTarget':
      return { sessionId: s.attach(String(p.targetId)) };
    case 'Target.getBrowserContexts':
      return { browserContextIds: [] };
    case 'Target.activateTarget': {
      const id = String(p.targetId);
      s.callbacks.activateTab(id);
      if (!s.frameOf(id)) s.waitFrame(id).catch(() => undefined);
      return {};
    }
    case 'Target.closeTarget':
      s.callbacks.closeTab(String(p.targetId));
      return { success: true };
    case 'Target.detachFromTarget': {
      const tab = typeof p.targetId === 'string' ? p.targetId : s.targetIds().find((id) => sessionIdOf(id) === sessionId);
      if (tab) s.detach(tab);
      return {};
    }
    default:
      throw unsupported(method);
  }
}

// A size of 0 is no override in the protocol: that side follows the panel again. A placeholder
// that grows with its panel (a flex item) is held at an overridden height. The pane cannot be
// larger than the panel it is shown in: such a size is refused, never accepted and left undone.
function overrideSize(el: HTMLElement, p: Params): void {
  const room = el.parentElement;
  const wanted = (v: unknown) => (typeof v === 'number' && v > 0 ? v : 0);
  if (room && (wanted(p.width) > room.clientWidth + 0.5 || wanted(p.height) > room.clientHeight + 0.5)) {
    const asked = `${wanted(p.width) || 'the panel\'s'} x ${wanted(p.height) || 'the panel\'s'}`;
    throw new Error(
      `Emulation.setDeviceMetricsOverride: a ${asked} viewport does not fit the browser panel (${room.clientWidth} x ${room.clientHeight}); ask for at most that, or 0 x 0 for the panel's own size`,
    );
  }
  const side = (v: unknown) => (wanted(v) ? `${wanted(v)}px` : '');
  el.style.width = side(p.width);
  el.style.height = side(p.height);
  el.style.flex = el.style.height ? 'none' : '';
}

async function pageMethod(s: MethodHost, method: string, tab: string, p: Params): Promise<unknown> {
  switch (method) {
    case 'Page.getFrameTree':
      return { frameTree: { frame: s.frameDescription(tab, s.tab(tab)?.url || BLANK), childFrames: [] } };
    case 'Page.navigate': {
      const url = normalizeNavigateUrl(p.url);
      const frame = await s.waitFrame(tab);
      const state = s.stateOf(tab);
      state.sequence += 1;
      const loaderId = loaderIdOf(tab, state.sequence);
      state.pending = loaderId;
      try {
        await frame.navigate(url);
      } catch (e) {
        if (state.pending === loaderId) state.pending = null;
        throw e;
      }
      return { frameId: tab, loaderId };
    }
    case 'Page.reload':
      (await s.waitFrame(tab)).reload();
      return {};
    case 'Page.stopLoading':
      return {};
    case 'Page.navigateToHistoryEntry': {
      const frame = await s.waitFrame(tab);
      const entry = Number(p.entryId);
      if (entry < 0) frame.back();
      else if (entry > 0) frame.forward();
      return {};
    }
    case 'Page.getLayoutMetrics': {
      const frame = s.frameOf(tab);
      if (!frame) return fallbackLayoutMetrics();
      try {
        return await frame.rpc(method, p);
      } catch (e) {
        if (errorText(e).includes('not handled')) return fallbackLayoutMetrics();
        throw e;
      }
    }
    case 'Page.captureScreenshot': {
      const answer = (await (await s.waitFrame(tab)).rpc(method, p)) as { data?: unknown };
      return { data: answer?.data };
    }
    case 'Page.createIsolatedWorld': {
      const name = typeof p.worldName === 'string' ? p.worldName : '';
      return { executionContextId: s.pageEvents.isolatedWorld(tab, s.tab(tab)?.url || BLANK, name, sessionIdOf(tab)) };
    }
    case 'Network.getCookies': {
      // Without addresses, those of the page the tab shows.
      const own = s.tab(tab)?.url || '';
      const urls = Array.isArray(p.urls) && p.urls.length ? p.urls : isHttpAddress(own) ? [own] : [];
      return (await s.waitFrame(tab)).rpc(method, { urls });
    }
    case 'Storage.getCookies':
    case 'Network.getAllCookies':
    case 'Network.clearBrowserCookies':
    case 'Storage.clearCookies':
    case 'Network.setCookie':
    case 'Network.setCookies':
    case 'Storage.setCookies':
    case 'Network.deleteCookies':
      return (await s.waitFrame(tab)).rpc(method, p);
    case 'Emulation.setDeviceMetricsOverride':
      overrideSize((await s.waitFrame(tab)).element, p);
      return {};
    case 'Emulation.clearDeviceMetricsOverride': {
      const frame = s.frameOf(tab);
      if (frame) overrideSize(frame.element, {});
      return {};
    }
    default:
      return undefined;
  }
}

export async function handleMethod(s: MethodHost, method: string, params: Params): Promise<unknown> {
  const { sessionId, tabId: _tabId, ...p } = params;
  const target = method.startsWith('Target.') ? '' : s.targetOf(p, sessionId);
  if (method === 'Browser.getVersion') {
    // The first request of a client that attaches without discovering targets first.
    s.clientStarts();
    return { protocolVersion: '1.3', product: 'Scramjet/1.0', revision: '0', userAgent: navigator.userAgent, jsVersion: '0' };
  }
  if (method.startsWith('Target.')) return targetMethod(s, method, p, sessionId);
  if (method === 'Runtime.enable' && target) s.pageEvents.enabled(target, s.tab(target)?.url || BLANK, sessionIdOf(target));
  if (method === 'Page.addScriptToEvaluateOnNewDocument' && typeof p.worldName === 'string' && p.worldName) s.pageEvents.worldOnNewDocument(target, p.worldName);
  if (ACKNOWLEDGED.has(method)) return {};
  if (refused(method)) throw unsupported(method);
  const answered = await pageMethod(s, method, target, p);
  if (answered !== undefined) return answered;
  if (IN_PAGE.has(method)) {
    const frame = await s.waitFrame(target);
    if (!method.startsWith('Input.')) return frame.rpc(method, p);
    // Input that makes the page go (Enter in a form, a click on a link) is delivered even when
    // the page is gone before its answer comes back: the navigation is the input's effect, not
    // a failure of it.
    try {
      return await frame.rpc(method, p);
    } catch (e) {
      if (errorText(e).includes('navigated away')) return {};
      throw e;
    }
  }
  log.debug(`${method} is not served; answering {}`);
  return {};
}
