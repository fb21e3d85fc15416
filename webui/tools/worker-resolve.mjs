// Bundles that run in a worker have no document. A package whose browser build needs one (the
// markdown parser's entity decoder builds a DOM element to decode with) is taken in its plain
// build there, the one its own "worker" export names.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const PLAIN = ['decode-named-character-reference'];

export function workerResolvePlugin() {
  return {
    name: 'quellmoth-worker-resolve',
    enforce: 'pre',
    resolveId(source) {
      return PLAIN.includes(source) ? require.resolve(source) : null;
    },
  };
}
