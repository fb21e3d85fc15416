// The application's version in the web UI: CMake's project version. The native build hands it to
// the UI's build in QUELLMOTH_VERSION; a build without CMake (npm run build, Vitest, the browser
// tests) reads it from the same place, the project() line of the root CMakeLists.txt.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT_CMAKELISTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../CMakeLists.txt');
const VERSION = /^\d+\.\d+\.\d+$/;

export function cmakeProjectVersion(text) {
  const m = /^\s*project\s*\(\s*quellmoth\b[^)]*?\bVERSION\s+(\S+?)[\s)]/im.exec(text);
  return m && VERSION.test(m[1]) ? m[1] : null;
}

export function appVersion(env = process.env, cmakeLists = ROOT_CMAKELISTS) {
  const given = env.QUELLMOTH_VERSION;
  if (given !== undefined && given !== '') {
    if (!VERSION.test(given)) throw new Error(`QUELLMOTH_VERSION "${given}" is not a version (MAJOR.MINOR.PATCH)`);
    return given;
  }
  const version = cmakeProjectVersion(readFileSync(cmakeLists, 'utf8'));
  if (!version) throw new Error(`${cmakeLists} has no "project(quellmoth VERSION x.y.z ...)" line`);
  return version;
}
