// The network events of a tab's main document, as a standard client reads them: the request of
// the navigation is named by the navigation's loader id, so that the client takes its response
// for the navigation's (page.goto() resolves to it).
import type { NativeDocumentResponse } from '../../../lib/desktop/ipc';

type Emit = (method: string, params: unknown) => void;

export function emitDocumentRequest(emit: Emit, tabId: string, loaderId: string, url: string, response: NativeDocumentResponse, timestamp: number): void {
  const common = { requestId: loaderId, loaderId, frameId: tabId, type: 'Document', timestamp };
  emit('Network.requestWillBeSent', {
    ...common,
    documentURL: url,
    request: { url, method: response.method, headers: {}, initialPriority: 'VeryHigh', referrerPolicy: 'strict-origin-when-cross-origin' },
    wallTime: timestamp,
    initiator: { type: 'other' },
    redirectHasExtraInfo: false,
    hasUserGesture: false,
  });
  const declared = Object.entries(response.headers).find(([name]) => name.toLowerCase() === 'content-length')?.[1];
  const length = Number(declared) || 0;
  emit('Network.responseReceived', {
    ...common,
    hasExtraInfo: false,
    response: {
      url,
      status: response.status,
      statusText: response.statusText,
      headers: response.headers,
      mimeType: response.mimeType,
      connectionReused: false,
      connectionId: 0,
      fromDiskCache: false,
      fromServiceWorker: false,
      encodedDataLength: length,
      securityState: url.startsWith('https:') ? 'secure' : 'insecure',
    },
  });
  emit('Network.loadingFinished', { requestId: loaderId, timestamp, encodedDataLength: length });
}
