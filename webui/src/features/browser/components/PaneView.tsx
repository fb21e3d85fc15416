// One tab's native pane: a placeholder that fills the panel, over which the native side draws the
// tab's page while the tab is active.
import { useEffect, useRef } from 'react';
import { errorText } from '../../../lib/errors';
import type { NativePane, PaneEvent } from '../panes/types';
import { nextPaneId } from '../panes/paneId';
import type { OpenPane } from './openPane';
import { BLANK } from '../address';
import { browserTabsStore, openTab, setFrame, tabAnnounced, tabLoaded } from '../tabs/tabsStore';

export interface PaneViewProps {
  todoId: string;
  tabId: string;
  url: string;
  active: boolean;
  // Active and the panel on screen.
  wanted: boolean;
  openPane: OpenPane;
  onStatus(status: string): void;
}

export function PaneView({ todoId, tabId, url, active, wanted, openPane, onStatus }: PaneViewProps) {
  const placeholder = useRef<HTMLDivElement>(null);
  const pane = useRef<NativePane | null>(null);
  const wantedRef = useRef(wanted);
  wantedRef.current = wanted;
  // The pane opens at the address the tab had when its view mounted; later addresses reach it as
  // navigations.
  const startUrl = useRef(url || BLANK);
  const status = useRef(onStatus);
  status.current = onStatus;

  useEffect(() => {
    const el = placeholder.current!;
    let gone = false;
    let lastTitle: { url: string; title: string } | null = null;
    const titleFor = (u: string) => (lastTitle && lastTitle.url === u ? lastTitle.title : undefined);
    const onEvent = (e: PaneEvent) => {
      if (e.kind === 'load') {
        if (e.done) tabLoaded(todoId, tabId, e.url, titleFor(e.url), e.response);
      } else if (e.kind === 'url') {
        tabAnnounced(todoId, tabId, e.url, titleFor(e.url));
      } else if (e.kind === 'title') {
        lastTitle = { url: e.url, title: e.title };
        const tab = browserTabsStore.getState().entries[todoId]?.tabs.find((t) => t.id === tabId);
        if (tab?.url === e.url) tabAnnounced(todoId, tabId, e.url, e.title);
      } else if (e.kind === 'newTab') {
        openTab(todoId, e.url);
      }
    };
    openPane(el, nextPaneId(todoId, tabId), startUrl.current, onEvent).then(
      (handle) => {
        if (gone) return handle.dispose();
        pane.current = handle;
        handle.setWanted(wantedRef.current);
        setFrame(todoId, tabId, handle.frame);
        status.current('ready');
      },
      (err: unknown) => {
        if (!gone) status.current(`browser error: ${errorText(err)}`);
      },
    );
    return () => {
      gone = true;
      const handle = pane.current;
      pane.current = null;
      if (handle) {
        setFrame(todoId, tabId, null);
        handle.dispose();
      }
    };
  }, [todoId, tabId, openPane]);

  useEffect(() => {
    pane.current?.setWanted(wanted);
  }, [wanted]);

  return <div ref={placeholder} className="browser-pane" data-tab={tabId} hidden={!active} />;
}
