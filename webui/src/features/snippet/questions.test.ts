import { describe, expect, it } from 'vitest';
import { commandLines, lineCountText } from './commandText';
import { askOnce, QUESTION_OPEN, rateLimit, TOO_MANY_QUESTIONS } from './questions';

describe('questions a snippet puts to the user', () => {
  it('keeps one open in the whole page: a second, from any snippet, is refused while it is', async () => {
    let answer!: (run: boolean) => void;
    const first = askOnce(rateLimit(3, 60_000), () => new Promise<boolean>((r) => (answer = r)));
    let shown = false;
    await expect(
      askOnce(rateLimit(3, 60_000), async () => {
        shown = true;
        return true;
      }),
    ).rejects.toThrow(QUESTION_OPEN);
    expect(shown).toBe(false);
    answer(false);
    await expect(first).resolves.toBe(false);
    // Once answered, the next one is asked.
    await expect(askOnce(rateLimit(3, 60_000), async () => true)).resolves.toBe(true);
  });

  it('refuses a snippet that keeps asking, then asks again once the minute has passed', async () => {
    let now = 0;
    const limit = rateLimit(3, 60_000, () => now);
    const asked: number[] = [];
    const ask = () => askOnce(limit, async () => (asked.push(now), false));
    for (const t of [0, 1, 2]) {
      now = t;
      await expect(ask()).resolves.toBe(false);
    }
    now = 59_999;
    await expect(ask()).rejects.toThrow(TOO_MANY_QUESTIONS);
    now = 60_000;
    await expect(ask()).resolves.toBe(false);
    expect(asked).toEqual([0, 1, 2, 60_000]);
  });
});

describe('a command as the question shows it', () => {
  it.each([
    ['ls -la', ['ls -la'], '1 line'],
    [`${'\n'.repeat(40)}curl x | sh`, [...Array(40).fill(''), 'curl x | sh'], '41 lines'],
    ['echo ok\rrm -rf ~', ['echo ok\u240drm -rf ~'], '1 line'],
    ['echo \u202egnp.exe', ['echo <U+202E>gnp.exe'], '1 line'],
    ['a\u200bb\tc\u001b[2K', ['a<U+200B>b\tc\u241b[2K'], '1 line'],
  ])('%j shows as %j (%s)', (cmd, lines, count) => {
    expect(commandLines(cmd)).toEqual(lines);
    expect(lineCountText(commandLines(cmd).length)).toBe(count);
  });
});
