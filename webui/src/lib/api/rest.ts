// The small REST client of the attachment endpoints under "/cookie/v1".
import { createLogger } from '../logger';
import { settings } from './settings';
import { getTabId } from './tabId';
import { bearerHeader } from './bearer';

const log = createLogger('api');

export function buildUrl(path: string, params?: Record<string, string>, base?: string): string {
  const url = (base ?? settings().AUTH_BASE_URL) + path;
  return params ? `${url}?${new URLSearchParams(params).toString()}` : url;
}

export function buildHeaders(body?: unknown, extra?: Record<string, string>): Record<string, string> {
  const headers: Record<string, string> = {};
  if (!(typeof FormData !== 'undefined' && body instanceof FormData)) headers['Content-Type'] = 'application/json';
  if (typeof window !== 'undefined') headers['x-tab-id'] = getTabId();
  Object.assign(headers, bearerHeader(), extra);
  return headers;
}

export interface RequestOptions {
  method?: string;
  body?: BodyInit | null;
  headers?: Record<string, string>;
  params?: Record<string, string>;
  base?: string;
}

export async function executeRequest(path: string, opts: RequestOptions = {}): Promise<Response> {
  const res = await fetch(buildUrl(path, opts.params, opts.base), {
    method: opts.method ?? 'GET',
    body: opts.body ?? null,
    headers: buildHeaders(opts.body, opts.headers),
    credentials: 'include',
  });
  if (!res.ok) {
    let message: string;
    try {
      const json = (await res.json()) as { message?: string };
      message = json?.message || 'Request failed';
    } catch {
      message = 'An error occurred';
    }
    log.error(`API error (${res.status}): ${path}`);
    throw new Error(`${message} (${res.status})`);
  }
  return res;
}

export async function authRequest<T = unknown>(path: string, opts: RequestOptions = {}): Promise<T | Record<string, never>> {
  const res = await executeRequest(path, opts);
  if (res.status === 204 || res.headers.get('content-length') === '0') return {};
  const text = await res.text();
  if (!text) return {};
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new Error('Invalid JSON response from server');
  }
}

export function authRequestBlob(path: string, opts: RequestOptions = {}): Promise<Response> {
  return executeRequest(path, opts);
}

export function invalidateAllSessions(): Promise<unknown> {
  return authRequest('/api/auth/revoke-other-sessions', { method: 'POST', base: settings().BASE_URL_HTTP, body: '{}' });
}

export interface Attachment {
  id: string;
  uri: string;
  data: Uint8Array;
  originalName: string;
  mimeType: string;
  fileSize: number;
  createdAt: number | null;
  modifiedAt: number | null;
  permissions: number | null;
  status: string;
  isPublic: boolean;
}

function intHeader(h: Headers, name: string): number | null {
  const v = h.get(name);
  if (v == null || v === '') return null;
  const n = Number.parseInt(v, 10);
  return Number.isFinite(n) ? n : null;
}

function decodeName(v: string | null): string {
  if (!v) return 'unknown';
  try {
    return decodeURIComponent(v);
  } catch {
    return v;
  }
}

export async function getAttachment(id: string): Promise<Attachment> {
  const res = await authRequestBlob(`/resources/attachments/${encodeURIComponent(id)}`);
  const data = new Uint8Array(await res.arrayBuffer());
  const h = res.headers;
  return {
    id,
    uri: h.get('X-Resource-URI') || `quellmoth:attachment/${id}`,
    data,
    originalName: decodeName(h.get('X-Attachment-Name')),
    mimeType: h.get('Content-Type') || 'application/octet-stream',
    fileSize: intHeader(h, 'X-Attachment-FileSize') ?? data.byteLength,
    createdAt: intHeader(h, 'X-Attachment-CreatedAt'),
    modifiedAt: intHeader(h, 'X-Attachment-ModifiedAt'),
    permissions: intHeader(h, 'X-Attachment-Permissions'),
    status: h.get('X-Attachment-Status') || 'NONE',
    isPublic: h.get('X-Attachment-IsPublic') === 'true',
  };
}

export interface RegisterOptions {
  originalName: string;
  mimeType?: string;
  isPublic?: boolean;
  agentSettingsId?: string;
  todoId?: string;
  parentUri?: string;
}

export async function registerAttachment(file: Blob, options: RegisterOptions): Promise<unknown> {
  const form = new FormData();
  const typed = new File([file], options.originalName, { type: options.mimeType || 'application/octet-stream' });
  form.append('file', typed, options.originalName);
  if (options.isPublic !== undefined) form.append('isPublic', String(options.isPublic));
  if (options.agentSettingsId) form.append('agentSettingsId', options.agentSettingsId);
  if (options.todoId) form.append('todoId', options.todoId);
  if (options.parentUri) form.append('parentUri', options.parentUri);
  return authRequest('/resources/register', { method: 'POST', body: form });
}
