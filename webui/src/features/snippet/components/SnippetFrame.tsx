// A snippet in its sandboxed frame. The frame gets no same-origin access (its document has an
// opaque origin, so it can read neither this page nor its storage) and talks to the page only
// through the keyed channel.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState } from 'react';
import { SCROLL_INTENT_EVENT } from '../../../lib/scrollIntent';
import { ConnectorWindow, type ConnectorRequest, type ConnectorResult } from '../../connections';
import { promptAgent } from '../../../entities/connections';
import { showNotice, showSuccess } from '../../../components/ui/toast';
import { getAttachment } from '../../../lib/api/rest';
import { runTodoCall } from '../actions';
import { attachChannel, newChannelKey, type SnippetChannel } from '../channel';
import { buildHarness } from '../harness';
import { readSnippetFile, snippetHostDeps } from '../hostDeps';
import { prepareSnippet } from '../prepare';
import { askOnce, QUESTION_WINDOW_MS, QUESTIONS_PER_WINDOW, rateLimit } from '../questions';
import { handleFrameMessage, snippetName, type CardContext } from '../router';
import { copyPng, saveBlob } from '../../../lib/save';
import { readTheme } from '../theme';
import { ConfirmCommand } from './ConfirmCommand';
import { SnippetMenu } from './SnippetMenu';
import '../snippet.css';

// A snippet's refused paths share one notice, which names this many.
const REFUSALS_SHOWN = 12;

export const SNIPPET_SANDBOX = 'allow-scripts allow-popups allow-modals allow-forms';

export interface SnippetFrameProps {
  html: string | null;
  title?: string | null;
  todoId: string;
  blockId?: string | null;
  card?: CardContext | null;
  generating?: boolean;
  onViewSource?: (html: string, fileName: string) => void;
  // Lets a host tool bar ask for a screenshot.
  captureRef?: { current: (() => void) | null };
  // A host with a tool bar of its own takes the frame's menu entries into it: the frame then
  // draws no menu of its own, and `viewSourceRef` opens its source.
  hostMenu?: boolean;
  viewSourceRef?: { current: (() => void) | null };
}

