// The chat bench's page: the real chat column over the page's query cache, holding a todo of
// `turns` turns, and an agent turn streamed into it through the realtime layer's own dispatch,
// chunk by chunk, as the frontend socket would deliver it. Driven from bench/chat_stream.mjs.
import { createRoot, type Root } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import '../../src/config/theme.css';
import '../../src/app/styles.css';
import { queryClient } from '../../src/lib/api/queryClient';
import { buildClientContext } from '../../src/lib/api/clientContext';
import type { Message, TodoDetail } from '../../src/lib/api/router';
import { trpc } from '../../src/lib/api/trpc';
import { dispatchMessage } from '../../src/lib/realtime/dispatch';
import { useAuthStore } from '../../src/features/auth';
import { ChatColumn } from '../../src/features/chat';
import { todoQuery } from '../../src/features/todos';

const PROJECT = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const ME = 'u-bench';

// The service never answers: what is measured is the page's own work.
window.fetch = () => new Promise<Response>(() => undefined);
buildClientContext();
useAuthStore.setState({ appUser: { id: ME }, userSettings: {} });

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
const painted = () => new Promise<number>((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0)));

declare global {
  interface Window {
    bench: {
      mount(turns: number): Promise<string>;
      stream(todoId: string, chunks: number, everyMs: number): Promise<{ lastChunkOnScreenMs: number; shown: boolean }>;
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
    await painted();
    await painted();
    return todoId;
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
document.title = 'ready';
