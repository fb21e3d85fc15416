// Permission rules: lists of "{server}:{tool}" patterns that allow, ask or deny a tool call, how a
// rule matches a request, which of several matching rules decides, and how rule sets layer.
import type { PermissionLists } from '../api/router';

export type Decision = 'allow' | 'ask' | 'deny';
export const DECISIONS: readonly Decision[] = ['allow', 'ask', 'deny'];

// The lists as an agent's settings store them.
export type PermissionRules = PermissionLists;

// What a concrete request is matched against: the user's primary cloud device id, when known.
export interface MatchContext {
  cloudId?: string | null;
}

export const emptyRules = (): PermissionRules => ({ allow: [], ask: [], deny: [] });

// A stored record may lack lists or hold other values in them.
export function normalizeRules(rules: Partial<Record<Decision, unknown>> | null | undefined): PermissionRules {
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((p): p is string => typeof p === 'string') : []);
  return { allow: list(rules?.allow), ask: list(rules?.ask), deny: list(rules?.deny) };
}

export const hasAnyRule = (rules: PermissionRules | null | undefined): boolean =>
  !!rules && (rules.allow.length > 0 || rules.ask.length > 0 || rules.deny.length > 0);

const SERVER = /^[A-Za-z0-9_*-]+$/;

// The server and tool of a pattern. A text whose part before the first ":" is no server name
// (a tool form such as "BASH(cmd: a:b *)" has a colon inside) is a tool on any server.
export function parsePattern(pattern: string): { server: string; tool: string } {
  const colon = pattern.indexOf(':');
  if (colon > 0) {
    const server = pattern.slice(0, colon);
    if (SERVER.test(server)) return { server, tool: pattern.slice(colon + 1) };
  }
  return { server: '*', tool: pattern };
}

const globRegex = (glob: string) => new RegExp(`^${glob.split('*').map((s) => s.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('[^:]*')}$`);

// How specifically a rule's server names the request's server, or -1 when it does not match:
// "*" 0, a glob 1, "device" 2, "cloud" 3, the id itself 4.
function serverRank(rule: string, server: string, ctx: MatchContext = {}): number {
  if (rule === server) return 4;
  if (rule === '*') return 0;
  if (rule === 'cloud') return ctx.cloudId && server === ctx.cloudId ? 3 : -1;
  // "device" is any concrete device: not one of the pseudo servers.
  if (rule === 'device') return server !== 'builtin' && server !== 'cloud' && server !== '*' && server !== 'device' ? 2 : -1;
  if (rule.includes('*')) return globRegex(rule).test(server) ? 1 : -1;
  return -1;
}

// How specifically a rule's tool names the requested tool, or -1: "*" 0, a bare tool name that
// covers every argument form of that tool ("BASH" for "BASH(cmd: ls *)") 0.5, a prefix form
// ending in " *)" 1, the same text 2.
function toolRank(rule: string, tool: string): number {
  if (rule === tool) return 2;
  if (rule === '*') return 0;
  if (rule.endsWith(' *)') && tool.startsWith(rule.slice(0, -2))) return 1;
  if (/^[A-Za-z0-9_-]+$/.test(rule) && tool.startsWith(`${rule}(`)) return 0.5;
  return -1;
}

const SEVERITY: Record<Decision, number> = { allow: 0, ask: 1, deny: 2 };
export const stricter = (a: Decision, b: Decision): Decision => (SEVERITY[a] >= SEVERITY[b] ? a : b);

// The decision for one requested pattern: the most specific matching rule (server first, then
// tool) wins; at equal rank deny beats ask beats allow; with no match the fallback, else "ask".
// `tool` is the deciding rule's tool rank (null without one): 1 for a prefix form.
export function ruling(rules: PermissionRules, request: string, ctx: MatchContext = {}, fallback?: Decision): { decision: Decision; tool: number | null } {
  const req = parsePattern(request);
  let best: { s: number; t: number; d: Decision } | null = null;
  for (const d of DECISIONS) {
    for (const pattern of rules[d]) {
      const rule = parsePattern(pattern);
      const s = serverRank(rule.server, req.server, ctx);
      const t = s < 0 ? -1 : toolRank(rule.tool, req.tool);
      if (t < 0) continue;
      if (!best || s > best.s || (s === best.s && t > best.t)) best = { s, t, d };
      else if (s === best.s && t === best.t) best.d = stricter(best.d, d);
    }
  }
  return best ? { decision: best.d, tool: best.t } : { decision: fallback ?? 'ask', tool: null };
}

// Whether the rules allow one command's pattern: a program that runs others only by a rule for
// its exact words (or for every command), never by a prefix rule.
export function allowsCommand(rules: PermissionRules, request: string, exact: boolean, ctx: MatchContext, fallback?: Decision): Decision {
  const r = ruling(rules, request, ctx, fallback);
  return r.decision === 'allow' && exact && r.tool === 1 ? 'ask' : r.decision;
}

export const decide = (rules: PermissionRules, request: string, ctx: MatchContext = {}, fallback?: Decision): Decision =>
  ruling(rules, request, ctx, fallback).decision;

// merge(base, top): a pattern that top lists anywhere keeps top's decision; base's other
// patterns join their lists.
export function mergeRules(base: PermissionRules, top: PermissionRules): PermissionRules {
  const inTop = new Set([...top.allow, ...top.ask, ...top.deny]);
  const out = emptyRules();
  for (const d of DECISIONS) {
    out[d] = [...top[d]];
    for (const p of base[d]) if (!inTop.has(p) && !out[d].includes(p)) out[d].push(p);
  }
  return out;
}

// Puts a pattern in one list and takes it out of the other two; null clears it from all three.
export function setRule(rules: PermissionRules, pattern: string, decision: Decision | null): PermissionRules {
  const out = emptyRules();
  for (const d of DECISIONS) out[d] = rules[d].filter((p) => p !== pattern);
  if (decision) out[decision].push(pattern);
  return out;
}

// The shorthands the user sees for whole tools on any device.
export const SHORTHANDS: Readonly<Record<string, string>> = {
  'Bash(*)': 'device:BASH',
  'List(*)': 'device:LIST',
  'Write(*)': 'device:WRITE',
  'Update(*)': 'device:UPDATE',
  'Read(*)': 'device:READ',
};

export const expandShorthand = (text: string): string => SHORTHANDS[text.trim()] ?? text.trim();

// How a rule reads: the tool alone for "device", "builtin" and "cloud"; "{server name}: {tool}"
// for the others, with a known machine's name in place of its id.
export function displayPattern(pattern: string, serverName: (id: string) => string | undefined = () => undefined): string {
  const short = Object.entries(SHORTHANDS).find(([, p]) => p === pattern);
  if (short) return short[0];
  const { server, tool } = parsePattern(pattern);
  if (server === 'device' || server === 'builtin' || server === 'cloud') return tool;
  return `${serverName(server) ?? server}: ${tool}`;
}
