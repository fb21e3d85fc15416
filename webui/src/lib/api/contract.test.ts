// @vitest-environment node
// Every procedure the web UI's contract names exists in the stand-in backend, taking the same
// keys with the same optionality: the contract is types only, so it is read as source.
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseSync } from 'oxc-parser';
import { describe, expect, it } from 'vitest';
import { standInProcedureShapes, type InputShape } from '../../../../tests/backend/contract.js';

type Node = { type: string; [k: string]: unknown };
const isNode = (v: unknown): v is Node => typeof v === 'object' && v !== null && typeof (v as Node).type === 'string';

function interfaces(program: Node): Map<string, Node[]> {
  const out = new Map<string, Node[]>();
  const visit = (n: unknown) => {
    if (Array.isArray(n)) return n.forEach(visit);
    if (!isNode(n)) return;
    if (n.type === 'TSInterfaceDeclaration') out.set((n.id as { name: string }).name, (n.body as { body: Node[] }).body);
    for (const v of Object.values(n)) if (typeof v === 'object') visit(v);
  };
  visit(program);
  return out;
}

function shapeOfType(type: Node, named: Map<string, Node[]>): InputShape {
  const members = (list: Node[]): InputShape => ({
    kind: 'object',
    keys: Object.fromEntries(
      list
        .filter((m) => m.type === 'TSPropertySignature')
        .map((m) => [(m.key as { name: string }).name, !m.optional] as [string, boolean])
        .sort(([a], [b]) => a.localeCompare(b)),
    ),
  });
  if (type.type === 'TSTypeLiteral') return members(type.members as Node[]);
  if (type.type === 'TSTypeReference') {
    const name = (type.typeName as { name: string }).name;
    if (name === 'Record') {
      const value = (type.typeArguments as { params: Node[] }).params[1]!;
      return value.type === 'TSNeverKeyword' ? { kind: 'object', keys: {} } : { kind: 'record' };
    }
    const body = named.get(name);
    if (body) return members(body);
  }
  return { kind: 'other' };
}

// The procedures of the contract: "a.b" for every `.input(input<T>())` under nested routers, the
// namespaces' routers declared in files of their own beside the one that joins them.
function contractProcedures(): Record<string, InputShape> {
  const dir = fileURLToPath(new URL('./router/', import.meta.url));
  const programs = readdirSync(dir)
    .filter((f) => f.endsWith('.ts'))
    .map((f) => (parseSync(f, readFileSync(dir + f, 'utf8')) as unknown as { program: Node }).program);
  const named = new Map(programs.flatMap((p) => [...interfaces(p)]));
  const out: Record<string, InputShape> = {};
  const inputOf = (n: unknown): Node | null => {
    if (!isNode(n)) return null;
    if (n.type === 'CallExpression' && (n.callee as Node).type === 'Identifier' && (n.callee as { name: string }).name === 'input') {
      return ((n.typeArguments as { params: Node[] }).params[0] ?? null) as Node | null;
    }
    for (const v of Object.values(n)) {
      const found = Array.isArray(v) ? v.map(inputOf).find(Boolean) : typeof v === 'object' ? inputOf(v) : null;
      if (found) return found;
    }
    return null;
  };
  const routerObject = (n: Node): Node | null =>
    n.type === 'CallExpression' &&
    (n.callee as Node).type === 'MemberExpression' &&
    ((n.callee as { property: { name: string } }).property.name === 'router')
      ? ((n.arguments as Node[])[0] as Node)
      : null;
  const declared = new Map<string, Node>();
  const walk = (obj: Node, prefix: string) => {
    for (const prop of obj.properties as Node[]) {
      const key = `${prefix}${(prop.key as { name: string }).name}`;
      const value = prop.value as Node;
      const inner = value.type === 'Identifier' ? routerObject(declared.get(value.name as string)!) : routerObject(value);
      if (inner) walk(inner, `${key}.`);
      else {
        const type = inputOf(prop.value);
        out[key] = type ? shapeOfType(type, named) : { kind: 'none' };
      }
    }
  };
  const visit = (n: unknown) => {
    if (Array.isArray(n)) return n.forEach(visit);
    if (!isNode(n)) return;
    if (n.type === 'VariableDeclarator' && n.init) declared.set((n.id as { name: string }).name, n.init as Node);
    for (const v of Object.values(n)) if (typeof v === 'object') visit(v);
  };
  programs.forEach(visit);
  const app = declared.get('appRouter');
  const obj = app && routerObject(app);
  if (obj) walk(obj, '');
  return out;
}

describe('the backend contract', () => {
  it('names only procedures the stand-in has, with the same input shape', async () => {
    const contract = contractProcedures();
    const standIn = await standInProcedureShapes();
    // The whole catalogue the screens may call: 170 procedures in 28 routers.
    expect(Object.keys(contract).length).toBe(170);
    expect(new Set(Object.keys(contract).map((p) => p.split('.')[0])).size).toBe(28);
    const mismatches = Object.entries(contract)
      .filter(([path, shape]) => JSON.stringify(standIn[path] ?? 'missing') !== JSON.stringify(shape))
      .map(([path, shape]) => ({ path, contract: shape, standIn: standIn[path] ?? 'missing' }));
    expect(mismatches).toEqual([]);
  });
});
