// The assistant on the board: a button that opens it, then its panel: what state it is in, why
// it does not listen, the transcript, what it heard before that goes to it, the switches and a
// line to type to it.
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useShallow } from 'zustand/react/shallow';
import { defaultApiKeyQuery } from '../../../entities/agents';
import { useCreateTodo } from '../../../entities/board';
import { corvane } from '../session';
import { useCorvaneSession, type TranscriptEntry } from '../stores/session';
import { useVoiceSettings } from '../stores/settings';
import type { ComposerHost } from '../tools';
import { VoiceSettingsDialog } from './VoiceSettingsDialog';
import './corvane.css';

const STATE_LABELS: Record<string, string> = {
  idle: 'Off',
  thinking: 'Thinking…',
  listening: 'Listening',
  ready: 'Ready',
  speaking: 'Speaking',
};

export interface CorvaneDockProps {
  projectId: string | null;
  userId: string | null;
  boardLoaded: boolean;
  // The agent the project's new todos get.
  agentSettingsId: string | null;
}

function Entry({ entry }: { entry: TranscriptEntry }) {
  return (
    <li className="corvane-entry" data-role={entry.role} data-final={entry.final || undefined} data-failed={entry.ok === false || undefined}>
      {entry.role === 'tool' ? <span className="corvane-tool-mark" aria-hidden="true">{entry.running ? '…' : entry.ok === false ? '!' : '✓'}</span> : null}
      <span className="corvane-entry-text">{entry.text}</span>
    </li>
  );
}

// The words just heard, shown for a moment before they go to the assistant: sent at the end of
// the bar, or at once, or taken back.
function HeardTurn({ heard }: { heard: { text: string; ms: number; since: number } }) {
  return (
    <div className="corvane-heard" role="group" aria-label="Heard">
      <p className="corvane-heard-text">“{heard.text}”</p>
      <div className="corvane-heard-bar" aria-hidden="true">
        <span key={heard.since} style={{ animationDuration: `${heard.ms}ms` }} />
      </div>
      <div className="corvane-heard-actions">
        <span className="corvane-heard-note">Sending to Corvane…</span>
        <button type="button" className="corvane-button" onClick={() => corvane.cancelHeard()}>
          Cancel
        </button>
        <button type="button" className="corvane-button" onClick={() => corvane.sendHeard()}>
          Send now
        </button>
      </div>
    </div>
  );
}

