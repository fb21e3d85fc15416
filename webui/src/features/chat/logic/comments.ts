// Comment rules that do not depend on drawing: who may edit or delete what, and when a thread
// is offered at all.
import type { ChatComment } from '../../../lib/api/router';

export const EDIT_WINDOW_MS = 15 * 60_000;
export const COMMENT_MAX = 2_000;

export interface CommentRights {
  shared: boolean;
  canComment: boolean;
  canModerate: boolean;
  commentsEnabled: boolean;
  signedIn: boolean;
  viewerId: string | null;
}

const pending = (c: ChatComment) => c.id.startsWith('temp-');

export const canEdit = (c: ChatComment, r: CommentRights, now: number) => !pending(c) && c.authorId === r.viewerId && now - c.createdAt <= EDIT_WINDOW_MS;
export const canDelete = (c: ChatComment, r: CommentRights) => !pending(c) && (c.authorId === r.viewerId || r.canModerate);

export const threadOffered = (r: CommentRights, hasThread: boolean) =>
  r.shared && (hasThread || r.canComment || (!r.signedIn && r.commentsEnabled));

export function threadsByMessage(list: ChatComment[] | undefined): Map<string, ChatComment[]> {
  const out = new Map<string, ChatComment[]>();
  for (const c of list ?? []) {
    const l = out.get(c.messageId);
    if (l) l.push(c);
    else out.set(c.messageId, [c]);
  }
  return out;
}
