import { useMemo, useRef } from 'react';
import type { Message } from '../../../lib/api/router';
import { messageOrder, type ChatTodo } from '../logic/messages';

interface Order {
  messageIds: string[] | undefined;
  // The ids of `todo.messages` the order was found for, in their place there.
  ids: string[];
  order: number[];
  orderedIds: string[];
}

const NONE: Message[] = [];
const NO_IDS: string[] = [];

function sameIds(messages: Message[], ids: string[]): boolean {
  if (messages.length !== ids.length) return false;
  for (let i = 0; i < ids.length; i++) if (messages[i]!.id !== ids[i]) return false;
  return true;
}

// The todo's messages in order, and their ids. A streamed chunk replaces one message of the todo
// and leaves every id where it was; the order found before is kept then, and so are the ids (the
// same array), so a chunk costs no maps over the whole conversation.
export function useOrderedMessages(todo: ChatTodo | undefined): { ordered: Message[]; orderedIds: string[] } {
  const memo = useRef<Order | null>(null);
  let current = memo.current;
  if (todo && (!current || current.messageIds !== todo.messageIds || !sameIds(todo.messages, current.ids))) {
    const order = messageOrder(todo);
    const ids = todo.messages.map((m) => m.id);
    current = { messageIds: todo.messageIds, ids, order, orderedIds: order.map((i) => ids[i]!) };
  }
  // Derived from the todo alone, so keeping it across renders changes nothing a render shows.
  memo.current = current;
  const messages = todo?.messages;
  const order = todo ? current?.order : undefined;
  const ordered = useMemo(() => (messages && order ? order.map((i) => messages[i]!) : NONE), [messages, order]);
  return { ordered, orderedIds: todo ? (current?.orderedIds ?? NO_IDS) : NO_IDS };
}