export function SnippetFrame({ html, title, todoId, blockId = null, card = null, generating = false, onViewSource, captureRef, hostMenu = false, viewSourceRef }: SnippetFrameProps) {
  const qc = useQueryClient();
  const frame = useRef<HTMLIFrameElement>(null);
  const channel = useRef<SnippetChannel | null>(null);
  const [height, setHeight] = useState(120);
  const [gap, setGap] = useState(0);
  // Each question is drawn afresh (its own key), so one never takes over the moment of the last.
  const [confirm, setConfirm] = useState<{ id: number; cmd: string; decide: (run: boolean) => void } | null>(null);
  const [connector, setConnector] = useState<{ request: ConnectorRequest; done: (r: ConnectorResult) => void } | null>(null);
  const label = title || 'HTML snippet';

  // The card's context reaches the frame by message; only its presence shapes the document.
  const hasCard = !!card;
  const doc = useMemo(() => {
    if (html == null) return null;
    const prepared = prepareSnippet(html);
    const key = newChannelKey();
    return { key, allowedPaths: prepared.allowedPaths, srcdoc: buildHarness({ html: prepared.html, theme: readTheme(), card: hasCard, key, label }) };
  }, [html, hasCard, label]);

  const latest = useRef({ card, title: label, todoId, blockId });
  latest.current = { card, title: label, todoId, blockId };

  useEffect(() => {
    const el = frame.current;
    if (!el || !doc) return;
    // Each document of the frame gets its own allowance of questions.
    const questions = rateLimit(QUESTIONS_PER_WINDOW, QUESTION_WINDOW_MS);
    // The user acts in this snippet: a click or key press moments ago (the page shares the
    // frame's activation) that left the focus in this frame, not elsewhere on the page.
    const refusals: string[] = [];
    let pending: ((run: boolean) => void) | null = null;
    let asked = 0;
    const userActing = () => navigator.userActivation?.isActive === true && document.activeElement === el;
    const deps = snippetHostDeps(
      qc,
      { todoId, blockId: latest.current.blockId, userActing },
      (cmd) =>
        askOnce(
          questions,
          () =>
            new Promise<boolean>((resolve) => {
              // Answered once, by the dialog or by the frame going away.
              const decide = (run: boolean) => {
                if (pending !== decide) return;
                pending = null;
                setConfirm(null);
                resolve(run);
              };
              pending = decide;
              setConfirm({ id: ++asked, cmd, decide });
            }),
        ),
      (request) => new Promise<ConnectorResult>((resolve) => setConnector({ request, done: resolve })),
    );
    const ch = attachChannel(el, doc.key, {
      onMessage: (m, reply) =>
        handleFrameMessage(m, reply, {
          title: latest.current.title,
          allowedPaths: doc.allowedPaths,
          card: latest.current.card,
          runCall: (action, args, hold) => runTodoCall(action, args, deps, hold),
          readFile: (path, onProgress) => readSnippetFile(qc, latest.current.todoId, latest.current.blockId, path, onProgress),
          readAttachment: (id) => getAttachment(id) as Promise<{ data: Uint8Array<ArrayBuffer>; mimeType: string }>,
          save: saveBlob,
          copyImage: copyPng,
          // One error notice of a kind per snippet, the latest: a snippet that fails (or is
          // refused) again and again does not stack notices over the page.
          toast: (kind, t, text) => (kind === 'error' ? showNotice({ kind: 'error', key: `snippet-${doc.key}-${t}`, title: t, text }) : showSuccess(t, text)),
          onSize: (h, g) => {
            setHeight((old) => (Math.abs(old - h) > 1 ? h : old));
            setGap((old) => (Math.abs(old - g) > 1 ? g : old));
          },
          onWheel: () => window.dispatchEvent(new Event(SCROLL_INTENT_EVENT)),
          userActing,
          refused: (text) => {
            refusals.push(text);
            const n = refusals.length;
            const shown = refusals.slice(0, REFUSALS_SHOWN).join('\n') + (n > REFUSALS_SHOWN ? `\n…and ${n - REFUSALS_SHOWN} more` : '');
            showNotice({ kind: 'error', key: `snippet-refused-${doc.key}`, title: n === 1 ? 'Could not load file' : `Could not load ${n} files`, text: shown });
          },
        }),
      // A frame that left its document, or this page, can no longer ask: a question still open
      // is declined, which also lets the next snippet ask.
      onClosed: () => pending?.(false),
    });
    channel.current = ch;
    const observer = new MutationObserver(() => {
      const theme = readTheme();
      ch.send({ __type: 'snippet-theme', dark: theme.dark, css: theme.css });
    });
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class', 'style', 'data-theme'] });
    return () => {
      observer.disconnect();
      ch.close();
      channel.current = null;
    };
  }, [doc, qc, todoId]);

  const capture = () => channel.current?.send('__capture');
  if (captureRef) captureRef.current = capture;

  const name = snippetName(label);
  const viewSource = onViewSource ? () => onViewSource(html ?? '', `${name}.html`) : undefined;
  if (viewSourceRef) viewSourceRef.current = viewSource ?? null;
  if (!doc) return generating ? <div className="snippet-loading" role="status" aria-label="Loading snippet" /> : null;
  return (
    <div className={card ? 'snippet snippet-card' : 'snippet'} role="group" aria-label={`Snippet: ${label}`}>
      {hostMenu ? null : (
        <SnippetMenu
          style={{ right: `calc(var(--space-2) + ${gap}px)` }}
          onViewSource={viewSource}
          onCapture={capture}
          onDownload={() => saveBlob(new Blob([html ?? ''], { type: 'application/octet-stream' }), `${name}.html`)}
        />
      )}
      <iframe
        ref={frame}
        className="snippet-frame"
        title={label}
        sandbox={SNIPPET_SANDBOX}
        loading="lazy"
        srcDoc={doc.srcdoc}
        style={{ height: `min(${Math.max(0, Math.ceil(height))}px, 70vh)` }}
      />
      {connector ? (
        <ConnectorWindow
          request={connector.request}
          context={{ onPrompt: promptAgent }}
          onClose={(result) => {
            connector.done(result);
            setConnector(null);
          }}
        />
      ) : null}
      {confirm ? (
        <ConfirmCommand
          key={confirm.id}
          cmd={confirm.cmd}
          from={label}
          onDecide={confirm.decide}
        />
      ) : null}
    </div>
  );
}
