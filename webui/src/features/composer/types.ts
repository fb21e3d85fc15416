import type { ComposerAttachment } from '../../lib/api/router';

// What a page gives the composer. In a todo's chat only `todoId` and `projectId` are needed: the
// composer reads the todo (its agent, its waiting message) from the todo query's cache entry.
export interface ComposerProps {
  // "chat": under a todo's chat, sends into that todo; "cta": creates todos.
  variant?: 'chat' | 'cta';
  todoId?: string | null;
  // The project sent with the message; in a chat the todo's own when not given.
  projectId: string | null;
  viewId?: string | null;
  // Names the draft and the attachment list; the todo's id in a chat, else "NO_ID".
  composerKey?: string;
  // The agent that works on what is sent; in a chat, the todo's own by default.
  agentSettingsId?: string | null;
  keepDraft?: boolean;
  // Prompt suggestions offered while the field is empty.
  promptSuggestions?: string[];
  // A narrow embedding: the field starts smaller.
  compact?: boolean;
  autoFocus?: boolean;
  disabled?: boolean;
  // New todos: the callback receives the created id (else the todo opens unless openCreated is false).
  onCreated?: (todoId: string) => void;
  openCreated?: boolean;
  parentTodoId?: string | null;
  groupTag?: string | null;
  groupName?: string | null;
}

// One attachment of a composer: before upload a local record ("temp-..." id), after it the
// backend's id and URI with the local name, type and bytes. A message carries it without `data`.
export type MessageAttachment = ComposerAttachment;
export interface Attachment extends ComposerAttachment {
  data?: Uint8Array;
}
