// The screen of one todo: the header, the chat with the composer under it, and the side panel
// beside it (wide) or above it (narrow). The panel's choice lives in the shared store so that it
// survives moving between pages that show the same todo.
import '../todoPage.css';
import { useId, useState } from 'react';
import { classifyError, errorText } from '../../../lib/errors';
import { ChatColumn } from '../../chat';
import { BrandWorkspace } from '../../brand';
import { replacementOf } from '../logic/replacement';
import { AgentChips } from './AgentChips';
import { ComposerSlot, stageInComposer } from './ComposerSlot';
import { ReadOnlyFooter } from './ReadOnlyFooter';
import { SidePanel } from './SidePanel';
import { TodoConnections } from './TodoConnections';
import { TodoHeader } from './TodoHeader';
import { TodoPageError } from './TodoPageError';
import { TodoSurface } from './TodoSurface';
import { useAcknowledgeFinished } from '../hooks/useAcknowledgeFinished';
import { useDeferredFill } from '../hooks/useDeferredFill';
import { useLaunchedTodos } from '../hooks/useLaunchedTodos';
import { useNarrow } from '../hooks/useNarrow';
import { useNarrowPanel } from '../hooks/useNarrowPanel';
import { useNewLaunchShowsAgents } from '../hooks/useNewLaunchShowsAgents';
import { usePanelEntry } from '../hooks/usePanelEntry';
import { usePanelToggle } from '../hooks/usePanelToggle';
import { usePanelView } from '../hooks/usePanelView';
import { usePreviews } from '../hooks/usePreviews';
import { useRegisteredTodoView } from '../hooks/useRegisteredTodoView';
import { useSplitDrag } from '../hooks/useSplitDrag';
import { useTodoBrowser } from '../hooks/useTodoBrowser';
import { useTodoFiles } from '../hooks/useTodoFiles';
import { useTodoMachines } from '../hooks/useTodoMachines';
import { useTodoRecord } from '../hooks/useTodoRecord';
import { useViewerAgentSettings } from '../hooks/useViewerAgentSettings';
import { useWindowHold } from '../hooks/useWindowHold';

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

export function TodoPage(props: TodoPageProps) {
  const { viewId, todoId, compact = false, readOnly = false } = props;
  const instance = useId();
  const { query: q, todo } = useTodoRecord(todoId, readOnly);
  const filled = useDeferredFill();
  const inWindow = !!props.insideFloatingWindow;
  const back = useWindowHold({ todoId, instance, inWindow, readOnly, viewId, onBack: props.onBack });
  const entry = usePanelEntry(todoId, instance);
  useRegisteredTodoView(todoId, inWindow);
  const { globalLoaded, globalSettings, agents } = useViewerAgentSettings(readOnly);

  // The todo's browser, unless the user's settings switch the embedded browser off.
  const browserWanted = !readOnly && globalLoaded && (globalSettings as { embeddedBrowser?: boolean } | undefined)?.embeddedBrowser !== false;
  const browserRequested = useTodoBrowser(todoId, browserWanted, !inWindow);

  // What the side views have to show.
  const { files, onRefreshed } = useTodoFiles(todoId, todo?.fileChanges);
  const children = useLaunchedTodos(todoId, todo, readOnly);
  const { previews, activePreview, pick, dismiss } = usePreviews(todo?.messages, entry.requestedPreview);
  const replacement = replacementOf(todo, agents);
  const { available, view, panelShown } = usePanelView(todoId, instance, entry, { files: files.length, children: children.length, previews: previews.length, browserRequested }, replacement);
  useNewLaunchShowsAgents(todoId, todo, children, entry.view, replacement);
  const { openDefault, closePanel } = usePanelToggle(todoId, available);
  useAcknowledgeFinished(todoId, todo?.status, !readOnly && !q.isError);

  // Layouts.
  const [root, setRoot] = useState<HTMLDivElement | null>(null);
  const narrow = useNarrow(root) || compact;
  const onPanelActions = props.onPanelActions;
  const { effectiveNarrow, moveNarrow, actions } = useNarrowPanel({ panelShown, replacement, openDefault, closePanel, report: compact ? onPanelActions : undefined });
  const { split, dragHandle } = useSplitDrag(root);

  const { edge, terminalMachine, openTerminal } = useTodoMachines({ todoId, readOnly, agentSettingsId: todo?.agentSettingsId, agents, globalSettings });

  if (q.isPending) return <div className="todo-page todo-page-loading" ref={setRoot} aria-busy="true" />;
  if (q.isError) {
    const shown = classifyError(errorText(q.error));
    return <TodoPageError title={shown.title} text={shown.message} reload={shown.kind === 'error'} onHome={back} shown={shown} />;
  }
  if (!todo) return <TodoPageError title="TODO chat not found" text="The requested TODO chat could not be found, or you have no access to it." reload={false} onHome={back} />;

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
      onRefreshed={onRefreshed}
      edge={edge}
      children={children}
      previews={previews}
      activePreview={activePreview}
      onPickPreview={pick}
      onDismissPreview={dismiss}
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
