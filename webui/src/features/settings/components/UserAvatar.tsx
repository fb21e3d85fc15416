// The signed-in user's avatar wherever it is drawn: the picture when there is one that loads,
// else the initial of the name or e-mail address.
import { useState } from 'react';
import type { AppUser } from '../../../lib/api/router';
import { usePictureUrl } from '../api/picture';

export function UserAvatar({ user, className = '' }: { user: Pick<AppUser, 'name' | 'email' | 'image'> | null; className?: string }) {
  const url = usePictureUrl(user?.image);
  const [broken, setBroken] = useState<string | null>(null);
  if (url && broken !== url) {
    return <img className={`avatar avatar-picture ${className}`.trim()} src={url} alt="Your profile picture" onError={() => setBroken(url)} />;
  }
  return (
    <span className={`avatar ${className}`.trim()} aria-hidden="true">
      {(user?.name || user?.email || '?').slice(0, 1).toUpperCase()}
    </span>
  );
}
