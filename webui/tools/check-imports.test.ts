// @vitest-environment node
// The layer rule: a table of imports, then planted bad imports and cycles in a copy of a small tree.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { checkTree, checkWithFigures, importSpecifiers, violation } from './check-imports.mjs';

const src = '/w/src';
const at = (p: string) => path.join(src, p);

describe('import rule', () => {
  it.each<[string, string, string, RegExp | null]>([
    // downward and sideways within a layer
    ['app to a feature index', 'app/start/SignInGate.tsx', 'features/auth/index.ts', null],
    ['app to lib', 'app/main.tsx', 'lib/api/settings.ts', null],
    ['a feature to its own files', 'features/auth/SignInDialog.tsx', 'features/auth/signIn.ts', null],
    ['a feature to another feature index', 'features/bridge/bridge.ts', 'features/auth/index.ts', null],
    ['a feature to components', 'features/bridge/BridgeToggle.tsx', 'components/ui/dialog.tsx', null],
    ['a feature to an entity index', 'features/board/BoardView.tsx', 'entities/todos/index.ts', null],
    ['app to an entity index', 'app/start/SignInGate.tsx', 'entities/auth/index.ts', null],
    ['an entity to its own files', 'entities/auth/sessionEnd.ts', 'entities/auth/authStore.ts', null],
    ['an entity to another entity index', 'entities/projects/ViewProvider.tsx', 'entities/auth/index.ts', null],
    ['an entity to components and lib', 'entities/projects/ViewProvider.tsx', 'components/ui/toast.tsx', null],
    ['an entity to lib', 'entities/auth/authStore.ts', 'lib/api/trpc.ts', null],
    ['components to lib', 'components/ErrorBoundary.tsx', 'lib/logger.ts', null],
    ['lib to config', 'lib/theme.ts', 'config/paths.ts', null],
    ['anything to the root declarations', 'lib/api/settings.ts', 'vite-env.d.ts', null],
    ['a test to src/testing', 'features/auth/signIn.test.ts', 'testing/fakeNative.ts', null],
    ['a test to the stand-in', 'lib/api/trpc.standin.test.ts', '../../tests/backend/server.js', null],
    ['src/testing to an app module', 'testing/render.tsx', 'app/routes/root.tsx', null],
    // upward
    ['a feature to app', 'features/auth/signIn.ts', 'app/start/authNext.ts', /features\/ may not import app\//],
    ['components to a feature', 'components/ui/dialog.tsx', 'features/auth/index.ts', /components\/ may not import features\//],
    ['an entity to a feature', 'entities/auth/authStore.ts', 'features/board/index.ts', /entities\/ may not import features\//],
    ['an entity to app', 'entities/workspace/navigate.ts', 'app/router.tsx', /entities\/ may not import app\//],
    ['components to an entity', 'components/ui/dialog.tsx', 'entities/auth/index.ts', /components\/ may not import entities\//],
    ['lib to an entity', 'lib/realtime/cache.ts', 'entities/todos/index.ts', /lib\/ may not import entities\//],
    ['lib to components', 'lib/api/trpc.ts', 'components/ui/toast.tsx', /lib\/ may not import components\//],
    ['config to lib', 'config/paths.ts', 'lib/ids.ts', /config\/ may not import lib\//],
    // into a feature's inside
    ['a feature to another feature internal', 'features/bridge/bridge.ts', 'features/auth/authClient.ts', /only through features\/auth\/index\.ts/],
    ['app to a feature internal', 'app/AppShell.tsx', 'features/bridge/BridgeToggle.tsx', /only through features\/bridge\/index\.ts/],
    ['a test to another feature internal', 'features/bridge/bridge.test.ts', 'features/auth/authStore.ts', /only through/],
    ['a feature to an entity internal', 'features/auth/SignInDialog.tsx', 'entities/auth/signIn.ts', /only through entities\/auth\/index\.ts/],
    ['an entity to another entity internal', 'entities/workspace/api/projectsQuery.ts', 'entities/projects/api/projectList.ts', /only through entities\/projects\/index\.ts/],
    // test-only code
    ['product code to src/testing', 'app/App.tsx', 'testing/fakeNative.ts', /src\/testing is for tests only/],
    ['product code outside src', 'lib/api/trpc.ts', '../../tests/backend/server.js', /outside src is for tests only/],
    // the in-page engine is built from its own folder alone
    ['the engine to its own files', 'features/browser/engine/engine.ts', 'features/browser/engine/ax.ts', null],
    ['the engine to its feature', 'features/browser/engine/dom.ts', 'features/browser/panes.ts', /engine\/ is built into a script for browsed pages/],
    ['the engine to lib', 'features/browser/engine/input.ts', 'lib/logger.ts', /imports only its own files/],
    ['an engine test to the testing helpers', 'features/browser/engine/engine.test.ts', 'testing/fakeNative.ts', null],
    ['the feature to its engine', 'features/browser/panes.ts', 'features/browser/engine/index.ts', null],
    // the native side has one door outside lib/desktop
    ['a feature to the native face', 'features/bridge/bridge.ts', 'lib/desktop/ipc.ts', null],
    ['lib/desktop to its contract', 'lib/desktop/ipc.ts', 'lib/desktop/native-contract.ts', null],
    ['a feature to the native contract', 'features/bridge/supervisor.ts', 'lib/desktop/native-contract.ts', /private to lib\/desktop\/: outside it, go through lib\/desktop\/ipc\.ts/],
    ['app to the native contract', 'app/main.tsx', 'lib/desktop/native-contract.ts', /private to lib\/desktop/],
    ['other lib code to the native contract', 'lib/api/clientContext.ts', 'lib/desktop/native-contract.ts', /private to lib\/desktop/],
    ['a test to the native contract', 'entities/auth/bearer.test.ts', 'lib/desktop/native-contract.ts', null],
    ['the native fake to the contract', 'testing/fakeNative.ts', 'lib/desktop/native-contract.ts', null],
  ])('%s', (_name, from, to, reason) => {
    const why = violation(src, at(from), at(to));
    if (reason) expect(why).toMatch(reason);
    else expect(why).toBeNull();
  });

  it('reads static, re-exported, type-only and literal dynamic imports', () => {
    const code = [
      "import a from './a';",
      "import type { B } from '../b';",
      "export * from './c';",
      "export { d } from './d';",
      "import './e.css';",
      "const f = () => import('./f');",
      'const g = (p: string) => import(p);',
      "// import x from './comment';",
    ].join('\n');
    expect(importSpecifiers('x.tsx', code)).toEqual(['./a', '../b', './e.css', './c', './d', './f']);
  });
});

describe('the checker on a tree', () => {
  let dir = '';
  afterEach(() => fs.rmSync(dir, { recursive: true, force: true }));

  function tree(files: Record<string, string>): string {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'check-imports-'));
    for (const [name, text] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
      fs.writeFileSync(path.join(dir, name), text);
    }
    return dir;
  }

  const clean = {
    'app/main.tsx': "import { SignIn } from '../features/auth';\n",
    'features/auth/index.ts': "export { SignIn } from './SignIn';\n",
    'features/auth/SignIn.tsx': "import { log } from '../../lib/log';\nexport const SignIn = () => log;\n",
    'lib/log.ts': 'export const log = 1;\n',
  };

  it('passes a clean tree and names each planted bad import', () => {
    expect(checkTree(tree(clean))).toEqual([]);
    fs.rmSync(dir, { recursive: true, force: true });
    const planted = tree({
      ...clean,
      'lib/log.ts': "import { SignIn } from '../features/auth';\nexport const log = SignIn;\n",
      'features/bridge/Toggle.tsx': "import { SignIn } from '../auth/SignIn';\nexport const T = () => import('../../app/main');\n",
      'features/bridge/raw.ts': "import { nativeIpc } from '../../lib/desktop/native-contract';\nexport const raw = nativeIpc;\n",
      'lib/desktop/native-contract.ts': 'export const nativeIpc = () => undefined;\n',
      'lib/desktop/ipc.ts': "import { nativeIpc } from './native-contract';\nexport const invoke = nativeIpc;\n",
    });
    expect(checkTree(planted).sort()).toEqual([
      "features/bridge/Toggle.tsx: '../../app/main': features/ may not import app/ (imports run app -> features -> entities -> components, lib, config)",
      "features/bridge/Toggle.tsx: '../auth/SignIn': features/auth is reached only through features/auth/index.ts",
      "features/bridge/raw.ts: '../../lib/desktop/native-contract': lib/desktop/native-contract.ts is private to lib/desktop/: outside it, go through lib/desktop/ipc.ts",
      'files: features/auth/SignIn.tsx -> lib/log.ts -> features/auth/index.ts -> features/auth/SignIn.tsx: the files import each other in a cycle',
      "lib/log.ts: '../features/auth': lib/ may not import features/ (imports run app -> features -> entities -> components, lib, config)",
    ]);
  });

  // Three features in a chain over an entity; each import is through an index, so only the
  // shape of the graph can break the rule.
  const chain = {
    'features/a/index.ts': "export { b } from '../b';\nexport const a = 1;\n",
    'features/b/index.ts': "import { c } from '../c';\nimport { user } from '../../entities/user';\nexport const b = c + user;\n",
    'features/c/index.ts': "import { user } from '../../entities/user';\nexport const c = user;\n",
    'features/c/c.test.ts': "import { a } from '../a';\nexport const t = a;\n",
    'entities/user/index.ts': "export { user } from './user';\n",
    'entities/user/user.ts': "import { log } from '../../lib/log';\nexport const user = log;\n",
    'lib/log.ts': 'export const log = 1;\n',
  };

  it('counts the features\' levels and imports of each other from product code', () => {
    const { found, figures } = checkWithFigures(tree(chain));
    expect(found).toEqual([]);
    expect(figures).toEqual({ levels: 3, imports: 2, pairs: 2, borrowed: 2, cycles: [] });
  });

  it('fails on a cycle among the features, closed by any file of one of them', () => {
    const planted = tree({ ...chain, 'features/c/uses.ts': "export const again = () => import('../a');\n" });
    const { found, figures } = checkWithFigures(planted);
    expect(found).toEqual(['features: a -> b -> c -> a: the features import each other in a cycle']);
    expect(figures).toMatchObject({ levels: 1, imports: 3, pairs: 3 });
  });

  it('fails on a cycle among the entities and on an entity that reaches up into a feature', () => {
    const planted = tree({
      ...chain,
      'entities/user/user.ts': "import { log } from '../../lib/log';\nimport { b } from '../../features/b';\nexport const user = log + b;\n",
      'entities/team/index.ts': "import { user } from '../user';\nexport const team = user;\n",
      'entities/user/team.ts': "export { team } from '../team';\n",
    });
    expect(checkTree(planted).sort()).toEqual([
      "entities/user/user.ts: '../../features/b': entities/ may not import features/ (imports run app -> features -> entities -> components, lib, config)",
      'entities: team -> user -> team: the entities import each other in a cycle',
      'files: entities/user/index.ts -> entities/user/user.ts -> features/b/index.ts -> entities/user/index.ts: the files import each other in a cycle',
    ]);
  });

  it('exits 1 on a planted cycle and prints the figures either way', () => {
    const run = (dir: string) => spawnSync(process.execPath, [fileURLToPath(new URL('./check-imports.mjs', import.meta.url)), dir], { encoding: 'utf8' });
    const good = run(tree(chain));
    expect([good.status, good.stdout.trim()]).toEqual([0, 'features: 3 levels, 2 imports of each other (2 pairs), 2 borrowed names, 0 cycles']);
    fs.rmSync(dir, { recursive: true, force: true });
    const bad = run(tree({ ...chain, 'features/c/uses.ts': "import { a } from '../a';\nexport const again = a;\n" }));
    expect(bad.status).toBe(1);
    expect(bad.stdout.trim()).toBe('features: 1 levels, 3 imports of each other (3 pairs), 3 borrowed names, 1 cycles');
    expect(bad.stderr).toMatch(/^features: a -> b -> c -> a: the features import each other in a cycle$/m);
  });
  it('fails on a cycle among the files, type-only and lazy imports included', () => {
    const planted = tree({
      ...clean,
      'features/auth/SignIn.tsx': "import type { Props } from './props';\nexport const SignIn = (p: Props) => p;\n",
      'features/auth/props.ts': "export type Props = { next: () => Promise<unknown> };\nexport const load = () => import('./SignIn');\n",
    });
    expect(checkTree(planted)).toEqual([
      'files: features/auth/SignIn.tsx -> features/auth/props.ts -> features/auth/SignIn.tsx: the files import each other in a cycle',
    ]);
  });

  it('counts what features take from each other that is not a screen, and holds the figures to a ceiling', () => {
    const two = {
      'features/a/index.ts': "export { Panel, openPanel, usePanel, panelStore } from './panel';\nexport type { PanelProps } from './panel';\n",
      'features/a/panel.ts': 'export const Panel = 1, openPanel = 2, usePanel = 3, panelStore = 4;\nexport type PanelProps = number;\n',
      'features/b/index.ts': "import { Panel, openPanel } from '../a';\nexport const b = Panel + openPanel;\n",
    };
    const ceiling = { levels: 2, imports: 2, borrowed: 0 };
    expect(checkWithFigures(tree(two), ceiling)).toMatchObject({ found: [], figures: { levels: 2, imports: 1, borrowed: 0 } });
    fs.rmSync(dir, { recursive: true, force: true });
    // A store, a hook and a type taken across: each is one more borrowed name.
    const planted = tree({
      ...two,
      'features/b/store.ts': "import { usePanel, panelStore, type PanelProps } from '../a';\nexport const s: PanelProps = usePanel + panelStore;\n",
    });
    const { found, figures, borrowed } = checkWithFigures(planted, ceiling);
    expect(figures).toMatchObject({ imports: 2, borrowed: 3 });
    expect(borrowed).toEqual(['features/b/store.ts: usePanel from features/a', 'features/b/store.ts: panelStore from features/a', 'features/b/store.ts: type PanelProps from features/a']);
    expect(found).toEqual([
      'features: 3 names features take from each other that are not screens, above the ceiling of 0: take the shared part into entities/ or lib/, or compose it in app/',
    ]);
  });
});
