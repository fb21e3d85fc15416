// The board bench's page: the real board view over a query cache filled with a board of
// `todos` todos in `groups` groups, mounted and dragged on request from bench/board_render.mjs.
// The drags are made on the board page (its header, whose counters follow every drop, over the
// view), as a user makes them.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import '../../src/config/theme.css';
import '../../src/app/styles.css';
import '../../src/app/screens.css';
import { createQueryClient } from '../../src/lib/api/queryClient';
import { trpc } from '../../src/lib/api/trpc';
import { buildClientContext } from '../../src/lib/api/clientContext';
import type { Project, ProjectGroup, Todo, TodoStatus } from '../../src/lib/api/router';
import { setUserRecord } from '../../src/entities/auth';
import { BoardView } from '../../src/features/board';
import { BoardPage } from '../../src/features/layout/BoardPage';
import { TODO_PAGE_LIMIT } from '../../src/entities/todos';
import { patchListedTodo } from '../../src/lib/api/todoLists';

const PROJECT = '3f2c1a90-1b2c-4d5e-8f90-a1b2c3d4e5f6';
const ME = 'u-bench';
const STATUSES: TodoStatus[] = ['TODO', 'DONE', 'WAITING_FOR_USER', 'PAUSED', 'ERROR', 'READY'];
const noFilters = { searchText: '', starredOnly: false, showArchived: false, people: undefined };
const isSetupAgent = () => false;

// The service never answers: what is measured is the page's own work. The page's first request
// builds and caches the client context (a WebGL probe among it); in the application that happens
// at start, long before a drag, so it happens here before anything is measured.
window.fetch = () => new Promise<Response>(() => undefined);
buildClientContext();

function boardData(count: number, groupCount: number) {
  const groups: ProjectGroup[] = Array.from({ length: groupCount }, (_, i) => ({ slug: `g-${i + 1}`, name: `Group ${i + 1}`, archived: false, order: i, total: 0 }));
  const now = Date.now();
  const todos: Todo[] = Array.from({ length: count }, (_, i) => ({
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    projectId: PROJECT,
    content: i % 3 ? `Todo ${i + 1}: a task with a longer title that wraps past forty-five characters` : `Todo ${i + 1}`,
    status: STATUSES[i % STATUSES.length]!,
    groupTag: groups[i % groupCount]!.slug,
    creatorId: ME,
    createdAt: now - i * 60_000,
    lastActivityAt: now - i * 60_000,
  }));
  for (const g of groups) g.total = todos.filter((t) => t.groupTag === g.slug).length;
  return { groups, todos };
}

let root: Root | null = null;
let cache: ReturnType<typeof createQueryClient> | null = null;
const host = () => document.getElementById('root')!;

function seed(count: number, groupCount: number) {
  const qc = createQueryClient();
  cache = qc;
  const { groups, todos } = boardData(count, groupCount);
  const pages = [];
  for (let i = 0; i < todos.length; i += TODO_PAGE_LIMIT) pages.push({ items: todos.slice(i, i + TODO_PAGE_LIMIT), nextCursor: i + TODO_PAGE_LIMIT < todos.length ? i + TODO_PAGE_LIMIT : null });
  qc.setQueryData(trpc.todo.list.infiniteQueryKey({ projectId: PROJECT, limit: TODO_PAGE_LIMIT }), { pages, pageParams: pages.map((_, i) => (i ? i * TODO_PAGE_LIMIT : null)) });
  // The last page has been fetched: "Load more" is not offered.
  qc.setQueryData(trpc.project.groups.queryKey({ projectId: PROJECT }), groups);
  qc.setQueryData(trpc.project.surfaces.queryKey({ projectId: PROJECT }), []);
  qc.setQueryData(trpc.wait.list.queryKey({}), []);
  qc.setQueryData(trpc.device.list.queryKey({}), []);
  qc.setQueryData(trpc.agentSettings.list.queryKey({}), []);
  qc.setQueryData(trpc.project.list.queryKey({}), [project]);
  qc.setQueryData(trpc.project.members.queryKey({ projectId: PROJECT }), []);
  return qc;
}

const project: Project = { id: PROJECT, name: 'Bench', ownerId: ME, status: 'ACTIVE', createdAt: 0, memberCount: 1 };
setUserRecord({ user: { id: ME } });

const layout = () => document.body.getBoundingClientRect();

