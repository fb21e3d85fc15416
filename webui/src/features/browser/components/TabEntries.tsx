// The browser's entries in a todo's side panel: one per tab with its icon, label and a close
// button, and a button for a new tab; a single "Browser" entry while the browser has no tabs.
import { useState } from 'react';
import '../browser.css';
import { BLANK, faviconUrl, tabLabel } from '../address';
import { activateTab, browserTabsStore, closeTab, openTab, request, type BrowserTab } from '../tabs/tabsStore';
import { CloseIcon, GlobeIcon, PlusIcon } from './icons';

function Favicon({ url }: { url: string }) {
  const src = faviconUrl(url);
  const [failed, setFailed] = useState<string | null>(null);
  if (!src || failed === src) return <GlobeIcon size={14} />;
  return <img className="browser-favicon" src={src} alt="" width={14} height={14} referrerPolicy="no-referrer" onError={() => setFailed(src)} />;
}

export function TabEntries({ todoId, onSelect }: { todoId: string; onSelect?: () => void }) {
  const entry = browserTabsStore((s) => s.entries[todoId]);
  const tabs: BrowserTab[] = entry?.requested ? entry.tabs : [];
  const select = () => onSelect?.();

  if (tabs.length === 0) {
    return (
      <ul className="browser-tabs" aria-label="Browser tabs">
        <li className="browser-tab">
          <button
            type="button"
            className="browser-tab-main"
            onClick={() => {
              request(todoId, BLANK);
              select();
            }}
          >
            <GlobeIcon size={14} />
            <span className="browser-tab-label">Browser</span>
          </button>
        </li>
      </ul>
    );
  }
  return (
    <ul className="browser-tabs" aria-label="Browser tabs">
      {tabs.map((t) => {
        const label = tabLabel(t);
        const current = t.id === entry?.activeTabId;
        return (
          <li key={t.id} className="browser-tab" data-active={current || undefined}>
            <button
              type="button"
              className="browser-tab-main"
              aria-current={current ? 'page' : undefined}
              title={t.url}
              onClick={() => {
                activateTab(todoId, t.id);
                select();
              }}
            >
              <Favicon url={t.url} />
              <span className="browser-tab-label">{label}</span>
            </button>
            <button type="button" className="browser-tab-close" aria-label={`Close tab ${label}`} title="Close tab" onClick={() => closeTab(todoId, t.id)}>
              <CloseIcon />
            </button>
          </li>
        );
      })}
      <li className="browser-tab-new">
        <button
          type="button"
          className="browser-icon-button"
          aria-label="New browser tab"
          title="New tab"
          onClick={() => {
            openTab(todoId, BLANK);
            select();
          }}
        >
          <PlusIcon />
        </button>
      </li>
    </ul>
  );
}
