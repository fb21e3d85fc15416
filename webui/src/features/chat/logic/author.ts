// Who wrote a user message, as far as the page can tell: the name and picture the message carries
// (a shared todo's messages come with them, since its readers cannot list the project's
// members), else the project's member record, else the viewer's own profile.
import type { Message, ProjectMember } from '../../../lib/api/router';

export interface Author {
  name: string | null;
  picture: string | null;
}

interface Viewer {
  id: string;
  name?: string | null;
}

const text = (v: unknown): string | null => (typeof v === 'string' && v.trim() ? v.trim() : null);

export function messageAuthor(message: Message, members: readonly ProjectMember[] | undefined, viewer: Viewer | null): Author {
  const id = message.userId ?? null;
  const member = id ? members?.find((m) => m.userId === id) : undefined;
  const own = id !== null && id === viewer?.id;
  return {
    name: text(message.userName) ?? text(member?.name) ?? (own ? text(viewer?.name) : null),
    picture: text(message.userImage) ?? text(member?.image),
  };
}

// The first letters of the first and the last word: "Tomas Teammate" is "TT", "nova" is "N".
export function initials(name: string | null): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '';
  const first = [...words[0]!][0]!;
  const last = words.length > 1 ? [...words[words.length - 1]!][0]! : '';
  return (first + last).toUpperCase();
}
