// Sending what a composer holds: the text (an "@command" in it read from the agent's machine
// first) and the attachments, into the todo or as a new one. What was sent leaves the field and
// the list; a failure is the composer's error, with a retry where one can help. Leaving stops
// waiting for a machine; what was typed stays in the draft.
import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { appNavigate } from '../../../entities/workspace';
import { useAttachmentStore, attachmentsOf } from '../stores/attachmentStore';
import { send, textAfterSend } from '../utils/send';
import { commandName, expandCommand } from '../utils/expandCommand';
import { expandContext, firstWorkspace, useSendMutations } from '../api/sendApi';
import type { Attachment, ComposerProps } from '../types';
import type { ComposerTarget } from './useComposerTarget';

export interface ComposerSendDeps {
  target: ComposerTarget;
  props: ComposerProps;
  text: string;
  setText: Dispatch<SetStateAction<string>>;
  setError(message: string | null): void;
  // While the field is typed in by a prefill nothing is sent.
  held: boolean;
}

export function useComposerSend({ target, props, text, setText, setError, held }: ComposerSendDeps) {
  const { variant, key, todoId, waiting, projectId, agentSettings } = target;
  const [sending, setSending] = useState(false);
  const [retry, setRetry] = useState(false);
  // While an "@command" is read from the agent's machine: its name.
  const [expanding, setExpanding] = useState<string | null>(null);
  const mutations = useSendMutations();
  const sendAbort = useRef<AbortController | null>(null);
  useEffect(() => () => sendAbort.current?.abort(), []);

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

  const submit = async () => {
    if (sending || props.disabled || held) return;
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

  // Stops the send that waits for a machine.
  const stop = () => sendAbort.current?.abort();
  return { sending, retry, expanding, submit, stop };
}
