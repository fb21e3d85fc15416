// The agents' way onto this screen: a "FUNCTION_CALL_REQUEST_AGENT" runs one capability
// function and is answered with "FUNCTION_CALL_RESULT_AGENT". Only what the manifest admits is
// reachable; every failure becomes the answer's error text, never an exception to the socket.
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { onAgentFunctionCall, realtime, type RealtimeMessage } from '../../lib/realtime';
import { admittedControl, admittedSurface, MANIFEST, type ManifestEntry } from './manifest';
import { isBlockId, isTodoId } from '../../lib/ids';
import { parseChips, setChips, setPanel, type PanelContent } from '../../entities/surfaces';
import { controlGet, controlSet, defaultControlContext, type ControlContext } from './controls';
import { defaultUiContext, uiCall, type UiCallContext } from './uiCall';

const log = createLogger('capabilities');

export type CapabilityContext = ControlContext & UiCallContext;
export const defaultCapabilityContext: CapabilityContext = { ...defaultControlContext, ...defaultUiContext };

type Args = Record<string, unknown>;

// A text that reads as JSON is taken as that value; any other text stays text.
export function jsonOrText(value: unknown): unknown {
  if (typeof value !== 'string') return value;
  try {
    return JSON.parse(value);
  } catch {
    return value;
  }
}

// The target an entry names, checked against the kind the manifest gives it: agents write these
// texts, and a todo id goes into an address.
function target(entry: ManifestEntry, args: Args): string {
  if (typeof args.target !== 'string' || !args.target) throw new Error('target is required');
  const ok = entry.target === 'todoId' ? isTodoId(args.target) : isBlockId(args.target);
  if (!ok) throw new Error(`target must be a ${entry.target === 'todoId' ? 'todo id' : 'block id'}`);
  return args.target;
}

// A control's target where it has one; none given is the control's own business.
function controlTarget(entry: ManifestEntry, args: Args): unknown {
  return args.target === undefined || args.target === null ? args.target : target(entry, args);
}

function surfaceOf(args: Args) {
  const surface = admittedSurface(args.surface);
  const entry = MANIFEST.find((e) => e.kind === 'surface' && e.id === surface?.id);
  if (!surface || !entry) throw new Error(`Unknown surface: ${String(args.surface)}`);
  return { surface, entry };
}

function controlOf(args: Args) {
  const c = admittedControl(args.control);
  if (!c) throw new Error(`Unknown control: ${String(args.control)}`);
  return c;
}

function render(args: Args): { ok: true } {
  const { surface, entry } = surfaceOf(args);
  const todoId = target(entry, args);
  const content: PanelContent = surface.accepts.includes('json')
    ? { type: 'json', value: jsonOrText(args.content) }
    : { type: 'markdown', value: typeof args.content === 'string' ? args.content : JSON.stringify(args.content ?? '', null, 2) };
  if (surface.id === 'chat.prompt') setChips(todoId, parseChips(content.value));
  else setPanel(todoId, content);
  return { ok: true };
}

function clear(args: Args): { ok: true } {
  const { surface, entry } = surfaceOf(args);
  const todoId = target(entry, args);
  if (surface.id === 'chat.prompt') setChips(todoId, null);
  else setPanel(todoId, null);
  return { ok: true };
}

// Runs one capability function; resolves with its result or rejects with the refusal.
export async function dispatchCapability(functionName: string, rawArgs: unknown, ctx: CapabilityContext = defaultCapabilityContext): Promise<unknown> {
  const args = (rawArgs && typeof rawArgs === 'object' && !Array.isArray(rawArgs) ? rawArgs : {}) as Args;
  switch (functionName) {
    case 'surface_render':
      return render(args);
    case 'surface_clear':
      return clear(args);
    case 'control_get': {
      const c = controlOf(args);
      return { value: controlGet(c.id, controlTarget(c.manifest, args)) };
    }
    case 'control_set': {
      const c = controlOf(args);
      await controlSet(c.id, controlTarget(c.manifest, args), jsonOrText(args.value), ctx);
      return { ok: true };
    }
    case 'ui_call':
      return uiCall(args.method, args.params, ctx);
  }
  throw new Error(`Unknown frontend capability function: ${functionName}`);
}

export interface AgentRequest {
  requestId: string;
  agentId: string;
  edgeId: string;
  functionName: string;
  args: unknown;
}

export async function answerAgentRequest(payload: Partial<AgentRequest>, send: (m: RealtimeMessage) => void, ctx?: CapabilityContext): Promise<void> {
  const name = String(payload.functionName ?? '');
  const ids = { agentId: payload.agentId, requestId: payload.requestId, edgeId: payload.edgeId };
  let answer: Record<string, unknown>;
  try {
    const result = await dispatchCapability(name, payload.args ?? {}, ctx);
    answer = { ...ids, success: true, result };
  } catch (e) {
    log.warn(`Capability call failed: ${name}`, e);
    answer = { ...ids, success: false, error: errorText(e) };
  }
  send({ type: 'FUNCTION_CALL_RESULT_AGENT', payload: answer });
}

// Answers the agents' requests that arrive on the page's socket; once per page.
export function startCapabilities(): () => void {
  onAgentFunctionCall((message) => {
    void answerAgentRequest((message.payload ?? {}) as Partial<AgentRequest>, (m) => realtime().send(m));
  });
  return () => onAgentFunctionCall(null);
}
