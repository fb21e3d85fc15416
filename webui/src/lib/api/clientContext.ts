// The record sent with every backend request as "x-client-context": who is asking, from which
// shell, screen and machine.
import { isDesktop, isEmbedded, isMobileShell } from '../desktop/setting';
import { browserPlatformGuess } from '../desktop/setting';
import { readStorage } from '../storage';
import { getTabId } from './tabId';

export const DESKTOP_PLATFORM_TAG = 'desktop';
export const LOCAL_DEVICE_KEY = 'quelmo_local_device';

export interface HostInfo {
  os: string;
  arch?: string;
  osVersion?: string;
  cores?: number;
  screen: string;
  gpu?: string;
}

export interface ClientContext {
  client: 'desktop' | 'mobile' | 'extension' | 'web';
  surface: 'mobile' | 'desktop';
  locale: string;
  timezone: string;
  platform: string;
  theme: 'light' | 'dark';
  input: 'touch' | 'pointer';
  viewport: string;
  localDeviceId?: string;
  localDeviceOverride?: string;
  host?: HostInfo;
  localBrowserDeviceId?: string;
  browserBindingProof?: string;
  frontendId: string;
  frontendKind: 'single-todo' | 'orchestrator';
}

// Set by the bridge supervisor; kept here so the context needs no import of it.
let localDeviceIdSource: () => string = () => '';
export function setLocalDeviceIdSource(fn: () => string): void {
  localDeviceIdSource = fn;
}

interface HighEntropy {
  architecture?: string;
  platformVersion?: string;
}
let highEntropy: HighEntropy = {};
let highEntropyAsked = false;
function askHighEntropy(): void {
  if (highEntropyAsked) return;
  highEntropyAsked = true;
  const uad = (navigator as unknown as { userAgentData?: { getHighEntropyValues(h: string[]): Promise<HighEntropy> } })
    .userAgentData;
  uad
    ?.getHighEntropyValues(['architecture', 'platformVersion'])
    .then((v) => {
      highEntropy = v;
    })
    .catch(() => undefined);
}

let gpuText: string | null | undefined;
const GENERIC_GPU = /^(mozilla|generic|apple gpu|angle \(.*swiftshader)/i;
function gpu(): string | undefined {
  if (gpuText === undefined) {
    gpuText = null;
    try {
      const gl = document.createElement('canvas').getContext('webgl');
      const ext = gl?.getExtension('WEBGL_debug_renderer_info');
      const text = ext && gl ? String(gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) ?? '') : '';
      if (text && !GENERIC_GPU.test(text)) gpuText = text.slice(0, 120);
    } catch {
      gpuText = null;
    }
  }
  return gpuText ?? undefined;
}

interface Binding {
  frontendId?: unknown;
  expiresAt?: unknown;
  proof?: unknown;
  browserDeviceId?: unknown;
}

export function readBrowserBinding(text: string | null, tabId: string, now: number) {
  if (!text) return null;
  let b: Binding;
  try {
    b = JSON.parse(text) as Binding;
  } catch {
    return null;
  }
  if (!b || typeof b !== 'object') return null;
  if (b.frontendId !== tabId) return null;
  if (typeof b.expiresAt !== 'number' || b.expiresAt <= now) return null;
  if (typeof b.proof !== 'string' || !/^[0-9a-f]{64}$/.test(b.proof)) return null;
  if (typeof b.browserDeviceId !== 'string') return null;
  return { localBrowserDeviceId: b.browserDeviceId, browserBindingProof: b.proof };
}

export function buildClientContext(): ClientContext {
  askHighEntropy();
  const tabId = getTabId();
  const desktop = isDesktop();
  const mobile = isMobileShell();
  const client = desktop ? 'desktop' : mobile ? 'mobile' : isEmbedded() ? 'extension' : 'web';
  const root = document.documentElement;
  let timezone = 'UTC';
  try {
    timezone = Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
  } catch {
    /* keep UTC */
  }
  const ctx: ClientContext = {
    client,
    surface: window.innerWidth <= 768 ? 'mobile' : 'desktop',
    locale: navigator.language || 'en-US',
    timezone,
    platform: desktop ? DESKTOP_PLATFORM_TAG : mobile ? 'mobile' : 'web',
    theme: root.classList.contains('light') ? 'light' : 'dark',
    input: window.matchMedia?.('(pointer: coarse)').matches ? 'touch' : 'pointer',
    viewport: `${window.innerWidth}x${window.innerHeight}`,
    frontendId: tabId,
    frontendKind: mobile ? 'single-todo' : 'orchestrator',
  };
  const deviceId = desktop ? localDeviceIdSource() : '';
  if (deviceId) ctx.localDeviceId = deviceId;
  const override = readStorage('local', LOCAL_DEVICE_KEY);
  if (override) ctx.localDeviceOverride = override;
  const os = browserPlatformGuess(navigator.userAgent).platform;
  if (!mobile && os !== 'unknown') {
    const ratio = window.devicePixelRatio || 1;
    const host: HostInfo = {
      os,
      screen: `${Math.round(window.screen.width * ratio)}x${Math.round(window.screen.height * ratio)}`,
    };
    if (highEntropy.architecture === 'x86' || highEntropy.architecture === 'arm') host.arch = highEntropy.architecture;
    if (highEntropy.platformVersion) host.osVersion = highEntropy.platformVersion;
    if (navigator.hardwareConcurrency) host.cores = navigator.hardwareConcurrency;
    const g = gpu();
    if (g) host.gpu = g;
    ctx.host = host;
  }
  root.setAttribute('data-quellmoth-frontend-id', tabId);
  const binding = readBrowserBinding(root.getAttribute('data-quellmoth-browser-binding'), tabId, Date.now());
  if (binding) Object.assign(ctx, binding);
  // Keep the ordering of the record: frontendId and frontendKind come last.
  const { frontendId, frontendKind, ...rest } = ctx;
  return { ...rest, frontendId, frontendKind };
}

// JSON with every non-ASCII character escaped: header values must be byte strings, and a user
// agent's locale, a GPU name or a device id may not be.
export function headerJson(value: unknown): string {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

export function clientContextHeader(): string {
  return headerJson(buildClientContext());
}
