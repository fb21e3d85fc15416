// Incoming messages after request matching: topics go to their cache handler; agent requests
// to the capability layer that registers for them.
import { notifyManager } from '@tanstack/react-query';
import { createLogger } from '../logger';
import type { RealtimeMessage } from './messageTypes';
import { TOPICS } from './messageTypes';
import { topicHandlers } from './topics';
import { services } from './services';
import { reportPresence } from './presence';

const log = createLogger('realtime');
const warnedTopics = new Set<string>();
let agentRequests: ((message: RealtimeMessage) => void) | null = null;

export function onAgentFunctionCall(fn: ((message: RealtimeMessage) => void) | null): void {
  agentRequests = fn;
}

export function dispatchMessage(message: RealtimeMessage): void {
  const payload = (message.payload ?? {}) as Record<string, unknown>;
  if (TOPICS.has(message.type)) {
    const handler = topicHandlers[message.type];
    if (!handler) {
      if (!warnedTopics.has(message.type)) {
        warnedTopics.add(message.type);
        log.warn(`Topic "${message.type}" is in TOPICS but has no handler — message dropped`);
      }
      return;
    }
    try {
      // One message can write several cache entries (every list holding the todo, its snapshot,
      // an invalidation); their views hear of them together, so the page renders once for it.
      notifyManager.batch(() => handler(payload));
    } catch (e) {
      log.error(`Handler of ${message.type} failed:`, e, payload);
    }
    return;
  }
  if (message.type === 'FUNCTION_CALL_REQUEST_AGENT') {
    agentRequests?.(message);
    return;
  }
  if (message.type === 'connected_frontend') {
    services().confirmedUser(typeof payload.userId === 'string' ? payload.userId : null);
    reportPresence(true);
    return;
  }
  if (!('requestId' in payload)) log.warn(`Unknown message type: ${message.type}`);
}
