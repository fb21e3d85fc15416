// The question an agent's change waits on: the user allows or declines it.
import { useEffect } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { mountAskHost, useAskStore } from '../stores/askStore';

export function CapabilityPrompts() {
  useEffect(() => mountAskHost(), []);
  const q = useAskStore((s) => s.queue[0]);
  if (!q) return null;
  return (
    <Dialog title={q.title} role="alertdialog" onClose={() => q.answer(false)}>
      <p>{q.text}</p>
      <div className="capability-prompt-actions">
        <button type="button" className="button" onClick={() => q.answer(false)}>
          Decline
        </button>
        <button type="button" className="button primary" data-autofocus onClick={() => q.answer(true)}>
          Allow
        </button>
      </div>
    </Dialog>
  );
}
