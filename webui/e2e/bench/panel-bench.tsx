// The agent panel bench's page: the real side panel beside a todo's chat, given a large
// markdown text or a large data value as the capability dispatcher would set it. Driven from
// bench/agent_panel.mjs.
import { createRoot, type Root } from 'react-dom/client';
import '../../src/config/theme.css';
import '../../src/app/styles.css';
import '../../src/app/screens.css';
import { setPanel, type PanelContent } from '../../src/entities/surfaces';
import { ChatPanelSurface } from '../../src/features/capabilities';

let root: Root | null = null;
let serial = 0;
let prepared: { want: string; content: PanelContent } | null = null;

// The text, and a piece of it that only its last part holds: the slices' boundaries follow the
// machine's speed, so the last slice may begin anywhere, after the last heading too.
function markdown(size: number): { text: string; last: string } {
  const parts: string[] = [];
  let last = '';
  let n = 0;
  for (let i = 0; n < size; i++) {
    const part =
      i % 4 === 3
        ? `\`\`\`\n${Array.from({ length: 20 }, (_, j) => `const v${j} = f(${i}, ${j});`).join('\n')}\n\`\`\``
        : i % 4 === 0
          ? `## Result ${i}\n\n${Array.from({ length: 10 }, (_, j) => `- row ${j} of ${i} with **bold** and \`code\``).join('\n')}`
          : `Paragraph ${i}: the agent found *several* things worth a look, see [the todo](/t/00000000-0000-4000-8000-000000000001). `.repeat(4);
    last = i % 4 === 3 ? `const v19 = f(${i}, 19);` : i % 4 === 0 ? `row 9 of ${i} with` : `Paragraph ${i}:`;
    parts.push(part);
    n += part.length + 2;
  }
  return { text: parts.join('\n\n'), last };
}

const painted = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

declare global {
  interface Window {
    bench: {
      // Makes a panel of about `size` characters; `open` sets it and resolves once all of it is
      // drawn, with the time since it was set.
      prepare(kind: 'markdown' | 'json', size: number): void;
      open(): Promise<{ drawnMs: number }>;
      // Closes the panel drawn last, as its close button does; resolves once it is gone.
      close(): Promise<void>;
      // The characters the panel shows.
      chars(): number;
    };
  }
}

window.bench = {
  prepare(kind, size) {
    // The panel drawn before goes here, so that opening the next one is measured alone.
    root?.unmount();
    root = null;
    const { text, last } = markdown(size);
    prepared =
      kind === 'markdown'
        ? { want: last, content: { type: 'markdown', value: text } }
        : { want: text.split('\n').at(-1)!, content: { type: 'json', value: { text: text.split('\n') } } };
  },
  async open() {
    const { want, content } = prepared!;
    const todoId = `bench-${++serial}`;
    root = createRoot(document.getElementById('root')!);
    root.render(<ChatPanelSurface todoId={todoId} />);
    await painted();
    const started = performance.now();
    setPanel(todoId, content);
    const body = () => document.querySelector('.agent-panel-body');
    // Only the newest slice is read while waiting: reading the whole panel would be a long task
    // of the bench's own.
    for (;;) {
      await painted();
      if (body()?.querySelector('.sliced-part:last-child')?.textContent?.includes(want)) break;
    }
    return { drawnMs: performance.now() - started };
  },
};
window.bench.close = async () => {
  setPanel(`bench-${serial}`, null);
  while (document.querySelector('.agent-panel')) await painted();
};
window.bench.chars = () => document.querySelector('.agent-panel-body')?.textContent?.length ?? 0;
document.title = 'ready';
