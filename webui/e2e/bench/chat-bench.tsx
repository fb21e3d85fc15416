// The chat bench's page: the real chat column over the page's query cache, holding a todo of
// `turns` turns, and an agent turn streamed into it through the realtime layer's own dispatch,
// chunk by chunk, as the frontend socket would deliver it. Driven from bench/chat_stream.mjs.
import { createRoot, type Root } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import '../../src/config/theme.css';
import '../../src/app/styles.css';
import '../../src/app/screens.css';
import { queryClient } from '../../src/lib/api/queryClient';
import { buildClientContext } from '../../src/lib/api/clientContext';
import type { Message, TodoDetail } from '../../src/lib/api/router';
import { trpc } from '../../src/lib/api/trpc';
import { dispatchMessage } from '../../src/lib/realtime/dispatch';
import { setUserRecord } from '../../src/entities/auth';
import { ChatColumn } from '../../src/features/chat';
import { TodoPage } from '../../src/features/todo-page';
import { todoQuery } from '../../src/entities/todos';

const PROJECT = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const ME = 'u-bench';

// The service never answers: what is measured is the page's own work.
window.fetch = () => new Promise<Response>(() => undefined);
buildClientContext();
setUserRecord({ user: { id: ME }, settings: {} });

let root: Root | null = null;
let serial = 0;

function seed(todoId: string, turns: number) {
  const messages: Message[] = [];
  for (let i = 0; i < turns; i++) {
    messages.push({ id: `${todoId}-u${i}`, role: 'user', userId: ME, content: `Question ${i + 1}: what should happen next with the launch?`, blocks: [], createdAt: i * 60_000 });
    messages.push({
      id: `${todoId}-a${i}`,
      role: 'assistant',
      content: '',
      createdAt: i * 60_000 + 30_000,
      blocks: [
        { id: `${todoId}-r${i}`, type: 'read', content: 'notes/launch.md', status: 'COMPLETED', generationCompleted: true },
        { id: `${todoId}-t${i}`, type: 'text', content: `Answer ${i + 1}. `.padEnd(600, 'The plan holds; the next step is the announcement. '), status: 'COMPLETED', generationCompleted: true },
      ],
    });
  }
  const todo: TodoDetail = { id: todoId, projectId: PROJECT, content: 'Bench', status: 'RUNNING', createdAt: 0, lastActivityAt: 0, messages, messageIds: messages.map((m) => m.id) } as TodoDetail;
  const qc = queryClient();
  qc.setQueryData(todoQuery(todoId).queryKey, todo);
  qc.setQueryData(trpc.context.getSummaries.queryKey({ todoId }), []);
}

const nextTask = () => new Promise<void>((r) => setTimeout(r, 0));
// Resolves with the chat's list once it is drawn (a loaded engine may take a few frames).
const chatList = async (): Promise<HTMLElement> => {
  for (let waited = 0; waited < 30_000; waited += 10) {
    const list = document.querySelector<HTMLElement>('[role="log"]');
    if (list) return list;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error('the chat was not drawn within 30 s');
};
const painted = () => new Promise<number>((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0)));

// A text of `size` characters as an agent writes it: headings, paragraphs, lists and code.
function agentText(size: number): string {
  const parts: string[] = [];
  let n = 0;
  for (let i = 0; n < size; i++) {
    const part =
      i % 5 === 4
        ? `\`\`\`ts\n${Array.from({ length: 12 }, (_, j) => `const value${j} = compute(${i}, ${j}); // step ${j}`).join('\n')}\n\`\`\``
        : i % 5 === 0
          ? `## Section ${i}\n\n- item one of ${i}\n- item two with **bold** and \`code\``
          : `Paragraph ${i}: ${'the agent explains what it found and why it matters. '.repeat(8)}`;
    parts.push(part);
    n += part.length + 2;
  }
  return parts.join('\n\n').slice(0, size);
}

// Resolves once the text's last piece, the one in view at the bottom, is drawn as markdown.
const allDrawn = () =>
  new Promise<void>((resolve) => {
    const check = () => (document.querySelector('.chat-md > .chat-md-piece:last-child:not(.chat-md-raw)') ? resolve() : setTimeout(check, 5));
    check();
  });

