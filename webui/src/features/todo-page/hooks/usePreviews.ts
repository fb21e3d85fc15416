// The previews the todo's messages offer, less those the user dismissed, and the one shown: the
// one picked (by the user or an agent's request), else the latest.
import { useEffect, useMemo, useState } from 'react';
import type { Message } from '../../../lib/api/router';
import { todoPreviews } from '../logic/previews';
import type { RequestedPreview } from '../stores/collectedPanelStore';

export function usePreviews(messages: Message[] | undefined, requested: RequestedPreview | null) {
  const [dismissed, setDismissed] = useState<Set<string>>(() => new Set());
  const all = useMemo(() => todoPreviews(messages ?? []), [messages]);
  const previews = useMemo(() => all.filter((p) => !dismissed.has(p.key)), [all, dismissed]);
  const [picked, setPicked] = useState<string | null>(null);
  useEffect(() => {
    if (requested) setPicked(requested.url);
  }, [requested]);
  const activePreview = previews.find((p) => p.key === picked) ?? previews[previews.length - 1] ?? null;
  const dismiss = (key: string) => setDismissed((d) => new Set(d).add(key));
  return { previews, activePreview, pick: setPicked, dismiss };
}