// Plain sections of the same rows the board shows: what drawing them costs without the board.
function Reference({ count, groupCount }: { count: number; groupCount: number }) {
  const { groups, todos } = boardData(count, groupCount);
  return (
    <div className="board-columns" style={{ gridTemplateColumns: 'repeat(2, minmax(0, 1fr))' }}>
      {groups.map((g) => (
        <section key={g.slug} className="board-card">
          <h2>{g.name}</h2>
          <ul className="card-rows">
            {todos
              .filter((t) => t.groupTag === g.slug)
              .slice(0, 10)
              .map((t) => (
                <li key={t.id} className="card-row">
                  {t.content}
                </li>
              ))}
          </ul>
        </section>
      ))}
    </div>
  );
}

function mount(node: React.ReactNode): number {
  root?.unmount();
  root = createRoot(host());
  const t0 = performance.now();
  flushSync(() => root!.render(node));
  layout();
  return performance.now() - t0;
}

function pointer(type: string, x: number, y: number, target: EventTarget = document) {
  target.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: y, bubbles: true, cancelable: true, pointerId: 1, isPrimary: true, button: 0, buttons: type === 'pointerup' ? 0 : 1 }));
}

function timed(fn: () => void): number {
  const t0 = performance.now();
  flushSync(fn);
  layout();
  return performance.now() - t0;
}

const center = (el: Element) => {
  const r = el.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
};

declare global {
  interface Window {
    bench: {
      mountBoard(count: number, groups: number): number;
      mountPage(count: number, groups: number): number;
      mountReference(count: number, groups: number): number;
      drag(steps: number, from: number, to: number): { moves: number[]; idleMoves: number[]; drop: number; moved: boolean };
      statusPush(group: number): Promise<{ commit: number; layout: number }>;
    };
  }
}

window.bench = {
  mountBoard: (count, groups) =>
    mount(
      <QueryClientProvider client={seed(count, groups)}>
        <BoardView projectId={PROJECT} project={project} readOnly={false} filters={noFilters} isSetupAgent={isSetupAgent} />
      </QueryClientProvider>,
    ),
  mountPage: (count, groups) =>
    mount(
      <QueryClientProvider client={seed(count, groups)}>
        <BoardPage projectId={PROJECT} readOnly={false} />
      </QueryClientProvider>,
    ),
  mountReference: (count, groups) => mount(<Reference count={count} groupCount={groups} />),
  // Drags the first row of group `fromGroup` onto group `toGroup` in `steps` moves, timing each
  // move and the drop (script, render, style and layout); the same moves without a drag are the
  // reference.
  drag(steps, fromGroup, toGroup) {
    const row = document.querySelector(`section[aria-label="Group ${fromGroup}"] .card-row`)!;
    const title = row.textContent;
    const target = document.querySelector(`section[aria-label="Group ${toGroup}"] .group-card-header`)!;
    const from = center(row);
    const to = center(target);
    const path = (i: number) => ({ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
    const idleMoves = Array.from({ length: steps }, (_, i) => timed(() => pointer('pointermove', path(i).x, path(i).y)));
    // The row becomes the card's draggable one (as under the pointer or the focus), then is pressed.
    timed(() => (row as HTMLElement).focus());
    pointer('pointerdown', from.x, from.y, row);
    // Past the activation distance: the drag starts.
    timed(() => pointer('pointermove', from.x + 10, from.y));
    const moves = Array.from({ length: steps }, (_, i) => timed(() => pointer('pointermove', path(i + 1).x, path(i + 1).y)));
    const drop = timed(() => pointer('pointerup', to.x, to.y));
    const moved = [...document.querySelectorAll(`section[aria-label="Group ${toGroup}"] .card-row`)].some((r) => r.textContent === title);
    return { moves, idleMoves, drop, moved };
  },
  // Patches the status of the first row of group `group` in the cached lists, as a status push
  // does, and times it to React's commit of the row, and the layout after that.
  statusPush(group) {
    const row = document.querySelector<HTMLElement>(`section[aria-label="Group ${group}"] .card-row`)!;
    const id = row.dataset.todoId!;
    const next: TodoStatus = row.dataset.status === 'READY' ? 'PAUSED' : 'READY';
    return new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (row.dataset.status !== next) return;
        observer.disconnect();
        const commit = performance.now();
        layout();
        resolve({ commit: commit - t0, layout: performance.now() - commit });
      });
      observer.observe(row, { attributes: true, attributeFilter: ['data-status'] });
      const t0 = performance.now();
      patchListedTodo(cache!, PROJECT, id, (r) => ({ ...r, status: next }));
    });
  },
};
document.title = 'ready';
