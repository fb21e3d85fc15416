// Where the backend lives. The API base is fixed at build time (VITE_QUELLMOTH_API_URL) and may be
// replaced once at start, before any client exists, by the desktop application's environment
// (QUELLMOTH_API_URL), so a local backend can be used without rebuilding the embedded web UI.
const BUILD_API_BASE: string = import.meta.env.VITE_QUELLMOTH_API_URL || 'https://api.quellmoth.com';

export const API_BASE_ENV_VAR = 'QUELLMOTH_API_URL';

export interface BackendSettings {
  BASE_URL_HTTP: string;
  BASE_URL: string;
  FRONTEND_URL: string;
  NO_AUTH_BASE_URL: string;
  API_BASE_URL: string;
  AUTH_BASE_URL: string;
  SITES_URL: string;
  WS_BASE_URL: string;
  PUBLISHABLE_KEY: string;
  EXTENSION_ID: string;
  GOOGLE_CLIENT_ID: string;
}

// An http(s) origin, optionally with a path, without a trailing slash; null for anything else.
export function normalizeApiBase(text: string): string | null {
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  if (url.username || url.password || url.search || url.hash) return null;
  return (url.origin + url.pathname).replace(/\/+$/, '');
}

export function deriveSettings(base: string): BackendSettings {
  const url = new URL(base);
  let frontend: string;
  if (url.hostname.startsWith('api.')) frontend = `${url.protocol}//${url.host.slice(4)}`;
  else if (url.hostname === 'localhost') frontend = `${url.protocol}//${url.hostname}:3000`;
  else frontend = `${url.protocol}//${url.host}`;
  return {
    BASE_URL_HTTP: base,
    BASE_URL: url.hostname,
    FRONTEND_URL: frontend,
    NO_AUTH_BASE_URL: `${base}/noauth/v1`,
    API_BASE_URL: `${base}/token/v1`,
    AUTH_BASE_URL: `${base}/cookie/v1`,
    SITES_URL: import.meta.env.VITE_QUELLMOTH_SITES_URL || 'https://sites.quellmoth.com',
    WS_BASE_URL: `${base.replace(/^http/, 'ws')}/ws/v1`,
    PUBLISHABLE_KEY: import.meta.env.VITE_QUELLMOTH_PUBLISHABLE_KEY || '',
    EXTENSION_ID: import.meta.env.VITE_QUELLMOTH_EXTENSION_ID || '',
    GOOGLE_CLIENT_ID: import.meta.env.VITE_QUELLMOTH_GOOGLE_CLIENT_ID || '',
  };
}

let current = deriveSettings(normalizeApiBase(BUILD_API_BASE) ?? 'https://api.quellmoth.com');

export function settings(): BackendSettings {
  return current;
}

// Start-up only: the clients read the settings when they are first created.
export function setApiBase(base: string): boolean {
  const normalized = normalizeApiBase(base);
  if (!normalized) return false;
  current = deriveSettings(normalized);
  return true;
}

// The origins a signed-in session may be handed to: this page's own and the service's.
export function knownOrigins(): string[] {
  const s = settings();
  const out = new Set<string>([new URL(s.BASE_URL_HTTP).origin, new URL(s.FRONTEND_URL).origin]);
  if (typeof window !== 'undefined' && window.location.origin && window.location.origin !== 'null') {
    out.add(window.location.origin);
  }
  return [...out];
}
