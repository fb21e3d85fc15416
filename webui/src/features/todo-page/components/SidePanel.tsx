// The side panel: its tab strip and the active view. The browser stays mounted (only hidden)
// while another view is active, so its panes survive.
import type { KeyboardEvent, ReactNode } from 'react';
import type { Todo } from '../../../lib/api/router';
import { BrowserPanel, TabEntries, openNativePane } from '../../browser';
import { PlainBlock } from '../../chat';
import { blockRendererFor } from '../../../entities/blocks';
import { useCollectedPanelStore, type PanelView, type TerminalTarget } from '../stores/collectedPanelStore';
import { ACTIVE_CHILD } from '../logic/panel';
import type { TodoPreview } from '../logic/previews';
import { ChangesView, type ChangedFile, type EdgeTarget } from './ChangesView';
import { SubTodos } from './SubTodos';
import { TerminalView } from './TerminalView';

export interface SidePanelProps {
  todoId: string;
  projectId: string | null;
  viewId: string;
  view: PanelView | null;
  shown: boolean;
  narrow: boolean;
  expanded: boolean;
  files: ChangedFile[];
  onRefreshed(next: Record<string, string>): void;
  edge: EdgeTarget | null;
  children: Todo[];
  previews: TodoPreview[];
  activePreview: TodoPreview | null;
  onPickPreview(key: string): void;
  onDismissPreview(key: string): void;
  terminal: TerminalTarget | null;
  browserRequested: boolean;
  onClose(): void;
}

interface TabProps {
  label: string;
  title?: string;
  active: boolean;
  trailing?: ReactNode;
  onSelect(): void;
  onClose?: () => void;
}

function Tab({ label, title, active, trailing, onSelect, onClose }: TabProps) {
  const closeKey = (e: KeyboardEvent<HTMLSpanElement>) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onClose?.();
    }
  };
  return (
    <li className="panel-tab" data-active={active || undefined}>
      <button type="button" className="panel-tab-main" aria-current={active ? 'page' : undefined} title={title ?? label} onClick={onSelect}>
        <span className="panel-tab-label">{label}</span>
        {trailing}
      </button>
      {active && onClose ? (
        <span role="button" tabIndex={0} className="panel-tab-close" aria-label={`Close ${label}`} onClick={onClose} onKeyDown={closeKey}>
          ×
        </span>
      ) : null}
    </li>
  );
}

// Arrows out to the corners to expand, in from them to restore the split.
function ExpandIcon({ expanded }: { expanded: boolean }) {
  return (
    <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {expanded ? <path d="M2 6h4V2M14 6h-4V2M2 10h4v4M14 10h-4v4" /> : <path d="M2 6V2h4M14 6V2h-4M2 10v4h4M14 10v4h-4" />}
    </svg>
  );
}

function PreviewBody({ preview, todoId, projectId }: { preview: TodoPreview; todoId: string; projectId: string | null }) {
  const Renderer = blockRendererFor(preview.block.type) ?? PlainBlock;
  return (
    <div className="panel-preview">
      <Renderer block={preview.block} message={preview.message} todoId={todoId} projectId={projectId} host={{ kind: 'panel' }} interactive />
    </div>
  );
}

export function SidePanel(p: SidePanelProps) {
  const store = useCollectedPanelStore.getState();
  const { todoId, view } = p;
  const select = (v: PanelView) => store.setView(todoId, v);
  const activeChildren = p.children.filter((c) => ACTIVE_CHILD.has(String(c.status))).length;
  const added = p.files.reduce((n, f) => n + (f.added ?? 0), 0);
  const removed = p.files.reduce((n, f) => n + (f.removed ?? 0), 0);

  return (
    <aside className="side-panel" hidden={!p.shown} aria-label="Side panel">
      <nav className="panel-tabs" aria-label="Side panel views">
        <ul className="panel-tab-list">
          {p.narrow ? (
            <li className="panel-tab">
              <button type="button" className="panel-tab-main" onClick={p.onClose}>
                Back to chat
              </button>
            </li>
          ) : null}
          {p.files.length > 0 ? (
            <Tab
              label="Changes"
              active={view === 'changes'}
              onSelect={() => select('changes')}
              trailing={
                added > 0 || removed > 0 ? (
                  <span className="panel-tab-counts">
                    <span className="changes-added-count">+{added}</span> <span className="changes-removed-count">−{removed}</span>
                  </span>
                ) : null
              }
            />
          ) : null}
          {p.children.length > 0 ? (
            <Tab
              label="Sub-todos"
              title="Todos this todo launched and coordinates"
              active={view === 'agents'}
              onSelect={() => select('agents')}
              trailing={activeChildren > 0 ? <span className="panel-tab-badge">{activeChildren}</span> : null}
            />
          ) : null}
          <li className="panel-tab panel-tab-browser" data-active={view === 'browser' || undefined}>
            <TabEntries todoId={todoId} onSelect={() => select('browser')} />
          </li>
          {p.terminal ? <Tab label="Terminal" active={view === 'terminal'} onSelect={() => select('terminal')} onClose={p.onClose} /> : null}
          {p.previews.map((pr, i) => (
            <Tab
              key={pr.key}
              label={pr.title ?? `Preview ${i + 1}`}
              active={view === 'preview' && p.activePreview?.key === pr.key}
              onSelect={() => {
                p.onPickPreview(pr.key);
                select('preview');
              }}
              onClose={() => p.onDismissPreview(pr.key)}
            />
          ))}
        </ul>
        {!p.narrow ? (
          <button type="button" className="panel-button panel-expand" title={p.expanded ? 'Restore split' : 'Expand panel'} onClick={() => store.toggleExpanded(todoId)}>
            <ExpandIcon expanded={p.expanded} />
            <span className="panel-expand-label">{p.expanded ? 'Restore split' : 'Expand panel'}</span>
          </button>
        ) : null}
      </nav>
      <div className="panel-body">
        {view === 'changes' ? <ChangesView todoId={todoId} files={p.files} edge={p.edge} onRefreshed={p.onRefreshed} /> : null}
        {view === 'agents' ? <SubTodos children={p.children} viewId={p.viewId} /> : null}
        {view === 'preview' && p.activePreview ? <PreviewBody preview={p.activePreview} todoId={todoId} projectId={p.projectId} /> : null}
        {view === 'terminal' && p.terminal ? <TerminalView key={`${p.terminal.deviceId}:${p.terminal.nonce}`} target={p.terminal} /> : null}
        {p.browserRequested ? <BrowserPanel todoId={todoId} shown={p.shown && view === 'browser'} openPane={openNativePane} /> : null}
      </div>
    </aside>
  );
}