declare global {
  interface Window {
    bench: {
      mount(turns: number): Promise<string>;
      // A todo whose last agent message is one text block of `size` characters; resolves once
      // its end, in view, is drawn, with the time that took.
      mountLarge(size: number): Promise<{ drawnMs: number }>;
      // Scrolls the chat to its top, as a user reading back would.
      scrollToTop(): Promise<void>;
      // A todo with `files` changed files of `lines` lines each, in the cache (the bench's own
      // work, kept out of what is measured).
      seedTodoPage(files: number, lines: number): Promise<string>;
      // That todo's page; resolves at the first frame painted with the page, with the time since
      // the render began.
      mountTodoPage(todoId: string): Promise<{ firstPaintMs: number }>;
      // A streamed turn into `todoId` whose last chunk is `size` characters.
      streamLarge(todoId: string, size: number): Promise<{ drawnMs: number }>;
      stream(todoId: string, chunks: number, everyMs: number): Promise<{ lastChunkOnScreenMs: number; shown: boolean }>;
      // A turn streamed into `todoId` at an agent's pace, `perSecond` chunks of a few words with a
      // paragraph now and then, for `seconds`: the frames drawn meanwhile, the longest gap between
      // two, and whether the view stayed with the end of the text (the largest distance from the
      // bottom seen at a frame, and the distance once the stream ended and the view settled).
      followStream(todoId: string, perSecond: number, seconds: number): Promise<{ fps: number; longestFrameMs: number; maxBehindPx: number; endBehindPx: number; pinned: boolean }>;
    };
  }
}

