// Live previews: the card in the chat, and the small browser of the side panel.
import { useEffect, useMemo, useRef, useState } from 'react';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';
import { showError, showSuccess } from '../../../components/ui/toast';
import { isDesktop } from '../../../lib/desktop/setting';
import { openLink } from '../../../entities/workspace';
import { createTunnel, probeLocal } from '../api/showApi';
import { previewKey } from '../../todo-page';
import { displayAddress, navigateTarget, webUrl, type ShowBlock } from '../logic';
import { copyText } from '../../../lib/desktop/clipboard';
import { errorText } from '../../../lib/errors';

export const PREVIEW_SANDBOX = 'allow-scripts allow-same-origin allow-popups allow-modals allow-forms';

// A preview of this application's own origin would get its storage and its native channel:
// such a frame keeps its scripts but loses same-origin access.
export function previewSandbox(url: string): string {
  try {
    if (new URL(url).origin === window.location.origin) return 'allow-scripts allow-popups allow-modals allow-forms';
  } catch {
    /* not an address: the frame is not drawn at all */
  }
  return PREVIEW_SANDBOX;
}

// Opens a web address outside the page; anything else is refused.
export function openWeb(url: string): boolean {
  const safe = webUrl(url);
  if (!safe) {
    showError('Could not open preview', 'Only web addresses can be opened');
    return false;
  }
  return openLink(safe);
}

export function PreviewCard({ block, onOpenInPanel }: { block: ShowBlock; onOpenInPanel?: (key: string) => void }) {
  const key = previewKey(block);
  if (!key) return block.generationCompleted && block.status !== 'RUNNING' ? null : <div className="show-loading" role="status" aria-label="Loading preview" />;
  const open = async () => {
    if (onOpenInPanel) return onOpenInPanel(key);
    if (block.url) return void openWeb(block.url);
    // A plain browser only lets a tab open during the click itself.
    const tab = isDesktop() ? null : window.open('', '_blank');
    try {
      if (!isDesktop() && !tab) throw new Error('The preview tab was blocked');
      const url = webUrl(await createTunnel(block));
      if (!url) throw new Error('The tunnel answered without a web address');
      if (tab) {
        tab.opener = null;
        tab.location.href = url;
      } else openLink(url);
    } catch (e) {
      tab?.close();
      showError('Could not open preview', errorText(e));
    }
  };
  return (
    <div className="preview-card">
      <div className="preview-card-text">
        <span className="preview-card-kicker">Preview ready</span>
        <span className="preview-card-title">{block.title || 'Live preview'}</span>
      </div>
      <button type="button" className="primary" onClick={() => void open()}>
        {onOpenInPanel ? 'Open in side panel' : 'Open preview'}
      </button>
    </div>
  );
}

type Source = 'probing' | 'local' | 'tunnel';

