// The table of bench/all.sh: reads each bench's log from the folder it names and prints one row
// per figure (figure, reference, ratio, target). A figure whose line is missing shows the bench's
// exit status and its log instead, so one broken bench does not hide the others.
//   node bench/table.mjs LOG_FOLDER
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

const logs = process.argv[2];
const num = (s) => Number(s);

// Per bench: its figures, each a pattern over the log and what its groups mean. `value` and
// `reference` are numbers with `unit`; `ratio` is given where the bench prints its own (a
// percentage or a ratio of unlike things), else it is value / reference.
const FIGURES = {
  startup: [
    { figure: '`bridge --version` (reference: trivial C program)', re: /bridge --version: (\d+) us[\s\S]*?trivial C program: (\d+) us/, value: (m) => num(m[1]) / 1000, reference: (m) => num(m[2]) / 1000, unit: 'ms', target: 'ratio <= 1.25' },
    { figure: 'exec to start document loaded (reference: bare WebKitGTK page)', re: /exec to start document loaded: (\d+) \/ (\d+) ms/, unit: 'ms', target: 'ratio <= 1.10' },
    { figure: 'exec to sign-in screen drawn (reference: bare WebKitGTK page)', re: /exec to sign-in screen drawn: (\d+) ms \/ bare page loaded (\d+) ms/, unit: 'ms', target: 'ratio <= 1.20' },
    { figure: 'exec to the session request answered (reference: bare WebKitGTK page)', re: /exec to (?:the session request answered|sign-in screen): (\d+) ms \/ bare page loaded (\d+) ms/, unit: 'ms', target: '' },
    { figure: 'RSS of all processes after load (reference: bare page)', re: /RSS of all processes after load: (\d+) \/ (\d+) MiB/, unit: 'MiB', target: 'ratio <= 1.20' },
    { figure: 'PSS of all processes after load (reference: bare page)', re: /PSS of all processes after load: (\d+) \/ (\d+) MiB/, unit: 'MiB', target: 'ratio <= 1.20' },
    { figure: 'PSS after load (reference: bare page running a trivial script)', re: /PSS of all processes after load, against the bare window on a page that runs a script: (\d+) \/ (\d+) MiB/, unit: 'MiB', target: '' },
  ],
  run_latency_shell: [
    { figure: 'run latency on the shell layer, no spare', re: /without spares: ([\d.]+) ms/, unit: 'ms', target: '< 12 ms' },
    { figure: 'run latency on the shell layer, with a spare', re: /with a spare:\s+([\d.]+) ms/, unit: 'ms', target: '< 5 ms' },
  ],
  run_engine: [
    { figure: 'run engine latency, shell started per run', re: /shell started per run\): median ([\d.]+) ms/, unit: 'ms', target: '< 12 ms' },
    { figure: 'run engine latency, adopting a spare', re: /adopting a ready spare shell\): median ([\d.]+) ms/, unit: 'ms', target: '< 5 ms' },
    { figure: 'run engine output (reference: direct PTY reader)', re: /engine ([\d.]+) MB\/s .*?direct PTY reader ([\d.]+) MB\/s/, unit: 'MB/s', target: '>= 50%', percent: true },
  ],
  noise: [
    { figure: 'Noise transport encrypt (reference: raw AEAD)', re: /transport encrypt 64 KiB: (\d+) MB\/s[\s\S]*?raw ChaCha20-Poly1305 IETF encrypt 64 KiB: (\d+) MB\/s/, unit: 'MB/s', target: '>= 80%', percent: true },
    { figure: 'Noise transport decrypt (reference: raw AEAD encrypt)', re: /transport decrypt 64 KiB: (\d+) MB\/s[\s\S]*?raw ChaCha20-Poly1305 IETF encrypt 64 KiB: (\d+) MB\/s/, unit: 'MB/s', target: '>= 80%', percent: true },
    { figure: 'Noise handshakes (both sides)', re: /noise handshake \(both sides\): (\d+) per second/, unit: '/s', target: '' },
  ],
  preview_relay: [
    { figure: 'preview relay, 3 MB body (reference: curl direct)', re: /relay\s+([\d.]+) ms\s+[\d.]+ MB\/s\n\s*curl\s+([\d.]+) ms/, unit: 'ms', target: 'throughput >= 50% of direct' },
    { figure: 'preview relay, small request (reference: curl direct)', re: /small requests[^\n]*\n\s*relay\s+([\d.]+) ms[^\n]*\n\s*curl\s+([\d.]+) ms/, unit: 'ms', target: '' },
  ],
  browser: [
    { figure: 'browser_eval round trip', re: /browser_eval round trip: median ([\d.]+) ms/, unit: 'ms', target: '< 5 ms' },
    { figure: 'browser_snapshot 1280x720 PNG', re: /browser_snapshot 1280x720 png: median ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
    { figure: 'browser_snapshot 1280x720 JPEG', re: /browser_snapshot 1280x720 jpeg: median ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
  ],
  cdp_engine: [
    { figure: 'Runtime.evaluate through the CDP engine (reference: browser_eval)', re: /browser_eval of "1": median ([\d.]+) ms[\s\S]*?Runtime.evaluate through the engine: median ([\d.]+) ms/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '' },
    { figure: 'Accessibility.getFullAXTree, 2,000 elements (reference: browser_eval)', re: /browser_eval of "1": median ([\d.]+) ms[\s\S]*?getFullAXTree of 2,000 elements: median ([\d.]+) ms/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '' },
  ],
  command_round_trip: [
    { figure: 'command round trip (reference: refused at the capability)', re: /median ([\d.]+) ms, p90 [\d.]+ ms \(target[\s\S]*?no handler[^:]*: median ([\d.]+) ms/, unit: 'ms', target: 'median < 0.5 ms' },
  ],
  bridge_connect: [
    { figure: 'agent start to Authenticated (reference: the stand-in\'s share)', re: /start to Authenticated over \d+ runs: median ([\d.]+) ms(?:[\s\S]*?stand-in's share: median ([\d.]+) ms)?/, unit: 'ms', target: '< 20 ms' },
    { figure: 'agent resident memory, connected and idle', re: /resident memory connected and idle: ([\d.]+) MiB/, unit: 'MiB', target: '< 8 MiB' },
  ],
  run_latency: [
    { figure: 'run latency through the agent, no spares (reference: one shell start)', re: /without spares against one shell start[^:]*: ([\d.]+) ms = [\d.]+x ([\d.]+) ms/, unit: 'ms', target: 'ratio <= 2' },
    { figure: 'run latency through the agent, no spares (reference: ping)', re: /without spares: ([\d.]+) ms \(a ping's round trip: ([\d.]+) ms/, unit: 'ms', target: '< 12 ms' },
    { figure: 'run latency through the agent, with spares (reference: ping)', re: /with spares:\s+([\d.]+) ms \(a ping's round trip: ([\d.]+) ms/, unit: 'ms', target: '< 5 ms' },
  ],
  local_idle: [
    { figure: 'run latency with 16 idle local connections (reference: none)', re: /no local connections: ([\d.]+) ms\n\s*16 idle local connections: ([\d.]+) ms/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '' },
  ],
  run_burst: [
    { figure: 'pong delay under 256 runs, max (reference: one trivial process start)', re: /trivial program ([\d.]+) ms[\s\S]*?all: max ([\d.]+) ms/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '< 50 ms and ratio <= 3' },
    { figure: 'pong delay under 256 runs, max (reference: idle median)', re: /agent idle[^:]*: median ([\d.]+) ms[\s\S]*?all: max ([\d.]+) ms/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '< 50 ms' },
    { figure: "the agent's wait for a CPU during the burst (reference: its time on one)", re: /during the burst \(\d+ ms\): (\d+) ms on a CPU, (\d+) ms runnable and waiting/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '' },
  ],
  initial_chunk: [
    { figure: 'initial load of the web UI, brotli', re: /initial load: \d+ files, [\d.]+ KB, brotli ([\d.]+) KB/, unit: 'KB', target: '<= 200 KB' },
  ],
  board_render: [
    { figure: 'board of 2,000, first render (reference: plain sections)', re: /first render ([\d.]+) ms .*?plain sections of the same rows ([\d.]+) ms/, unit: 'ms', target: '< 300 ms' },
    { figure: 'board drag, per move median (reference: moves without a drag)', re: /per move median ([\d.]+) ms.*?without a drag ([\d.]+) ms/, unit: 'ms', target: '< 16 ms' },
    { figure: 'board drop re-layout median, 2,000 todos', re: /the drop's re-layout median ([\d.]+) ms/, unit: 'ms', target: '< 8 ms' },
  ],
  board_render_8000: [
    { figure: 'board drop re-layout median, 8,000 todos', re: /the drop's re-layout median ([\d.]+) ms/, unit: 'ms', target: '< 8 ms, as at 2,000' },
  ],
  shell_approval: [
    { figure: 'shell approval, 99 KB script (reference: plain split into words)', re: /99 KB of commands: decided "\w+" in ([\d.]+) ms .*?plain split of the same text ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
    { figure: 'shell approval, 16 KB of commands (reference: plain split)', re: /16 KB of commands \(the longest script parsed\): decided "\w+" in ([\d.]+) ms .*?plain split of the same text ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
    { figure: 'shell approval, 6-line script (reference: plain split)', re: /a script of 6 lines: decided "\w+" in ([\d.]+) ms .*?plain split of the same text ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
  ],
  chat_stream: [
    { figure: 'streamed turn into 500 turns, longest task (reference: 1 turn)', re: /longest main-thread task ([\d.]+) ms \(\d+ tasks of 50 ms or more; into a chat of 1 turn ([\d.]+) ms/, unit: 'ms', target: '< 50 ms' },
    { figure: 'last chunk on screen (reference: 1 turn)', re: /last chunk on screen ([\d.]+) ms after it arrived \(into a chat of 1 turn ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
    { figure: 'todo page with 20 changed files, first paint', re: /first paint after ([\d.]+) ms/, unit: 'ms', target: '< 100 ms' },
    { figure: '1 MB text block opened, longest task', re: /text block opened: longest main-thread task ([\d.]+) ms/, unit: 'ms', target: 'no task >= 50 ms' },
    { figure: 'streamed turn ending in 1 MB, longest task', re: /streamed turn ending in a [^:]+: longest main-thread task ([\d.]+) ms/, unit: 'ms', target: 'no task >= 50 ms' },
    { figure: 'streaming while scrolled up, longest task', re: /while scrolled up through [^:]+: longest main-thread task ([\d.]+) ms/, unit: 'ms', target: 'no task >= 50 ms' },
    { figure: 'desktop streamed turn, frames a second (reference: 1 turn)', re: /desktop \(application\): a turn streamed[^:]*: ([\d.]+) fps[^(]*\(into a chat of 1 turn ([\d.]+) fps[^)]*\); view at the bottom: (yes|no)/, note: (m) => `view at the bottom: ${m[3]}`, unit: 'fps', target: '50 fps, at the bottom' },
  ],
  agent_panel: [
    { figure: 'agent panel, 1.5 MB markdown, longest task', re: /kB markdown panel: longest main-thread task ([\d.]+) ms/, unit: 'ms', target: 'no task >= 50 ms' },
    { figure: 'agent panel, 1.5 MB data, longest task', re: /kB json panel: longest main-thread task ([\d.]+) ms/, unit: 'ms', target: 'no task >= 50 ms' },
  ],
  realtime_status: [
    { figure: 'push to DOM, Chromium (reference: socket delivery)', re: /push to DOM \(Chromium\): median ([\d.]+) ms[\s\S]*?message event: median ([\d.]+) ms/, unit: 'ms', target: '< 50 ms' },
  ],
  realtime_status_app: [
    { figure: 'push to window pixels, application (reference: one grab)', re: /push to window pixels \(application\): median ([\d.]+) ms[\s\S]*?one grab of the window: median ([\d.]+) ms/, unit: 'ms', target: '< 25 ms' },
    { figure: "push to window pixels, the product's share (reference: one grab)", re: /written to the socket: median ([\d.]+) ms[\s\S]*?one grab of the window: median ([\d.]+) ms/, unit: 'ms', target: '< 16 ms' },
  ],
  agent_browser_app: [
    { figure: 'agent browser Runtime.evaluate (reference: no pane)', re: /no pane, reference\) ([\d.]+) ms[\s\S]*?Runtime.evaluate "1\+1"\s+([\d.]+) ms/, value: (m) => num(m[2]), reference: (m) => num(m[1]), unit: 'ms', target: '< 10 ms' },
    { figure: 'agent browser screenshot PNG (reference: no pane)', re: /no pane, reference\) ([\d.]+) ms[\s\S]*?Page.captureScreenshot (\S+)\s+PNG\s+([\d.]+) ms/, value: (m) => num(m[3]), reference: (m) => num(m[1]), unit: 'ms', target: '< 150 ms', note: (m) => m[2] },
  ],
};

const fmt = (v, unit) => (v === undefined || Number.isNaN(v) ? '' : `${v >= 100 ? v.toFixed(0) : v >= 10 ? v.toFixed(1) : v.toFixed(2)} ${unit}`);
const rows = [['figure', 'value', 'reference', 'ratio', 'target']];
for (const [bench, figures] of Object.entries(FIGURES)) {
  const log = path.join(logs, `${bench}.log`);
  const text = existsSync(log) ? readFileSync(log, 'utf8') : '';
  const status = existsSync(path.join(logs, `${bench}.status`)) ? readFileSync(path.join(logs, `${bench}.status`), 'utf8').trim() : 'not run';
  for (const f of figures) {
    const m = f.re.exec(text);
    if (!m) {
      const why = status === 'not run' ? 'not run' : status === '0' ? 'no figure' : `failed (${status === '124' ? 'timed out' : `status ${status}`})`;
      rows.push([f.figure, why, status === 'not run' ? '' : `see ${bench}.log`, '', f.target]);
      continue;
    }
    const value = f.value ? f.value(m) : num(m[1]);
    const reference = f.reference ? f.reference(m) : m[2] === undefined ? undefined : num(m[2]);
    const ratio = reference ? value / reference : undefined;
    const shown = ratio === undefined ? '' : f.percent ? `${(100 * ratio).toFixed(0)}%` : `${ratio.toFixed(2)}x`;
    rows.push([f.note ? `${f.figure}, ${f.note(m)}` : f.figure, fmt(value, f.unit), fmt(reference, f.unit), shown, f.target]);
  }
}
const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
for (const [i, r] of rows.entries()) {
  console.log(`| ${r.map((c, j) => c.padEnd(widths[j])).join(' | ')} |`);
  if (i === 0) console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
}
