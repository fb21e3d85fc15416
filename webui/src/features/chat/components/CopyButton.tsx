import { useEffect, useState } from 'react';
import { copyWithToast } from './copy';
import { CopyIcon, TickIcon } from './icons';

const TICK_MS = 1_500;

export function CopyButton({ label, what, text }: { label: string; what: string; text: () => string }) {
  const [done, setDone] = useState(false);
  useEffect(() => {
    if (!done) return;
    const t = setTimeout(() => setDone(false), TICK_MS);
    return () => clearTimeout(t);
  }, [done]);
  return (
    <button
      type="button"
      className="chat-icon-button"
      aria-label={label}
      title={label}
      onClick={() => void copyWithToast(text(), what).then((ok) => ok && setDone(true))}
    >
      {done ? <TickIcon /> : <CopyIcon />}
    </button>
  );
}
