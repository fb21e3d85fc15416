// The board of 2,000 todos in 40 groups, in Chromium: its first render (script, render, style and
// layout, from mounting to a laid-out page; median of 7) beside plain sections of the same rows
// measured in the same run, and a drag of a todo onto another group on the board page (the header
// and its counters over the board): the cost of each move and of the drop's re-layout, beside the same pointer moves without a drag. Targets: first render under
// 300 ms, each frame of the drag under 16 ms, the drop's re-layout under 8 ms whatever the board's
// size (bench/all.sh runs it at 2,000 and at 8,000 todos).
//   node bench/board_render.mjs [todos] [groups]
import { benchPage } from './bench_page.mjs';

const todos = Number(process.argv[2] || 2000);
const groups = Number(process.argv[3] || 40);
const RUNS = 7;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const ms = (v) => `${v.toFixed(1)} ms`;

const bench = await benchPage('board');
const { browser } = bench;
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(bench.url);
  await page.waitForFunction(() => document.title === 'ready');
  const board = [];
  const reference = [];
  for (let i = 0; i < RUNS; i++) {
    reference.push(await page.evaluate(([n, g]) => window.bench.mountReference(n, g), [todos, groups]));
    board.push(await page.evaluate(([n, g]) => window.bench.mountBoard(n, g), [todos, groups]));
  }
  const first = median(board);
  const ref = median(reference);
  console.log(`board of ${todos} todos in ${groups} groups: first render ${ms(first)} (median of ${RUNS}; plain sections of the same rows ${ms(ref)}, ratio ${(first / ref).toFixed(2)}; target < 300 ms)`);
  // Five drags between neighbouring groups in view (the first four groups, both columns), on the
  // board page, then on the board alone mounted afresh: the page's drop beside the board's own.
  const dragFive = async () => {
    const drags = [];
    for (const [from, to] of [[1, 2], [2, 1], [3, 4], [4, 3], [1, 4]]) {
      const d = await page.evaluate(([a, b]) => window.bench.drag(40, a, b), [from, to]);
      if (!d.moved) throw new Error(`the todo dragged from group ${from} did not reach group ${to}`);
      drags.push(d);
    }
    return drags;
  };
  await page.evaluate(([n, g]) => window.bench.mountPage(n, g), [todos, groups]);
  const drags = await dragFive();
  await page.evaluate(([n, g]) => window.bench.mountBoard(n, g), [todos, groups]);
  const alone = median((await dragFive()).map((d) => d.drop));
  const moves = drags.flatMap((d) => d.moves);
  const idle = median(drags.flatMap((d) => d.idleMoves));
  const drop = median(drags.map((d) => d.drop));
  console.log(
    `drag of a todo onto another group on the board page (${drags.length} drags of 40 moves): per move median ${ms(median(moves))}, p95 ${ms(pct(moves, 0.95))}, max ${ms(Math.max(...moves))} ` +
      `(the same moves without a drag ${ms(idle)}); the drop's re-layout median ${ms(drop)}, max ${ms(Math.max(...drags.map((d) => d.drop)))} ` +
      `(the board alone ${ms(alone)}, ratio ${(drop / alone).toFixed(2)}; target < 16 ms per frame, the drop < 8 ms)`,
  );
} finally {
  await bench.close();
}
