// A todo's browser panel: the toolbar over the panes of the tabs visited since it mounted. Kept
// mounted but hidden while the side panel shows another view, so its panes survive.
import { useEffect, useState, type KeyboardEvent } from 'react';
import '../browser.css';
import { isDesktop } from '../../../lib/desktop/setting';
import { openExternalUrl } from '../../../lib/desktop/links';
import { addressToOpen, BLANK, isHttpAddress, isLocalAddress } from '../address';
import type { OpenPane } from './openPane';
import type { TunnelDeps } from '../publicUrl';
import { activeTabOf, browserTabsStore, navigateTab, reloadTab, stepTab } from '../tabs/tabsStore';
import { BackIcon, ExternalIcon, ForwardIcon, ReloadIcon } from './icons';
import { PaneView } from './PaneView';
import { PublicUrlButton } from './PublicUrlButton';

export interface BrowserPanelProps {
  todoId: string;
  shown?: boolean;
  openPane: OpenPane;
  tunnel?: TunnelDeps;
}

export function BrowserPanel({ todoId, shown = true, openPane, tunnel }: BrowserPanelProps) {
  const entry = browserTabsStore((s) => s.entries[todoId]);
  const activeId = entry?.activeTabId;
  const [edit, setEdit] = useState<string | null>(null);
  const [status, setStatus] = useState('booting…');
  const [visited, setVisited] = useState<Set<string>>(() => new Set(activeId ? [activeId] : []));

  // Another active tab drops the unsent edit and, the first time, gets its pane view.
  useEffect(() => setEdit(null), [activeId]);
  useEffect(() => {
    if (activeId) setVisited((v) => (v.has(activeId) ? v : new Set(v).add(activeId)));
  }, [activeId]);

  const current = entry ? (activeTabOf(entry)?.url ?? entry.initialUrl) : BLANK;
  const shownAddress = edit ?? current;

  const send = (text: string) => {
    const url = addressToOpen(text);
    if (!url || !activeId) return;
    setEdit(null);
    navigateTab(todoId, activeId, url);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') send(e.currentTarget.value);
    else if (e.key === 'Escape') setEdit(null);
  };

  return (
    <section className="browser-panel" hidden={!shown} aria-label="Browser">
      <div className="browser-toolbar" role="toolbar" aria-label="Browser toolbar">
        <button type="button" className="browser-icon-button" aria-label="Back" title="Back" onClick={() => activeId && stepTab(todoId, activeId, -1)}>
          <BackIcon />
        </button>
        <button type="button" className="browser-icon-button" aria-label="Forward" title="Forward" onClick={() => activeId && stepTab(todoId, activeId, 1)}>
          <ForwardIcon />
        </button>
        <button type="button" className="browser-icon-button" aria-label="Reload" title="Reload" onClick={() => activeId && reloadTab(todoId, activeId)}>
          <ReloadIcon />
        </button>
        <input
          className="browser-address"
          aria-label="Address"
          placeholder="Enter URL…"
          spellCheck={false}
          autoComplete="off"
          value={shownAddress}
          onChange={(e) => setEdit(e.target.value)}
          onKeyDown={onKey}
        />
        {status !== 'ready' ? (
          <span className="browser-status" role="status" title={status}>
            {status}
          </span>
        ) : null}
        {isLocalAddress(shownAddress) ? <PublicUrlButton address={shownAddress} onUrl={send} deps={tunnel} /> : null}
        {isHttpAddress(shownAddress) ? (
          <a
            className="browser-icon-button"
            href={shownAddress}
            target="_blank"
            rel="noopener noreferrer"
            aria-label="Open in external browser"
            title="Open in browser"
            onClick={(e) => {
              if (!isDesktop()) return;
              e.preventDefault();
              void openExternalUrl(shownAddress);
            }}
          >
            <ExternalIcon />
          </a>
        ) : null}
      </div>
      <div className="browser-views">
        {entry?.tabs
          .filter((t) => visited.has(t.id))
          .map((t) => (
            <PaneView key={t.id} todoId={todoId} tabId={t.id} url={t.url} active={t.id === activeId} wanted={shown && t.id === activeId} openPane={openPane} onStatus={setStatus} />
          ))}
        {status.startsWith('browser error: ') ? (
          <p className="browser-failed" aria-hidden="true">
            {status}
          </p>
        ) : null}
      </div>
    </section>
  );
}
