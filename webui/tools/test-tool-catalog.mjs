// The tests' fake command-line tools (src/testing/test-tools.json) join the shipped catalogue in
// the test builds only: the page environment's tests and the browser tests' build. What ships
// never names them, so a user is never offered a tool that exists only on the tests' PATH.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const src = path.join(path.dirname(fileURLToPath(import.meta.url)), '../src');
const CATALOG_MODULE = path.join(src, 'entities/tools/catalog/catalog.ts');
const SHIPPED = path.join(src, 'entities/tools/catalog/catalog.json');
const TEST_TOOLS = path.join(src, 'testing/test-tools.json');
const RESOLVED = '\0quellmoth-test-tool-catalog';

export function testToolCatalog({ always = false } = {}) {
  return {
    name: 'quellmoth-test-tool-catalog',
    enforce: 'pre',
    apply: (_config, env) => always || env.mode === 'test',
    resolveId(source, importer) {
      if (source !== './catalog.json' || !importer || path.resolve(importer.split('?')[0]) !== CATALOG_MODULE) return null;
      return RESOLVED;
    },
    load(id) {
      if (id !== RESOLVED) return null;
      return [
        `import shipped from ${JSON.stringify(SHIPPED)};`,
        `import testTools from ${JSON.stringify(TEST_TOOLS)};`,
        'export default { ...shipped, ...testTools };',
      ].join('\n');
    },
  };
}
