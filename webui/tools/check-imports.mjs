// The import rule of webui/src: dependencies run one way, app -> features -> entities ->
// components, lib, config (and components -> lib, config; lib -> config). A feature or an entity
// is reached from outside only through its index.ts, and the features' imports of each other, like
// the entities' and the files', form no cycle. src/testing and code outside src are for tests alone.
// A feature takes from another only what places or opens its screens; what else features take
// from each other, and how high they stand on each other, may not grow past the ceiling kept in
// tools/import-ceiling.json (lower it as the figures fall).
//
//   node tools/check-imports.mjs [srcDir]    prints each violation and the features' figures;
//                                            exit status 1 on any violation
//   node tools/check-imports.mjs --borrowed  lists each name a feature takes from another that
//                                            is not a screen
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseSync } from 'oxc-parser';

const MAY_IMPORT = {
  app: ['app', 'features', 'entities', 'components', 'lib', 'config'],
  features: ['features', 'entities', 'components', 'lib', 'config'],
  entities: ['entities', 'components', 'lib', 'config'],
  components: ['components', 'lib', 'config'],
  lib: ['lib', 'config'],
  config: ['config'],
};
const SOURCE = /\.(tsx?|mjs|js)$/;
const TEST = /\.(test|agent-test)\.(tsx?|mjs|js)$/;
const RESOLVE_TRIES = ['', '.ts', '.tsx', '.js', '.mjs', '/index.ts', '/index.tsx'];

// The in-page CDP engine runs inside other sites' pages: nothing of the web UI may reach it.
const ENGINE = 'features/browser/engine';
const inside = (srcDir, dir, file) => !path.relative(path.join(srcDir, dir), file).startsWith('..');

// Modules private to their folder: product code elsewhere goes through the folder's face. The
// native contract describes the raw IPC global; lib/desktop/ipc.ts is the typed door to it.
const PRIVATE = [{ file: 'lib/desktop/native-contract.ts', folder: 'lib/desktop', face: 'lib/desktop/ipc.ts' }];

// The layers whose folders are units with one public index.ts each.
const UNITS = ['features', 'entities'];

// Where a file sits: its layer, and for a feature or an entity its name and whether it is the index.
export function place(srcDir, file) {
  const rel = path.relative(srcDir, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return { layer: 'outside' };
  const parts = rel.split(path.sep);
  if (parts.length === 1) return { layer: 'root' };
  const layer = parts[0];
  if (!UNITS.includes(layer) || parts.length < 3) return { layer };
  return { layer, feature: parts[1], isIndex: parts.length === 3 && /^index\.tsx?$/.test(parts[2]) };
}

// The reason `from` may not import `to` (both resolved file paths), or null when it may.
export function violation(srcDir, from, to) {
  const a = place(srcDir, from);
  const b = place(srcDir, to);
  const forTests = TEST.test(from) || a.layer === 'testing';
  if (!forTests && inside(srcDir, ENGINE, from) && !inside(srcDir, ENGINE, to)) {
    return `${ENGINE}/ is built into a script for browsed pages and imports only its own files`;
  }
  if (!forTests) {
    const closed = PRIVATE.find((p) => to === path.join(srcDir, p.file) && !inside(srcDir, p.folder, from));
    if (closed) return `${closed.file} is private to ${closed.folder}/: outside it, go through ${closed.face}`;
  }
  if (b.layer === 'outside' || b.layer === 'testing') return forTests ? null : `${b.layer === 'testing' ? 'src/testing' : 'code outside src'} is for tests only`;
  if (a.layer === 'testing' || b.layer === 'root') return null;
  const allowed = MAY_IMPORT[a.layer];
  if (!allowed) return `${a.layer}/ is not a layer of src (app, features, entities, components, lib, config, testing)`;
  if (!allowed.includes(b.layer)) return `${a.layer}/ may not import ${b.layer}/ (imports run app -> features -> entities -> components, lib, config)`;
  if (UNITS.includes(b.layer) && b.feature && (a.layer !== b.layer || a.feature !== b.feature) && !b.isIndex) {
    return `${b.layer}/${b.feature} is reached only through ${b.layer}/${b.feature}/index.ts`;
  }
  return null;
}

// Strongly connected groups of a graph (Map node -> Set of nodes), each as a list of nodes.
function stronglyConnected(graph) {
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  const visit = (v) => {
    index.set(v, index.size);
    low.set(v, index.get(v));
    stack.push(v);
    onStack.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) !== index.get(v)) return;
    const group = [];
    let w;
    do {
      w = stack.pop();
      onStack.delete(w);
      group.push(w);
    } while (w !== v);
    groups.push(group.sort());
  };
  for (const v of [...graph.keys()].sort()) if (!index.has(v)) visit(v);
  return groups;
}

