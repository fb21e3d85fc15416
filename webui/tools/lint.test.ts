// The lint configuration that `npm test` runs, on planted faults.
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { describe, expect, it } from 'vitest';

const webui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// ESLint's packages sit in lint/, outside the UI's own; the little of its API used here.
interface Message {
  ruleId: string | null;
  message: string;
}
interface Linter {
  lintText(code: string, options: { filePath: string }): Promise<{ messages: Message[] }[]>;
}
type Api = { ESLint: new (options: { cwd: string; overrideConfigFile: string }) => Linter };

async function lint(code: string): Promise<string[]> {
  const api = (await import(pathToFileURL(path.join(webui, 'lint/node_modules/eslint/lib/api.js')).href)) as Api;
  const eslint = new api.ESLint({ cwd: webui, overrideConfigFile: path.join(webui, 'lint/eslint.config.mjs') });
  const [result] = await eslint.lintText(code, { filePath: path.join(webui, 'src/features/planted/Planted.tsx') });
  return result!.messages.map((m) => m.ruleId ?? (m.message.startsWith('Unused eslint-disable directive') ? 'unused-disable' : m.message));
}

describe('the lint run of the web UI', () => {
  it.each([
    ['a hook called conditionally', "import { useState } from 'react';\nexport function A({ on }: { on: boolean }) {\n  if (on) useState(0);\n  return null;\n}\n", ['react-hooks/rules-of-hooks']],
    ['an effect missing what it reads', "import { useEffect } from 'react';\nexport function A({ n }: { n: number }) {\n  useEffect(() => console.log(n), []);\n  return null;\n}\n", ['react-hooks/exhaustive-deps']],
    ['a rule switched off without a reason', "import { useEffect } from 'react';\nexport function A({ n }: { n: number }) {\n  // eslint-disable-next-line react-hooks/exhaustive-deps\n  useEffect(() => console.log(n), []);\n  return null;\n}\n", ['quellmoth/disable-reason']],
    ['a rule switched off with its reason', "import { useEffect } from 'react';\nexport function A({ n }: { n: number }) {\n  // eslint-disable-next-line react-hooks/exhaustive-deps -- logs the first value only\n  useEffect(() => console.log(n), []);\n  return null;\n}\n", []],
    ['a switch-off that switches nothing off', "// eslint-disable-next-line @typescript-eslint/no-explicit-any -- none here\nexport const a = 1;\n", ['unused-disable']],
    ['an explicit any', 'export const a = (x: any) => x;\n', ['@typescript-eslint/no-explicit-any']],
  ])('reports %s', async (_what, code, rules) => {
    expect(await lint(code)).toEqual(rules);
  });
});
