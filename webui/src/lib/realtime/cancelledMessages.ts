// Messages the user cancelled from the queue, remembered so that a late answer to the send that
// made one does not bring it back. Bounded: the oldest ids go first.
const LIMIT = 500;
const ids = new Set<string>();

export function noteCancelledMessages(list: Iterable<string>): void {
  for (const id of list) {
    ids.delete(id);
    ids.add(id);
    if (ids.size > LIMIT) ids.delete(ids.values().next().value as string);
  }
}

export function wasCancelled(messageId: string): boolean {
  return ids.has(messageId);
}
