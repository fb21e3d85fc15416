// The composer: the text field, its attachments (file picker, paste, drops from the page and from
// the operating system) and the send. Files are checked against the limits as they come, before
// any is read.
import { useRef, useState, type KeyboardEvent } from 'react';
import { uploadsInProgress } from '../stores/attachmentStore';
import { COMPOSER_ELEMENT_ID } from '../utils/nativeDrop';
import { acceptList } from '../utils/fileTypes';
import { placeholderFor } from '../utils/waiting';
import { useDraft } from '../hooks/useDraft';
import { usePrefill } from '../hooks/usePrefill';
import { useComposerTarget } from '../hooks/useComposerTarget';
import { useStagedPrompt } from '../hooks/useStagedPrompt';
import { useFileIntake } from '../hooks/useFileIntake';
import { useComposerDrop } from '../hooks/useComposerDrop';
import { useComposerSend } from '../hooks/useComposerSend';
import { AttachmentStrip } from './AttachmentStrip';
import type { ComposerProps } from '../types';
import { mentionsRun, useMentions } from '../mentions/useMentions';
import '../composer.css';

export function Composer(props: ComposerProps) {
  const target = useComposerTarget(props);
  const { variant, key, todoId, waiting, projectId, agentSettings, keeps } = target;
  const [text, setText] = useDraft(key, keeps);
  const [error, setError] = useState<string | null>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const { attachments, uploading, addFiles, onPaste, remove } = useFileIntake(key, keeps, todoId, setError);
  const drop = useComposerDrop({ key, text, setText, field, addFiles, setError });
  const mentions = useMentions({ text, setText, agentSettingsId: agentSettings, projectId, disabled: props.disabled || !mentionsRun(variant, todoId, waiting.state), field });
  useStagedPrompt(key, setText, field);
  // A composer that creates todos starts from a request another screen prepared.
  const typingPrefill = usePrefill(variant === 'cta' && !props.disabled, setText);
  const { sending, retry, expanding, submit, stop } = useComposerSend({ target, props, text, setText, setError, held: typingPrefill });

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
      ref={drop.outer}
      className="composer"
      data-variant={variant}
      data-drag-target={drop.dragTarget || undefined}
      data-page-drag={drop.pageDrag || undefined}
      {...drop.handlers}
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
      <AttachmentStrip attachments={attachments} uploading={uploading} onRemove={remove} />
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
          <button type="button" className="composer-inline-button" onClick={stop}>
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
