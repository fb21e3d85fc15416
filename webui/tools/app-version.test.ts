import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { appVersion, cmakeProjectVersion } from './app-version.mjs';

describe('the application version of the web UI', () => {
  it.each([
    ['cmake_minimum_required(VERSION 3.25)\nproject(quellmoth VERSION 0.9.63 LANGUAGES C CXX)\n', '0.9.63'],
    ['project(quellmoth\n        VERSION 1.2.3)\n', '1.2.3'],
    ['project( quellmoth LANGUAGES C VERSION 10.0.1 )', '10.0.1'],
    // The minimum CMake version is no project version.
    ['cmake_minimum_required(VERSION 3.25)\nproject(quellmoth LANGUAGES C CXX)\n', null],
    ['project(other VERSION 2.0.0)', null],
    ['project(quellmoth VERSION 0.9)', null],
  ])('reads the project() line of %j', (text, version) => expect(cmakeProjectVersion(text)).toBe(version));

  it('takes the version the build hands over before the CMake file, and refuses a malformed one', () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'app-version-'));
    const file = path.join(dir, 'CMakeLists.txt');
    writeFileSync(file, 'project(quellmoth VERSION 4.5.6 LANGUAGES C)\n');
    expect(appVersion({}, file)).toBe('4.5.6');
    expect(appVersion({ QUELLMOTH_VERSION: '' }, file)).toBe('4.5.6');
    expect(appVersion({ QUELLMOTH_VERSION: '7.8.9' }, file)).toBe('7.8.9');
    expect(() => appVersion({ QUELLMOTH_VERSION: '7.8.9"; alert(1); "' }, file)).toThrow(/not a version/);
    writeFileSync(file, 'project(quellmoth LANGUAGES C)\n');
    expect(() => appVersion({}, file)).toThrow(/no "project/);
  });

  it("is the root CMakeLists.txt's by default", () => {
    expect(appVersion({})).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
