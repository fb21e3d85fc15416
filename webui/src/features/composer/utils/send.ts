// Sending what the composer holds: into a waiting message (which starts the todo), as a message to
// a todo, or as a new todo. Every check runs before anything is sent, and what was sent leaves the
// composer only once the backend has it: a failed or cancelled send leaves it where it was, so
// nothing typed is lost to a network that is down or a window closed mid-send.
import { errorText } from '../../../lib/errors';
import { createLogger } from '../../../lib/logger';
import type { Attachment, MessageAttachment } from '../types';
import { messageError } from './limits';

const log = createLogger('composer');

export const MANUAL_START = 8_640_000_000_000_000;
export const CONSULTATION_SUFFIX =
  '\n\nTell me what you can help for the person if we know all these information. Please analyze and search for more information and tell it how you can help according to your capabilities.';
export const WAITING_WITH_ATTACHMENTS = 'Attachments cannot be added to a waiting message. Remove them, or send them once the todo has started.';

export interface AddMessageInput {
  todoId: string;
  projectId: string;
  content: string;
  agentSettings: string | null;
  scheduledTimestamp: number;
  attachments: MessageAttachment[];
  autoDone: boolean;
}
export interface UpdateAndStartInput {
  todoId: string;
  messageId: string;
  content: string;
  agentSettings: string | null;
  autoDone: boolean;
}
export interface CreateTodoInput {
  projectId: string;
  content: string;
  agentSettings: string | null;
  scheduledTimestamp: number;
  attachments: MessageAttachment[];
  todoId: string;
  groupTag?: string | null;
  groupName?: string | null;
  autoDone: boolean;
  parentTodoId?: string | null;
}

export interface SendInputs {
  variant: 'chat' | 'cta';
  state: 'normal' | 'waiting_message';
  todoId?: string | null;
  viewId?: string | null;
  projectId: string;
  text: string;
  attachments: Attachment[];
  includeAttachments?: boolean;
  agentSettings: string | null;
  waitingMessageId?: string | null;
  scheduledTimestamp?: number;
  openCreated?: boolean;
  consultation?: boolean;
  onCreated?: (todoId: string) => void;
  groupTag?: string | null;
  groupName?: string | null;
  autoDone?: boolean;
  parentTodoId?: string | null;
  // Aborts the command expansion; nothing is sent then.
  signal?: AbortSignal;
}

export interface SendEffects {
  updateAndStart(input: UpdateAndStartInput): Promise<unknown>;
  addMessage(input: AddMessageInput): Promise<unknown>;
  createTodo(input: CreateTodoInput): Promise<{ id: string } | null | undefined>;
  // `signal` aborts a slow expansion; the send then stops without an error.
  expand(text: string, signal?: AbortSignal): Promise<string>;
  markTodoStale(todoId: string): void;
  openTodo(todoId: string, viewId: string | null | undefined): void;
  // Takes what was sent out of the composer: the text as it was sent and those attachments. What
  // was typed or attached meanwhile stays.
  clearSent(text: string, attachments: readonly Attachment[]): void;
  // `retry` is given when the same send can be tried again (the backend or the network failed).
  onError(text: string, retry?: boolean): void;
  newId(): string;
}

export const withoutData = (list: readonly Attachment[]): MessageAttachment[] => list.map(({ data: _data, ...rest }) => rest);

// A todo's title made from an attachment's name: split at blanks, "_" and "-", four pieces.
export const titleFromName = (name: string) =>
  name
    .split(/[\s_-]+/)
    .filter(Boolean)
    .slice(0, 4)
    .join(' ');

export async function send(inputs: SendInputs, fx: SendEffects): Promise<boolean> {
  const suffix = inputs.consultation ? CONSULTATION_SUFFIX : '';
  const text = inputs.text.trim() ? inputs.text.trim() + suffix : '';
  const attachments = inputs.includeAttachments === false ? [] : inputs.attachments;
  const refused = messageError(inputs.text, attachments);
  if (refused) {
    fx.onError(refused);
    return false;
  }

  if (inputs.state === 'waiting_message') {
    if (!inputs.todoId || !inputs.waitingMessageId) {
      fx.onError('Missing todo or message ID');
      return false;
    }
    if (attachments.length > 0) {
      fx.onError(WAITING_WITH_ATTACHMENTS);
      return false;
    }
    try {
      await fx.updateAndStart({ todoId: inputs.todoId, messageId: inputs.waitingMessageId, content: text, agentSettings: inputs.agentSettings, autoDone: inputs.autoDone ?? false });
      fx.markTodoStale(inputs.todoId);
      fx.clearSent(inputs.text, attachments);
      return true;
    } catch (e) {
      fx.onError(errorText(e) || 'Failed to process message', true);
      return false;
    }
  }

  if (inputs.variant === 'chat' && inputs.todoId) {
    const content = await fx.expand(text, inputs.signal);
    if (inputs.signal?.aborted) return false;
    try {
      await fx.addMessage({
        todoId: inputs.todoId,
        projectId: inputs.projectId,
        content,
        agentSettings: inputs.agentSettings,
        scheduledTimestamp: inputs.scheduledTimestamp ?? MANUAL_START,
        attachments: withoutData(attachments),
        autoDone: inputs.autoDone ?? false,
      });
      fx.clearSent(inputs.text, attachments);
      return true;
    } catch (e) {
      // The typed text and the attachments never left the composer. No "Error: ..." message is
      // posted to the todo: the agent would take the failure text for the user's words.
      fx.onError(errorText(e) || 'Failed to send message', true);
      return false;
    }
  }

  const content = text || titleFromName(attachments[0]?.originalName ?? '');
  try {
    const created = await fx.createTodo({
      projectId: inputs.projectId,
      content,
      agentSettings: inputs.agentSettings,
      scheduledTimestamp: inputs.scheduledTimestamp ?? MANUAL_START,
      attachments: withoutData(attachments),
      todoId: fx.newId(),
      groupTag: inputs.groupTag ?? null,
      groupName: inputs.groupTag && inputs.groupName ? inputs.groupName : null,
      autoDone: inputs.autoDone ?? false,
      parentTodoId: inputs.parentTodoId ?? null,
    });
    if (!created) {
      log.error('Failed to create todo');
      fx.onError('Failed to create todo');
      return false;
    }
    if (inputs.onCreated) inputs.onCreated(created.id);
    else if (inputs.openCreated !== false) fx.openTodo(created.id, inputs.viewId);
    fx.clearSent(inputs.text, attachments);
    return true;
  } catch (e) {
    fx.onError(errorText(e) || 'Failed to create todo', true);
    return false;
  }
}

// The composer's text once `sent` has gone: empty when nothing changed since, the rest when the
// user typed on after it, and unchanged when the sent text was edited away meanwhile.
export function textAfterSend(current: string, sent: string): string {
  if (current === sent) return '';
  if (sent && current.startsWith(sent)) return current.slice(sent.length).replace(/^\s+/, '');
  return current;
}
