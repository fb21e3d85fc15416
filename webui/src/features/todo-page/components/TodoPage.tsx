// The screen of one todo: the header, the chat with the composer under it, and the side panel
// beside it (wide) or above it (narrow). The panel's choice lives in the shared store so that it
// survives moving between pages that show the same todo.
import '../todoPage.css';
import { startTransition, useCallback, useEffect, useId, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useMutation, useQuery } from '@tanstack/react-query';
import type { Todo } from '../../../lib/api/router';
import { trpc } from '../../../lib/api/trpc';
import { classifyError, errorText, type ErrorClass } from '../../../lib/errors';
import { createLogger } from '../../../lib/logger';
import { useTodoSubscription } from '../../../lib/realtime';
import { acquire as acquireBrowser, browserTabsStore, onShowBrowser, openAt, release as releaseBrowser } from '../../browser';
import { agentMachines, agentSettingsListQuery, globalAgentSettingsQuery, workspaceMachine } from '../../../entities/agents';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../../entities/devices';
import { ChatColumn } from '../../chat';
import { registerTodoView } from '../../capabilities';
import { todoQuery } from '../../../entities/todos';
import { useSharedTodo } from '../api/sharedTodo';
import { appNavigate } from '../../../entities/workspace';
import { BrandWorkspace, isBrandAgentTodo } from '../../brand';
import { holdTodoWindow, releaseTodoWindow } from '../../windows';
import { DEFAULT_PANEL, panelEntry, shownViewOf, useCollectedPanelStore } from '../stores/collectedPanelStore';
import { ACKNOWLEDGED, defaultView, narrowActions, shownView, type Availability, type NarrowState } from '../logic/panel';
import { todoPreviews } from '../logic/previews';
import { useChangedFiles, type EdgeTarget } from './ChangesView';
import { AgentChips } from './AgentChips';
import { ComposerSlot, stageInComposer } from './ComposerSlot';
import { ReadOnlyFooter } from './ReadOnlyFooter';
import { SidePanel } from './SidePanel';
import { TodoConnections } from './TodoConnections';
import { TodoHeader } from './TodoHeader';
import { TodoSurface } from './TodoSurface';
import { useDocumentVisible } from '../hooks/useDocumentVisible';
import { useNarrow } from '../hooks/useNarrow';

const log = createLogger('todo-page');
const BLANK = 'about:blank';
const MIN_CHAT = 30;

export interface PanelActions {
  actions: { label: string; run(): void }[];
}

export interface TodoPageProps {
  viewId: string;
  todoId: string;
  compact?: boolean;
  onPanelActions?: (actions: PanelActions) => void;
  onBack?: () => void;
  readOnly?: boolean;
  // A read-only page of a project the viewer can claim (a preview) rather than a shared todo.
  claimable?: boolean;
  promptSuggestions?: string[];
  insideFloatingWindow?: boolean;
}

type TodoRecord = Todo & {
  fileChanges?: import('../../../lib/api/router').FileChange[];
  children?: Todo[];
  latestLaunchedTodoId?: string | null;
  surface?: unknown;
  messages: import('../../../lib/api/router').Message[];
};


const ERROR_GLYPHS: Record<ErrorClass['icon'], string> = { 'alert-triangle': '\u26a0', info: '\u2139', 'alert-circle': '!' };

function ErrorBox({ title, text, reload, onHome, shown }: { title: string; text: string; reload: boolean; onHome(): void; shown?: ErrorClass }) {
  return (
    <div className="todo-page todo-page-error">
      <section className="todo-error-box" role="alert" aria-label={title} data-kind={shown?.kind}>
        {shown ? (
          <span className="todo-error-icon" aria-hidden="true">
            {ERROR_GLYPHS[shown.icon]}
          </span>
        ) : null}
        <h1 className="todo-error-title">{title}</h1>
        <p className="todo-error-text">{text}</p>
        <div className="todo-error-actions">
          <button type="button" className={reload ? 'panel-button' : 'panel-button panel-button-primary'} onClick={onHome}>
            Return to Home
          </button>
          {shown?.action ? (
            <button type="button" className="panel-button panel-button-primary" onClick={() => appNavigate(shown.action!.to)}>
              {shown.action.label}
            </button>
          ) : null}
          {reload && !shown?.action ? (
            <button type="button" className="panel-button panel-button-primary" onClick={() => window.location.reload()}>
              Reload Page
            </button>
          ) : null}
        </div>
      </section>
    </div>
  );
}