// One closed path through a group, from its first node back to it: a -> b -> ... -> a.
function cyclePath(graph, group) {
  const inGroup = new Set(group);
  const start = group[0];
  const cameFrom = new Map([[start, null]]);
  const queue = [start];
  while (queue.length) {
    const v = queue.shift();
    for (const w of [...(graph.get(v) ?? [])].sort()) {
      if (!inGroup.has(w)) continue;
      if (w === start) {
        const path = [start];
        for (let u = v; u !== start; u = cameFrom.get(u)) path.unshift(u);
        return [start, ...path];
      }
      if (!cameFrom.has(w)) {
        cameFrom.set(w, v);
        queue.push(w);
      }
    }
  }
  return group;
}

// The units of one layer and how they import each other, from product code only (tests may reach
// across): `imports` counts import statements between two different units, `pairs` the ordered
// pairs that have one, `levels` the longest chain of units each importing the next (a cycle
// counted as one step), `cycles` each closed path, `borrowed` the names one unit takes from
// another that are not screens (an unlisted set, as `export *` takes, counts as one).
export function unitGraph(srcDir, edges, layer = 'features') {
  const graph = new Map();
  let imports = 0;
  let borrowed = 0;
  for (const [from, to, , names] of edges) {
    const a = place(srcDir, from);
    const b = place(srcDir, to);
    if (a.layer !== layer || !a.feature) continue;
    if (!graph.has(a.feature)) graph.set(a.feature, new Set());
    if (b.layer !== layer || !b.feature || b.feature === a.feature) continue;
    imports += 1;
    borrowed += names ? names.filter((n) => !isScreenName(n)).length : 1;
    graph.get(a.feature).add(b.feature);
    if (!graph.has(b.feature)) graph.set(b.feature, new Set());
  }
  const groups = stronglyConnected(graph);
  const groupOf = new Map();
  groups.forEach((g, i) => g.forEach((v) => groupOf.set(v, i)));
  // Tarjan's order puts each group after every group it imports.
  const level = [];
  groups.forEach((g, i) => {
    let deepest = 0;
    for (const v of g) for (const w of graph.get(v)) if (groupOf.get(w) !== i) deepest = Math.max(deepest, level[groupOf.get(w)]);
    level[i] = deepest + 1;
  });
  const pairs = [...graph.values()].reduce((n, s) => n + s.size, 0);
  const cycles = groups.filter((g) => g.length > 1).map((g) => cyclePath(graph, g));
  return { levels: Math.max(0, ...level), imports, pairs, borrowed, cycles };
}

// The imports of one file, each as its specifier and the names it takes: [{ name, isType }]
// (none for a side effect or a lazy import, which loads a screen's code), or null where a whole
// module is taken unnamed (a namespace, `export *`).
export function importRecords(file, code) {
  const { module } = parseSync(file, code);
  const named = (entries) => {
    const names = [];
    for (const e of entries) {
      if (e.importName.kind !== 'Name' && e.importName.kind !== 'Default') return null;
      names.push({ name: e.importName.name ?? 'default', isType: e.isType });
    }
    return names;
  };
  const out = module.staticImports.map((i) => ({ spec: i.moduleRequest.value, names: named(i.entries) }));
  for (const e of module.staticExports) {
    for (const entry of e.entries) if (entry.moduleRequest) out.push({ spec: entry.moduleRequest.value, names: named([entry]) });
  }
  for (const d of module.dynamicImports) {
    const m = /^\s*(['"`])([^'"`]+)\1\s*$/.exec(code.slice(d.moduleRequest.start, d.moduleRequest.end));
    if (m) out.push({ spec: m[2], names: [] });
  }
  return out;
}

export const importSpecifiers = (file, code) => importRecords(file, code).map((r) => r.spec);

// What places or opens a screen: a component (a capitalised value), or a function that opens,
// shows or registers one. Types, hooks, stores and other functions are shared domain, which
// belongs in entities/ or lib/.
export const isScreenName = ({ name, isType }) => !isType && (/^[A-Z]/.test(name) || /^(open|show|register)[A-Z]/.test(name));

function resolve(from, spec) {
  const base = path.resolve(path.dirname(from), spec);
  for (const t of RESOLVE_TRIES) {
    const p = base + t;
    if (fs.existsSync(p) && fs.statSync(p).isFile()) return p;
  }
  return base;
}

function* sourceFiles(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) yield* sourceFiles(p);
    else if (SOURCE.test(e.name) && !e.name.endsWith('.d.ts')) yield p;
  }
}

function importEdges(srcDir) {
  const edges = [];
  for (const file of sourceFiles(srcDir)) {
    for (const { spec, names } of importRecords(file, fs.readFileSync(file, 'utf8'))) {
      if (spec.startsWith('.')) edges.push([file, resolve(file, spec), spec, names]);
    }
  }
  return edges;
}