window.bench = {
  async mount(turns) {
    const todoId = `bench-${++serial}`;
    seed(todoId, turns);
    root?.unmount();
    root = createRoot(document.getElementById('root')!);
    root.render(
      <QueryClientProvider client={queryClient()}>
        <ChatColumn todoId={todoId} />
      </QueryClientProvider>,
    );
    await chatList();
    await painted();
    await painted();
    return todoId;
  },
  async mountLarge(size) {
    const todoId = `bench-${++serial}`;
    seed(todoId, 1);
    const started = performance.now();
    queryClient().setQueryData(todoQuery(todoId).queryKey, (old: TodoDetail | undefined) => {
      const messages = [...(old?.messages ?? [])];
      const last = messages[messages.length - 1]!;
      messages[messages.length - 1] = { ...last, blocks: [{ id: `${todoId}-big`, type: 'text', content: agentText(size), status: 'COMPLETED', generationCompleted: true }] };
      return { ...old!, messages };
    });
    root?.unmount();
    root = createRoot(document.getElementById('root')!);
    root.render(
      <QueryClientProvider client={queryClient()}>
        <ChatColumn todoId={todoId} />
      </QueryClientProvider>,
    );
    await painted();
    await allDrawn();
    return { drawnMs: (await painted()) - started };
  },
  async seedTodoPage(files, lines) {
    const todoId = `bench-${++serial}`;
    seed(todoId, 10);
    const text = (tag: string) => Array.from({ length: lines }, (_, i) => `${tag} ${i}: export const value${i} = compute(${i});`).join('\n');
    const fileChanges = Array.from({ length: files }, (_, i) => ({ path: `src/module${i}.ts`, originalContent: text('old'), modifiedContent: text(i % 2 ? 'new' : 'old').replace(': export', ': export /* edited */'), blockId: null, edgeId: null }));
    queryClient().setQueryData(todoQuery(todoId).queryKey, (old: TodoDetail | undefined) => ({ ...old!, fileChanges }) as TodoDetail);
    root?.unmount();
    root = null;
    await painted();
    return todoId;
  },
  async mountTodoPage(todoId) {
    root = createRoot(document.getElementById('root')!);
    const started = performance.now();
    root.render(
      <QueryClientProvider client={queryClient()}>
        <TodoPage viewId={PROJECT} todoId={todoId} />
      </QueryClientProvider>,
    );
    await new Promise<void>((resolve) => {
      const check = () => (document.querySelector('.todo-page[data-layout]') ? resolve() : setTimeout(check, 1));
      check();
    });
    return { firstPaintMs: (await painted()) - started };
  },
  async scrollToTop() {
    const list = document.querySelector('[role="log"]')!;
    list.dispatchEvent(new WheelEvent('wheel', { deltaY: -1000, bubbles: true }));
    list.scrollTop = 0;
    await painted();
    await painted();
  },
  async streamLarge(todoId, size) {
    const messageId = `${todoId}-large`;
    const blockId = `${todoId}-large-block`;
    dispatchMessage({ type: 'todo:msg_start', payload: { todoId, messageId, parentBlockId: null, userId: null } });
    dispatchMessage({ type: 'block:start_universal', payload: { todoId, messageId, blockId, block_type: 'text', parentBlockId: null } });
    for (let i = 0; i < 50; i++) {
      await nextTask();
      dispatchMessage({ type: 'block:message', payload: { todoId, messageId, blockId, content: `word${i} `, parentBlockId: null } });
    }
    const text = agentText(size);
    const started = performance.now();
    dispatchMessage({ type: 'block:message', payload: { todoId, messageId, blockId, content: `\n\n${text}`, parentBlockId: null } });
    dispatchMessage({ type: 'block:end', payload: { todoId, messageId, blockId } });
    dispatchMessage({ type: 'todo:msg_done', payload: { todoId, messageId } });
    await painted();
    await allDrawn();
    return { drawnMs: (await painted()) - started };
  },
  // Each chunk arrives in a task of its own, `everyMs` apart; the last one carries a marker, and
  // the time from its arrival to the first frame painted with it on screen is returned.
  async stream(todoId, chunks, everyMs) {
    const messageId = `${todoId}-stream`;
    const blockId = `${todoId}-stream-block`;
    dispatchMessage({ type: 'todo:msg_start', payload: { todoId, messageId, parentBlockId: null, userId: null } });
    dispatchMessage({ type: 'block:start_universal', payload: { todoId, messageId, blockId, block_type: 'text', parentBlockId: null } });
    const list = document.querySelector('[role="log"]')!;
    let arrived = 0;
    for (let i = 0; i < chunks; i++) {
      if (everyMs > 0) await new Promise((r) => setTimeout(r, everyMs));
      else await nextTask();
      const last = i === chunks - 1;
      if (last) arrived = performance.now();
      dispatchMessage({ type: 'block:message', payload: { todoId, messageId, blockId, content: last ? 'done [end-of-turn]' : `word${i} `, parentBlockId: null } });
    }
    const onScreen = await new Promise<number>((resolve) => {
      const check = () => {
        if (list.textContent?.includes('[end-of-turn]')) {
          observer.disconnect();
          void painted().then(resolve);
        }
      };
      const observer = new MutationObserver(check);
      observer.observe(list, { subtree: true, characterData: true, childList: true });
      check();
    });
    dispatchMessage({ type: 'block:end', payload: { todoId, messageId, blockId } });
    dispatchMessage({ type: 'todo:msg_done', payload: { todoId, messageId } });
    return { lastChunkOnScreenMs: onScreen - arrived, shown: true };
  },
};
window.bench.followStream = async (todoId, perSecond, seconds) => {
  const messageId = `${todoId}-follow`;
  const blockId = `${todoId}-follow-block`;
  const list = await chatList();
  const behind = () => list.scrollHeight - list.clientHeight - list.scrollTop;
  dispatchMessage({ type: 'todo:msg_start', payload: { todoId, messageId, parentBlockId: null, userId: null } });
  dispatchMessage({ type: 'block:start_universal', payload: { todoId, messageId, blockId, block_type: 'text', parentBlockId: null } });
  await painted();
  let frames = 0;
  let longest = 0;
  let maxBehind = 0;
  let last = performance.now();
  let counting = true;
  const frame = (t: number) => {
    if (!counting) return;
    frames++;
    longest = Math.max(longest, t - last);
    last = t;
    maxBehind = Math.max(maxBehind, behind());
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const started = performance.now();
  const total = Math.round(perSecond * seconds);
  for (let i = 0; i < total; i++) {
    const due = started + (i * 1000) / perSecond;
    await new Promise((r) => setTimeout(r, Math.max(0, due - performance.now())));
    const content = i % 25 === 24 ? `step ${i}.\n\n` : i % 100 === 50 ? `**note ${i}** ` : `word${i} and more `;
    dispatchMessage({ type: 'block:message', payload: { todoId, messageId, blockId, content, parentBlockId: null } });
  }
  const elapsed = performance.now() - started;
  counting = false;
  dispatchMessage({ type: 'block:end', payload: { todoId, messageId, blockId } });
  dispatchMessage({ type: 'todo:msg_done', payload: { todoId, messageId } });
  // The follower glides: let it arrive (bounded).
  for (let i = 0; i < 120 && behind() > 1; i++) await painted();
  return { fps: (frames * 1000) / elapsed, longestFrameMs: longest, maxBehindPx: maxBehind, endBehindPx: behind(), pinned: !document.querySelector('.chat-scroll-bottom') };
};
document.title = 'ready';