export function TodoPage(props: TodoPageProps) {
  const { viewId, todoId, compact = false, readOnly = false } = props;
  const instance = useId();
  // A shared todo comes through its own query, which also fills the todo query's entry.
  const own = useQuery({ ...todoQuery(todoId), enabled: !readOnly });
  const shared = useSharedTodo(todoId, readOnly);
  const q = readOnly ? shared : own;
  const todo = (q.data ?? undefined) as TodoRecord | undefined;
  useTodoSubscription(readOnly ? null : todoId);
  // The page's first frame is its header and frame; the conversation and the side panel follow
  // in the next ones, drawn in slices (a transition), so that opening a large todo never holds
  // the page in one long task.
  const [filled, setFilled] = useState(false);
  useEffect(() => startTransition(() => setFilled(true)), []);

  // --- Shown outside the floating windows, the page holds the todo's window; going back lets
  // go of it first, so the window is there again whatever the back action does.
  const inWindow = !!props.insideFloatingWindow;
  useEffect(() => {
    if (inWindow) return;
    holdTodoWindow(todoId, instance);
    return () => releaseTodoWindow(todoId, instance);
  }, [inWindow, todoId, instance]);
  const back = useCallback(() => {
    releaseTodoWindow(todoId, instance);
    if (props.onBack) props.onBack();
    else appNavigate(readOnly ? '/' : `/${viewId}`);
  }, [props, readOnly, viewId, todoId, instance]);
  // --- end of the window hold.

  // The side panel entry of this todo, held while the page shows it.
  useEffect(() => {
    const s = useCollectedPanelStore.getState();
    s.acquire(todoId, instance);
    return () => useCollectedPanelStore.getState().release(todoId, instance);
  }, [todoId, instance]);
  const entry = useCollectedPanelStore((s) => s.entries[todoId] ?? DEFAULT_PANEL);
  // Agents reach this todo's side panel through the capabilities, which only know this handle.
  useEffect(
    () =>
      registerTodoView(todoId, {
        currentView: () => shownViewOf(todoId),
        showView: (view, options) => {
          const panel = useCollectedPanelStore.getState();
          if (view === 'browser' && options?.url) panel.openBrowser(todoId, options.url);
          else if (view === 'preview' && options?.url) panel.openPreview(todoId, options.url);
          else panel.setView(todoId, view);
        },
        closePanel: () => useCollectedPanelStore.getState().close(todoId),
        hasTerminal: () => !!panelEntry(todoId).terminalTarget,
        place: inWindow ? 'window' : 'overlay',
      }),
    [todoId, inWindow],
  );

  // The viewer's agent settings say nothing about someone else's todo (its agent, brand or edge
  // are the owner's), so a read-only page neither asks for them nor reads them from the cache.
  const global = useQuery({ ...globalAgentSettingsQuery(), enabled: !readOnly });
  const agentList = useQuery({ ...agentSettingsListQuery(), enabled: !readOnly });
  const globalSettings = readOnly ? undefined : global.data;
  const agents = readOnly ? undefined : agentList.data;

  // The todo's browser, unless the user's settings switch the embedded browser off.
  const browserWanted = !readOnly && global.isSuccess && (globalSettings as { embeddedBrowser?: boolean } | undefined)?.embeddedBrowser !== false;
  useEffect(() => {
    if (!browserWanted) return;
    acquireBrowser(todoId, { enroll: !props.insideFloatingWindow });
    return () => releaseBrowser(todoId);
  }, [browserWanted, todoId, props.insideFloatingWindow]);
  useEffect(() => onShowBrowser((id) => id === todoId && useCollectedPanelStore.getState().setView(todoId, 'browser')), [todoId]);
  const browserRequested = browserTabsStore((s) => s.entries[todoId]?.requested ?? false);

  // What the side views have to show.
  const [refreshed, setRefreshed] = useState<Record<string, string>>({});
  useEffect(() => setRefreshed({}), [todoId]);
  const files = useChangedFiles(todo?.fileChanges, refreshed);
  // The todos it launched, followed live: a launch or a child's status arrives over the realtime
  // channel into this list, while the todo's own record only knew them when it was loaded.
  const launched = useQuery({ ...trpc.todo.listChildren.queryOptions({ todoId }), enabled: !readOnly && !!todo });
  const children = useMemo(() => (launched.data as Todo[] | undefined) ?? todo?.children ?? [], [launched.data, todo?.children]);
  const [dismissed, setDismissed] = useState<Set<string>>(() => new Set());
  const allPreviews = useMemo(() => todoPreviews(todo?.messages ?? []), [todo?.messages]);
  const previews = useMemo(() => allPreviews.filter((p) => !dismissed.has(p.key)), [allPreviews, dismissed]);
  const [picked, setPicked] = useState<string | null>(null);
  useEffect(() => {
    if (entry.requestedPreview) setPicked(entry.requestedPreview.url);
  }, [entry.requestedPreview]);
  const activePreview = previews.find((p) => p.key === picked) ?? previews[previews.length - 1] ?? null;

  // Kept between renders: the panel actions derive from it, and an embedding's callback receives
  // them only when they change.
  const hasTerminal = !!entry.terminalTarget;
  const available: Availability = useMemo(
    () => ({ changes: files.length > 0, agents: children.length > 0, preview: previews.length > 0, terminal: hasTerminal, browser: browserRequested }),
    [files.length, children.length, previews.length, hasTerminal, browserRequested],
  );
  // --- Replacement content: the todo's own surface, or for the brand agent's todo the brand.
  const replacement: 'surface' | 'brand' | null = todo?.surface ? 'surface' : isBrandAgentTodo(todo?.agentSettingsId, agents) ? 'brand' : null;
  // --- end of the replacement's choice.
  const view = shownView(entry.view, available);
  const panelShown = !!view && !replacement;

  useEffect(() => {
    useCollectedPanelStore.getState().reportShown(todoId, instance, panelShown ? view : null);
    return () => useCollectedPanelStore.getState().reportShown(todoId, instance, null);
  }, [todoId, instance, panelShown, view]);

  // A newly launched sub-todo brings up the list when nothing else was chosen.
  const latestLaunch = children[0]?.id ?? todo?.latestLaunchedTodoId ?? null;
  const seenLaunch = useRef<string | null | undefined>(undefined);
  useEffect(() => {
    if (!todo) return;
    if (seenLaunch.current !== undefined && latestLaunch && latestLaunch !== seenLaunch.current && !entry.view && !replacement) {
      useCollectedPanelStore.getState().setView(todoId, 'agents');
    }
    seenLaunch.current = latestLaunch;
  }, [latestLaunch, todo, entry.view, replacement, todoId]);

  const openDefault = useCallback(() => {
    const v = defaultView(available);
    if (v === 'browser') openAt(todoId, BLANK);
    useCollectedPanelStore.getState().setView(todoId, v);
  }, [available, todoId]);
  const closePanel = useCallback(() => useCollectedPanelStore.getState().close(todoId), [todoId]);

  // Acknowledging a finished todo, only while the page can be seen.
  const visible = useDocumentVisible();
  const status = todo?.status;
  const updateStatus = useMutation(trpc.todo.updateStatus.mutationOptions());
  const acked = useRef<string | null>(null);
  useEffect(() => {
    if (!visible || readOnly || !status || q.isError) return;
    const next = ACKNOWLEDGED[status];
    if (!next || acked.current === `${todoId}:${status}`) return;
    acked.current = `${todoId}:${status}`;
    log.info(`acknowledging ${todoId}: ${status} -> ${next}`);
    updateStatus.mutate({ todoId, status: next as Todo['status'] });
  }, [visible, readOnly, status, q.isError, todoId, updateStatus]);

  // Layouts.
  const [root, setRoot] = useState<HTMLDivElement | null>(null);
  const narrow = useNarrow(root) || compact;
  const [narrowState, setNarrowState] = useState<NarrowState>('closed');
  const effectiveNarrow: NarrowState = replacement ? 'half' : panelShown ? (narrowState === 'closed' ? 'half' : narrowState) : 'closed';
  useEffect(() => {
    if (!panelShown) setNarrowState('closed');
  }, [panelShown]);
  const moveNarrow = useCallback(
    (to: NarrowState) => {
      if (to === 'closed') {
        if (panelShown) closePanel();
      } else if (!panelShown) openDefault();
      setNarrowState(to);
    },
    [panelShown, closePanel, openDefault],
  );
  const actions = useMemo(() => (replacement ? [] : narrowActions(effectiveNarrow).map((a) => ({ label: a.label, run: () => moveNarrow(a.to) }))), [effectiveNarrow, moveNarrow, replacement]);
  const onPanelActions = props.onPanelActions;
  useEffect(() => {
    if (compact && onPanelActions) onPanelActions({ actions });
  }, [compact, onPanelActions, actions]);

  const [split, setSplit] = useState(50);
  const dragHandle = (e: ReactPointerEvent<HTMLDivElement>) => {
    const box = root?.querySelector('.todo-split')?.getBoundingClientRect();
    if (!box) return;
    e.currentTarget.setPointerCapture(e.pointerId);
    const move = (ev: PointerEvent) => setSplit(Math.min(100 - 10, Math.max(MIN_CHAT, ((ev.clientX - box.left) / box.width) * 100)));
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  // Refreshing changed files reads them on the machine the agent works on now.
  const devices = useQuery({ ...deviceListQuery(), enabled: !readOnly });
  const edges = useQuery({ ...edgeListQuery(), enabled: !readOnly });
  const cloud = useQuery({ ...cloudDevicesQuery(), enabled: !readOnly });
  // A terminal opens on the agent's first device with folders (the device runner reaches bridge
  // devices), in its first folder.
  const { machine, terminalMachine } = useMemo(() => {
    if (readOnly) return { machine: null, terminalMachine: null };
    const agent = (agents ?? []).find((a) => a.id === todo?.agentSettingsId) ?? agents?.find((a) => a.isDefault) ?? null;
    const cloudDevices = cloud.data ?? [];
    const catalogue = { devices: [...(devices.data ?? []), ...cloudDevices], edges: edges.data ?? [], cloudId: cloudDevices[0]?.id ?? null };
    return {
      machine: workspaceMachine(agent, globalSettings, catalogue),
      terminalMachine: agentMachines(agent, globalSettings, catalogue).find((m) => m.kind === 'device' && m.folders.length > 0) ?? null,
    };
  }, [readOnly, agents, globalSettings, todo?.agentSettingsId, devices.data, edges.data, cloud.data]);
  const edge: EdgeTarget | null = useMemo(() => (machine ? { edgeId: machine.id, workspacePaths: machine.folders } : null), [machine]);
  const openTerminal = useCallback(() => {
    if (terminalMachine) useCollectedPanelStore.getState().openTerminal(todoId, { deviceId: terminalMachine.id, cwd: terminalMachine.folders[0] });
  }, [terminalMachine, todoId]);

  if (q.isPending) return <div className="todo-page todo-page-loading" ref={setRoot} aria-busy="true" />;
  if (q.isError) {
    const shown = classifyError(errorText(q.error));
    return <ErrorBox title={shown.title} text={shown.message} reload={shown.kind === 'error'} onHome={back} shown={shown} />;
  }
  if (!todo) return <ErrorBox title="TODO chat not found" text="The requested TODO chat could not be found, or you have no access to it." reload={false} onHome={back} />;

  const panel = (
    <SidePanel
      todoId={todoId}
      projectId={todo.projectId ?? null}
      viewId={viewId}
      view={view}
      shown={panelShown && (!narrow || effectiveNarrow !== 'closed')}
      narrow={narrow}
      expanded={entry.expanded}
      files={files}
      onRefreshed={(next) => setRefreshed((r) => ({ ...r, ...next }))}
      edge={edge}
      children={children}
      previews={previews}
      activePreview={activePreview}
      onPickPreview={setPicked}
      onDismissPreview={(key) => setDismissed((d) => new Set(d).add(key))}
      terminal={entry.terminalTarget}
      browserRequested={browserRequested}
      onClose={() => moveNarrow('closed')}
    />
  );
  const panelMounted = panelShown || browserRequested || !!replacement;
  const replacementView = !replacement ? null : (
    <div className="todo-replacement">{replacement === 'brand' ? <BrandWorkspace projectId={todo.projectId ?? null} /> : <TodoSurface surface={todo.surface} />}</div>
  );
  const chat = (
    <div className="todo-chat">
      <ChatColumn todoId={todoId} compact={compact} readOnly={readOnly} composerFollows={!readOnly} onUseAsPrompt={readOnly ? undefined : (text) => stageInComposer(todoId, text)} />
      {readOnly ? (
        <ReadOnlyFooter todoId={todoId} claimable={!!props.claimable} />
      ) : (
        <>
          <ComposerSlot todoId={todoId} projectId={todo.projectId ?? null} viewId={viewId} composerKey={todoId} promptSuggestions={props.promptSuggestions} compact={compact} />
          <AgentChips todoId={todoId} projectId={todo.projectId ?? null} viewId={viewId} agentSettingsId={todo.agentSettingsId ?? null} status={todo.status} />
        </>
      )}
    </div>
  );

  // One element order in both layouts (chat, handle, panel), so that switching between them
  // never remounts the panel and its browser panes; the narrow layout stacks it in reverse.
  let chatSize: number;
  let handle = false;
  if (narrow) {
    const panelSize = effectiveNarrow === 'full' ? 100 : effectiveNarrow === 'half' ? 50 : 0;
    chatSize = 100 - panelSize;
    handle = effectiveNarrow === 'half';
  } else if (replacement) {
    chatSize = split;
    handle = true;
  } else {
    chatSize = !panelShown ? 100 : entry.expanded ? 0 : split;
    handle = panelShown && !entry.expanded;
  }
  const body = (
    <div className={`todo-split ${narrow ? 'todo-split-vertical' : 'todo-split-horizontal'}`} data-panel={narrow ? effectiveNarrow : undefined}>
      <div className="todo-pane todo-pane-chat" hidden={chatSize === 0} style={{ flexBasis: `${chatSize}%` }}>
        {filled ? chat : null}
      </div>
      {handle ? (
        narrow ? (
          <div className="todo-handle todo-handle-horizontal" aria-hidden="true" />
        ) : (
          <div className="todo-handle" role="separator" aria-orientation="vertical" aria-label="Resize side panel" aria-valuenow={Math.round(split)} onPointerDown={dragHandle} />
        )
      ) : null}
      {panelMounted ? (
        <div className="todo-pane todo-pane-panel" hidden={chatSize === 100} style={{ flexBasis: `${100 - chatSize}%` }}>
          {filled ? replacementView : null}
          {filled ? panel : null}
        </div>
      ) : null}
    </div>
  );

  return (
    <div className="todo-page" ref={setRoot} data-layout={narrow ? 'narrow' : 'wide'}>
      <TodoHeader
        todo={todo}
        readOnly={readOnly}
        narrow={narrow}
        onBack={back}
        inWindow={inWindow}
        panelShown={panelShown}
        replacement={!!replacement}
        onTogglePanel={() => (panelShown ? closePanel() : openDefault())}
        narrowActions={compact && onPanelActions ? [] : actions}
        tools={<TodoConnections todoId={todoId} agentSettingsId={todo.agentSettingsId} />}
        terminalOn={terminalMachine?.name ?? null}
        onOpenTerminal={openTerminal}
      />
      {body}
    </div>
  );
}
