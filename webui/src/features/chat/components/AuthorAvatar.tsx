// A person's picture, or their initials without one; a person without a known name is drawn as a
// neutral figure. Its accessible name is the person's name.
import { useState } from 'react';
import { initials, type Author } from '../logic/author';

export function AuthorAvatar({ author }: { author: Author }) {
  const [broken, setBroken] = useState<string | null>(null);
  const label = author.name ?? 'Someone';
  if (author.picture && broken !== author.picture) {
    return <img className="chat-avatar chat-avatar-picture" src={author.picture} alt={label} title={label} onError={() => setBroken(author.picture)} />;
  }
  const letters = initials(author.name);
  return (
    <span className="chat-avatar" role="img" aria-label={label} title={label}>
      {letters ? (
        <span aria-hidden="true">{letters}</span>
      ) : (
        <svg className="chat-avatar-figure" viewBox="0 0 16 16" aria-hidden="true">
          <circle cx="8" cy="5.5" r="3" />
          <path d="M2.5 14.5c0-3 2.5-5 5.5-5s5.5 2 5.5 5z" />
        </svg>
      )}
    </span>
  );
}
