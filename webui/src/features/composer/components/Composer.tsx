// The composer: the text field, its attachments (file picker, paste, drops from the page and from
// the operating system) and the send. Files are checked against the limits as they come, before
// any is read.
import { useCallback, useEffect, useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { createLogger } from '../../../lib/logger';
import { isDesktop } from '../../../lib/desktop/setting';
import { todoQuery } from '../../../entities/todos';
import { appNavigate } from '../../../entities/workspace';
import { holdComposer, useAttachmentStore, useAttachments, useUploading, attachmentsOf, uploadsInProgress } from '../stores/attachmentStore';
import { attachFiles, pendingFiles } from '../utils/attachFiles';
import { uploadAttachment } from '../api/upload';
import { additionError } from '../utils/limits';
import { clipboardImages, isShiftHeld, pasteAction, pastedImageFile, pastedTextFile, trackShift } from '../utils/paste';
import { clipboardImagePng } from '../utils/nativeClipboard';
import { COMPOSER_ELEMENT_ID, droppedFiles, onNativeDrop, readDroppedFile } from '../utils/nativeDrop';
import { acceptList } from '../utils/fileTypes';
import { send, textAfterSend } from '../utils/send';
import { commandName, expandCommand } from '../utils/expandCommand';
import { placeholderFor, waitingState } from '../utils/waiting';
import { expandContext, firstWorkspace, useSendMutations } from '../api/sendApi';
import { NO_ID, useDraft } from '../hooks/useDraft';
import { usePageDrag } from '../hooks/usePageDrag';
import { usePrefill } from '../hooks/usePrefill';
import { takeStaged, useStagedText } from '../stores/stagedText';
import { attachDrop } from '../utils/attachDrop';
import { AttachmentStrip } from './AttachmentStrip';
import type { Attachment, ComposerProps } from '../types';
import { mentionsRun, useMentions } from '../mentions/useMentions';
import '../composer.css';

const log = createLogger('composer');

export function Composer(props: ComposerProps) {
  const variant = props.variant ?? (props.todoId ? 'chat' : 'cta');
  const key = props.composerKey ?? props.todoId ?? NO_ID;
  const todoId = props.todoId ?? null;
  const todo = useQuery({ ...todoQuery(todoId ?? ''), enabled: Boolean(todoId) }).data;
  const waiting = waitingState(todo ? todo.status : null, todo?.messages ?? []);
  const projectId = props.projectId ?? todo?.projectId ?? '';
  const agentSettings = props.agentSettingsId !== undefined ? props.agentSettingsId : (todo?.agentSettingsId ?? null);

  const keeps = (props.keepDraft ?? true) && key !== NO_ID;
  const [text, setText] = useDraft(key, keeps);
  const [error, setError] = useState<string | null>(null);
  const [dragTarget, setDragTarget] = useState(false);
  const [sending, setSending] = useState(false);
  // While an "@command" is read from the agent's machine: its name, and how to stop waiting.
  const [expanding, setExpanding] = useState<string | null>(null);
  const [retry, setRetry] = useState(false);
  const attachments = useAttachments(key);
  const uploading = useUploading(key);
  const pageDrag = usePageDrag();
  const outer = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const mutations = useSendMutations();
  const desktop = isDesktop();
  const mentions = useMentions({ text, setText, agentSettingsId: agentSettings, projectId, disabled: props.disabled || !mentionsRun(variant, todoId, waiting.state), field });

  // The list belongs to this composer while it is shown; leaving drops it and any upload still
  // on its way. A composer of the same key mounted in the same turn (the page switching between
  // its wide and narrow layouts) keeps it.
  useEffect(() => holdComposer(key, keeps), [key, keeps]);
  useEffect(trackShift, []);
  // Text staged for this composer ("Use as prompt") joins what is typed, on a line of its own.
  const staged = useStagedText((s) => s.staged[key] !== undefined);
  useEffect(() => {
    if (!staged) return;
    const add = takeStaged(key);
    if (add === null) return;
    setText((current: string) => (current.trim() ? `${current.replace(/\s+$/, '')}\n\n${add}` : add));
    field.current?.focus();
  }, [staged, key, setText]);
  // A composer that creates todos starts from a request another screen prepared.
  const typingPrefill = usePrefill(variant === 'cta' && !props.disabled, setText);

  // Every way in: the limits first, from sizes alone, then the upload.
  const addFiles = useCallback(
    (files: File[]) => {
      if (files.length === 0) return;
      const refused = additionError(attachmentsOf(key).length + pendingFiles(key), files.map((f) => f.size));
      if (refused) {
        setError(refused);
        return;
      }
      setError(null);
      void attachFiles(files, key, uploadAttachment, todoId);
    },
    [key, todoId],
  );

  useEffect(
    () =>
      onNativeDrop(async ({ paths, target }) => {
        if (target !== outer.current) return;
        try {
          const found = await droppedFiles(paths);
          if (found.length === 0) return;
          const refused = additionError(attachmentsOf(key).length + pendingFiles(key), found.map((f) => f.size));
          if (refused) {
            setError(refused);
            return;
          }
          addFiles(await Promise.all(found.map((f) => readDroppedFile(f.path))));
        } catch (e) {
          log.error('Dropped files could not be read:', e);
        }
      }, desktop),
    [key, addFiles, desktop],
  );

  const onPaste = (e: ClipboardEvent<HTMLTextAreaElement>) => {
    const pasted = e.clipboardData?.getData('text/plain') ?? '';
    const action = pasteAction({ text: pasted, shift: isShiftHeld(), imageFiles: clipboardImages(e.clipboardData), desktop });
    if (action.kind === 'textFile') {
      e.preventDefault();
      addFiles([pastedTextFile(action.text)]);
    } else if (action.kind === 'image') {
      // Text that came with the image is pasted as usual.
      if (!action.keepText) e.preventDefault();
      addFiles([pastedImageFile(action.file, action.file.type || 'image/png')]);
    } else if (action.kind === 'askClipboard') {
      void clipboardImagePng()
        .then((png) => addFiles([pastedImageFile(png, 'image/png')]))
        .catch(() => undefined);
    }
  };

  const onDrop = (e: DragEvent<HTMLDivElement>) => {
    e.preventDefault();
    setDragTarget(false);
    if (attachDrop(e.dataTransfer, addFiles)) return;
    const dropped = e.dataTransfer.getData('text/plain');
    const el = field.current;
    if (!dropped || !el) return;
    const start = el.selectionStart ?? text.length;
    const end = el.selectionEnd ?? start;
    setText(text.slice(0, start) + dropped + text.slice(end));
    requestAnimationFrame(() => el.setSelectionRange(start + dropped.length, start + dropped.length));
  };

  const clearSent = (sentText: string, sentList: readonly Attachment[]) => {
    setText((current: string) => textAfterSend(current, sentText));
    const store = useAttachmentStore.getState();
    for (const a of sentList) store.remove(key, a.id);
  };
  const expandFor = async (t: string, signal?: AbortSignal) => {
    const name = commandName(t);
    if (!name) return t;
    setExpanding(name);
    try {
      return await expandCommand(t, expandContext(await firstWorkspace(mutations.queryClient, agentSettings), todoId, projectId), signal);
    } finally {
      setExpanding(null);
    }
  };
  const sendAbort = useRef<AbortController | null>(null);

  const submit = async () => {
    if (sending || props.disabled || typingPrefill) return;
    setSending(true);
    setError(null);
    setRetry(false);
    const abort = new AbortController();
    sendAbort.current = abort;
    try {
      await send(
        {
          variant,
          state: waiting.state,
          todoId,
          viewId: props.viewId,
          projectId,
          text,
          attachments: attachmentsOf(key),
          agentSettings,
          waitingMessageId: waiting.messageId,
          scheduledTimestamp: 0,
          openCreated: props.openCreated,
          onCreated: props.onCreated,
          groupTag: props.groupTag,
          groupName: props.groupName,
          parentTodoId: props.parentTodoId,
          signal: abort.signal,
        },
        {
          updateAndStart: mutations.updateAndStart,
          addMessage: mutations.addMessage,
          createTodo: mutations.createTodo,
          expand: expandFor,
          markTodoStale: mutations.markTodoStale,
          openTodo: (id, viewId) => appNavigate(viewId ? `/${viewId}/${id}` : `/t/${id}`),
          clearSent,
          onError: (message, canRetry) => {
            setError(message);
            setRetry(!!canRetry);
          },
          newId: () => crypto.randomUUID(),
        },
      );
    } finally {
      sendAbort.current = null;
      setSending(false);
    }
  };
  // Leaving stops waiting for a machine; what was typed stays in the draft.
  useEffect(() => () => sendAbort.current?.abort(), []);

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (mentions.onKeyDown(e)) return;
    if (e.key !== 'Enter' || e.shiftKey || e.nativeEvent.isComposing) return;
    e.preventDefault();
    if (uploadsInProgress(key) > 0) return;
    void submit();
  };

  const suggestions = !text && attachments.length === 0 ? (props.promptSuggestions ?? []) : [];
  return (
    <div
      id={COMPOSER_ELEMENT_ID}
      ref={outer}
      className="composer"
      data-variant={variant}
      data-drag-target={dragTarget || undefined}
      data-page-drag={pageDrag || undefined}
      onDragOver={(e) => {
        e.preventDefault();
        if (!dragTarget) setDragTarget(true);
      }}
      onDragLeave={(e) => {
        if (!outer.current?.contains(e.relatedTarget as Node | null)) setDragTarget(false);
      }}
      onDrop={onDrop}
    >
      {suggestions.length > 0 && (
        <ul className="composer-suggestions" aria-label="Suggestions">
          {suggestions.map((s) => (
            <li key={s}>
              <button type="button" onClick={() => setText(s)}>
                {s}
              </button>
            </li>
          ))}
        </ul>
      )}
      {mentions.list}
      <AttachmentStrip attachments={attachments} uploading={uploading} onRemove={(id) => useAttachmentStore.getState().remove(key, id)} />
      <textarea
        ref={field}
        className="composer-field"
        aria-label="Message"
        {...mentions.fieldProps}
        placeholder={placeholderFor(variant, waiting)}
        value={text}
        rows={props.compact ? 2 : 3}
        autoFocus={props.autoFocus}
        disabled={props.disabled}
        readOnly={typingPrefill}
        onChange={(e) => setText(e.target.value)}
        onPaste={onPaste}
        onKeyDown={onKeyDown}
      />
      {expanding && (
        <p className="composer-progress" role="status">
          <span className="composer-spinner" aria-hidden />
          {`Reading @${expanding} from the agent's machine…`}
          <button type="button" className="composer-inline-button" onClick={() => sendAbort.current?.abort()}>
            Cancel
          </button>
        </p>
      )}
      {error && (
        <p className="composer-error" role="alert">
          {error}
          {retry && !sending && (
            <button type="button" className="composer-inline-button" onClick={() => void submit()}>
              Retry
            </button>
          )}
        </p>
      )}
      <div className="composer-bar">
        <input
          ref={picker}
          id={`file-upload-${key}`}
          type="file"
          multiple
          hidden
          accept={acceptList()}
          disabled={uploading}
          onChange={(e) => {
            const files = Array.from(e.target.files ?? []);
            e.target.value = '';
            addFiles(files);
          }}
        />
        <button type="button" className="composer-attach" aria-label="Attach file" disabled={uploading || props.disabled} onClick={() => picker.current?.click()}>
          <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden>
            <path d="M16.5 6.5 8.9 14.1a2 2 0 0 0 2.8 2.8l7.1-7.1a4 4 0 0 0-5.6-5.6L6 11.4a6 6 0 0 0 8.5 8.5l6-6" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
          </svg>
        </button>
        <span className="composer-hint">{uploading ? 'Uploading…' : ''}</span>
        <button type="button" className="composer-send" onClick={() => void submit()} disabled={sending || uploading || props.disabled || typingPrefill}>
          {sending ? 'Sending…' : 'Send'}
        </button>
      </div>
    </div>
  );
}