export function CorvaneDock({ projectId, userId, boardLoaded, agentSettingsId }: CorvaneDockProps) {
  // The fields the panel draws: the input level, which may change every audio frame, is not one.
  const session = useCorvaneSession(
    useShallow((s) => ({
      state: s.state,
      vadActive: s.vadActive,
      running: s.running,
      messages: s.messages,
      micMuted: s.micMuted,
      voiceMuted: s.voiceMuted,
      held: s.held,
      visible: s.visible,
      olderBefore: s.olderBefore,
      status: s.status,
      notice: s.notice,
      heard: s.heard,
    })),
  );
  const queryClient = useQueryClient();
  const apiKey = useQuery({ ...defaultApiKeyQuery(), enabled: Boolean(projectId) });
  const create = useCreateTodo(projectId ?? '', { agentSettingsId, userId });
  // The panel hosts the session, so the todos the assistant makes go where the board's do.
  const createRef = useRef(create);
  createRef.current = create;
  const composer = useMemo<ComposerHost | null>(
    () => (projectId ? { createTodo: async (content, start) => createRef.current({ content, groupTag: null, start }) } : null),
    [projectId],
  );
  const [draft, setDraft] = useState('');
  // The voice settings as they were when their dialog opened; a running session picks up a
  // change by starting again with its conversation.
  const [settingsFrom, setSettingsFrom] = useState<string | null>(null);
  const openVoiceSettings = () => setSettingsFrom(JSON.stringify(useVoiceSettings.getState()));
  const closeVoiceSettings = () => {
    const changed = settingsFrom !== JSON.stringify(useVoiceSettings.getState());
    setSettingsFrom(null);
    if (changed && useCorvaneSession.getState().running) void corvane.restart();
  };
  const log = useRef<HTMLOListElement>(null);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => corvane.hostComposer(composer), [composer]);
  // Another project's board ends this one's session.
  useEffect(() => () => corvane.close(), [projectId]);
  useEffect(() => {
    log.current?.scrollTo({ top: log.current.scrollHeight });
  }, [session.messages]);

  // A start the user asked for puts the caret in the input once it can take text: the input is
  // disabled until the session runs, so focusing it at the click would do nothing.
  const focusWhenRunning = useRef(false);
  useEffect(() => {
    if (!session.running || !focusWhenRunning.current) return;
    focusWhenRunning.current = false;
    input.current?.focus();
  }, [session.running]);

  const key = apiKey.data?.apiKey ?? null;
  const start = () => {
    focusWhenRunning.current = true;
    void corvane.start(apiKey.isPending ? null : key, { projectId, boardLoaded: boardLoaded && !apiKey.isPending, userId, queryClient, global: true });
  };
  const send = (e: FormEvent) => {
    e.preventDefault();
    const text = draft.trim();
    if (!text || !session.running) return;
    corvane.sendText(text);
    setDraft('');
  };

  if (!session.visible) {
    return (
      <button type="button" className="corvane-launch" onClick={start} onPointerEnter={() => corvane.prepare(key)} disabled={!projectId}>
        <span className="corvane-dot" aria-hidden="true" />
        Talk to Corvane
      </button>
    );
  }
  const label = STATE_LABELS[session.state] ?? session.state;
  return (
    <section className="corvane-panel" aria-label="Corvane" data-state={session.state}>
      <header className="corvane-head">
        <span className="corvane-dot" data-active={session.vadActive || undefined} aria-hidden="true" />
        <h2 className="corvane-title">Corvane</h2>
        <span className="corvane-state" aria-live="polite">
          {session.held ? 'On hold' : label}
        </span>
        <button type="button" className="corvane-button corvane-settings" aria-label="Voice settings" onClick={openVoiceSettings}>
          ⚙
        </button>
        <button type="button" className="corvane-button corvane-close" aria-label="Close Corvane" onClick={() => corvane.close()}>
          ✕
        </button>
      </header>
      <div className="corvane-actions" role="toolbar" aria-label="Corvane controls">
        {session.running ? (
          <>
            <button type="button" className="corvane-button" aria-pressed={session.micMuted} onClick={() => corvane.toggleMic()}>
              {session.micMuted ? 'Unmute' : 'Mute'}
            </button>
            <button type="button" className="corvane-button" aria-pressed={session.voiceMuted} onClick={() => corvane.toggleVoice()}>
              {session.voiceMuted ? 'Voice on' : 'Voice off'}
            </button>
            <button type="button" className="corvane-button" aria-pressed={session.held} onClick={() => corvane.setHeld(!session.held)}>
              {session.held ? 'Resume' : 'Hold'}
            </button>
          </>
        ) : (
          <button type="button" className="corvane-button" onClick={start} disabled={session.state !== 'idle'}>
            Start
          </button>
        )}
        <button type="button" className="corvane-button corvane-new" onClick={() => void corvane.reset()} disabled={!session.running}>
          New conversation
        </button>
      </div>
      {session.olderBefore ? (
        <button type="button" className="corvane-older" onClick={() => void corvane.loadOlder()}>
          Earlier conversation
        </button>
      ) : null}
      <ol className="corvane-log" ref={log} aria-label="Conversation">
        {session.messages.length ? (
          session.messages.map((m) => <Entry key={m.id} entry={m} />)
        ) : (
          <li className="corvane-empty">{session.running ? 'Ask about the board, or tell Corvane what to do.' : session.state === 'thinking' ? 'Starting…' : 'Corvane is off.'}</li>
        )}
      </ol>
      {session.heard ? <HeardTurn heard={session.heard} /> : null}
      {session.notice ? (
        <p className="corvane-status" role="status">
          {session.notice}
        </p>
      ) : null}
      {session.status ? (
        <p className="corvane-status" role="status" data-error>
          {session.status}
        </p>
      ) : null}
      <form className="corvane-form" onSubmit={send}>
        <input
          ref={input}
          className="corvane-input"
          aria-label="Message Corvane"
          placeholder={session.running ? 'Type to Corvane…' : 'Start Corvane to type'}
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          disabled={!session.running}
        />
        <button type="submit" className="corvane-send" disabled={!session.running || !draft.trim()}>
          Send
        </button>
      </form>
      {settingsFrom !== null ? <VoiceSettingsDialog hasKey={Boolean(key)} onClose={closeVoiceSettings} /> : null}
    </section>
  );
}