export function PreviewViewer({ block }: { block: ShowBlock }) {
  const [override, setOverride] = useState<Source | null>(null);
  const [probed, setProbed] = useState<Source>(block.localUrl ? 'probing' : 'tunnel');
  const [tunnel, setTunnel] = useState<string | null>(block.url ? webUrl(block.url) : null);
  const [reload, setReload] = useState(0);
  const [loaded, setLoaded] = useState(false);
  const [history, setHistory] = useState<{ list: string[]; at: number }>({ list: [], at: 0 });
  const source: Source = override ?? (block.localUrl ? probed : 'tunnel');
  const creating = useRef(false);

  useEffect(() => {
    if (!block.localUrl || override) return;
    let live = true;
    void probeLocal(block.localUrl).then((ok) => live && setProbed(ok ? 'local' : 'tunnel'));
    return () => {
      live = false;
    };
  }, [block.localUrl, override]);

  const ensureTunnel = async (): Promise<string | null> => {
    if (tunnel) return tunnel;
    if (!block.edgeId || !block.port || creating.current) return null;
    creating.current = true;
    try {
      const url = webUrl(await createTunnel(block));
      setTunnel(url);
      return url;
    } catch (e) {
      showError('Could not create share link', errorText(e));
      return null;
    } finally {
      creating.current = false;
    }
  };
  useEffect(() => {
    if (source === 'tunnel' && !tunnel) void ensureTunnel();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a tunnel is made when the tunnel is chosen; `ensureTunnel` makes it at most once
  }, [source]);

  const base = source === 'local' ? webUrl(block.localUrl) : source === 'tunnel' ? tunnel : null;
  useEffect(() => {
    setHistory({ list: base ? [base] : [], at: 0 });
    setLoaded(false);
  }, [base]);
  const address = history.list[history.at] ?? null;
  const go = (typed: string) => {
    const next = navigateTarget(typed, address);
    if (!next) return;
    setHistory((h) => ({ list: [...h.list.slice(0, h.at + 1), next], at: h.at + 1 }));
    setLoaded(false);
  };
  const title = block.title || 'Live preview';
  const frameKey = useMemo(() => `${source}:${reload}`, [source, reload]);
  return (
    <div className="preview-viewer">
      <div className="preview-bar">
        <button type="button" className="browser-icon-button" aria-label="Back" disabled={history.at <= 0} onClick={() => setHistory((h) => ({ ...h, at: h.at - 1 }))}>
          ←
        </button>
        <button type="button" className="browser-icon-button" aria-label="Forward" disabled={history.at >= history.list.length - 1} onClick={() => setHistory((h) => ({ ...h, at: h.at + 1 }))}>
          →
        </button>
        <button type="button" className="browser-icon-button" aria-label="Reload" disabled={source === 'probing'} onClick={() => (setReload((r) => r + 1), setLoaded(false))}>
          {address && !loaded ? <span className="spinner" aria-hidden /> : '↻'}
        </button>
        <AddressField address={address} source={source} onGo={go} />
        <button type="button" className="browser-icon-button" aria-label="Open in default browser" disabled={!address} onClick={() => address && openWeb(address)}>
          ↗
        </button>
        <DropdownMenu>
          <DropdownMenuTrigger className="browser-icon-button" aria-label="More options" title="More options">
            ⋯
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem
              onSelect={async () => {
                const url = await ensureTunnel();
                if (!url) return;
                await copyText(url).then(
                  () => showSuccess('Preview URL copied', url),
                  () => showError('Could not copy the link'),
                );
              }}
            >
              Copy share URL
            </DropdownMenuItem>
            {block.localUrl ? (
              source === 'tunnel' ? (
                <DropdownMenuItem onSelect={() => setOverride('local')}>Use localhost</DropdownMenuItem>
              ) : (
                <DropdownMenuItem onSelect={() => setOverride('tunnel')}>Use tunnel</DropdownMenuItem>
              )
            ) : null}
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
      <div className="preview-stage">
        {address ? (
          <iframe
            key={frameKey}
            className="preview-frame"
            src={address}
            title={title}
            sandbox={previewSandbox(address)}
            allow="local-network-access"
            onLoad={() => setLoaded(true)}
          />
        ) : null}
        {source === 'probing' || !loaded ? (
          <div className="preview-cover" role="status">
            {source === 'probing' ? 'Connecting…' : 'Loading preview…'}
          </div>
        ) : null}
      </div>
    </div>
  );
}

function AddressField({ address, source, onGo }: { address: string | null; source: Source; onGo(text: string): void }) {
  const [editing, setEditing] = useState<string | null>(null);
  return (
    <div className="preview-address">
      <span className="preview-source" title={source === 'local' ? 'direct (localhost)' : source === 'tunnel' ? 'tunnel' : ''} aria-hidden>
        {source === 'local' ? '⌂' : '☁'}
      </span>
      <input
        className="browser-address"
        aria-label="Preview address"
        value={editing ?? (address ? displayAddress(address) : 'Loading…')}
        onFocus={(e) => {
          setEditing(address ?? '');
          const el = e.currentTarget;
          requestAnimationFrame(() => el.select());
        }}
        onBlur={() => setEditing(null)}
        onChange={(e) => setEditing(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== 'Enter' && e.key !== 'Escape') return;
          if (e.key === 'Enter') onGo(editing ?? '');
          setEditing(null);
          e.currentTarget.blur();
        }}
      />
    </div>
  );
}