const productEdges = (srcDir, edges) =>
  edges.filter(([from]) => !TEST.test(from) && place(srcDir, from).layer !== 'testing');

// The cycles among the product files themselves, each as a closed path of paths relative to
// srcDir. Type-only and lazy imports count too: each is a dependency that a change can turn into
// one the runtime order sees.
export function fileCycles(srcDir, edges) {
  const graph = new Map();
  for (const [from, to] of edges) {
    if (!graph.has(from)) graph.set(from, new Set());
    if (SOURCE.test(to) && from !== to) graph.get(from).add(to);
  }
  for (const targets of graph.values()) for (const t of [...targets]) if (!graph.has(t)) targets.delete(t);
  return stronglyConnected(graph)
    .filter((g) => g.length > 1)
    .map((g) => cyclePath(graph, g).map((f) => path.relative(srcDir, f)));
}

// Every violation under srcDir as "file: 'specifier': reason" (paths relative to srcDir),
// "features: a -> b -> a: ..." for each cycle among the features or among the entities, and
// "files: ..." for each cycle among the files.
export function checkTree(srcDir, ceiling) {
  return checkWithFigures(srcDir, ceiling).found;
}

// The figures that may not grow, with what each one counts.
const CEILINGS = {
  levels: 'levels of features standing on each other',
  imports: 'imports between features',
  borrowed: 'names features take from each other that are not screens',
};

// The violations and the features' figures (see unitGraph); with a ceiling ({ levels, imports,
// borrowed }), a figure above it is a violation too.
export function checkWithFigures(srcDir, ceiling) {
  const edges = importEdges(srcDir);
  const found = [];
  for (const [from, to, spec] of edges) {
    const why = violation(srcDir, from, to);
    if (why) found.push(`${path.relative(srcDir, from)}: '${spec}': ${why}`);
  }
  const product = productEdges(srcDir, edges);
  let figures;
  for (const layer of UNITS) {
    const g = unitGraph(srcDir, product, layer);
    if (layer === 'features') figures = g;
    for (const c of g.cycles) found.push(`${layer}: ${c.join(' -> ')}: the ${layer} import each other in a cycle`);
  }
  for (const c of fileCycles(srcDir, product)) found.push(`files: ${c.join(' -> ')}: the files import each other in a cycle`);
  for (const [key, what] of Object.entries(CEILINGS)) {
    if (ceiling && figures[key] > ceiling[key]) {
      found.push(`features: ${figures[key]} ${what}, above the ceiling of ${ceiling[key]}: take the shared part into entities/ or lib/, or compose it in app/`);
    }
  }
  return { found, figures, borrowed: borrowedNames(srcDir, product) };
}

// "file: name from features/x" for each name counted in `borrowed`.
function borrowedNames(srcDir, edges) {
  const out = [];
  for (const [from, to, , names] of edges) {
    const a = place(srcDir, from);
    const b = place(srcDir, to);
    if (a.layer !== 'features' || b.layer !== 'features' || !a.feature || !b.feature || a.feature === b.feature) continue;
    for (const n of names ?? [{ name: '*', isType: false }]) {
      if (!isScreenName(n)) out.push(`${path.relative(srcDir, from)}: ${n.isType ? 'type ' : ''}${n.name} from features/${b.feature}`);
    }
  }
  return out;
}

const here = path.dirname(fileURLToPath(import.meta.url));
export const CEILING_FILE = path.join(here, 'import-ceiling.json');

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const listBorrowed = args.includes('--borrowed');
  const dirArg = args.find((a) => !a.startsWith('--'));
  // A tree given by hand is checked against no ceiling unless it carries one beside it.
  const srcDir = path.resolve(dirArg ?? path.join(here, '..', 'src'));
  const ceilingFile = dirArg ? path.join(srcDir, 'import-ceiling.json') : CEILING_FILE;
  const ceiling = fs.existsSync(ceilingFile) ? JSON.parse(fs.readFileSync(ceilingFile, 'utf8')) : undefined;
  const { found, figures, borrowed } = checkWithFigures(srcDir, ceiling);
  if (listBorrowed) for (const line of borrowed) console.log(line);
  for (const line of found) console.error(line);
  console.log(
    `features: ${figures.levels} levels, ${figures.imports} imports of each other (${figures.pairs} pairs), ${figures.borrowed} borrowed names, ${figures.cycles.length} cycles`,
  );
  const lower = ceiling ? Object.keys(CEILINGS).filter((k) => figures[k] < ceiling[k]) : [];
  if (lower.length && !found.length) console.log(`below the ceiling in ${path.relative(process.cwd(), ceilingFile)}: lower ${lower.join(', ')} to the figures above`);
  if (found.length) {
    console.error(`${found.length} import(s), cycle(s) or figure(s) break the layer rule; see webui/README.md, "Layout"`);
    process.exit(1);
  }
}
