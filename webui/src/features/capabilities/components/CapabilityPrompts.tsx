// The question an agent's change waits on: the user allows or declines it.
import { useEffect } from 'react';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { mountAskHost, useAskStore } from '../stores/askStore';

export function CapabilityPrompts() {
  useEffect(() => mountAskHost(), []);
  const q = useAskStore((s) => s.queue[0]);
  if (!q) return null;
  return (
    <ConfirmDialog
      title={q.title}
      confirmLabel="Allow"
      cancelLabel="Decline"
      tone="primary"
      focusConfirm
      onCancel={() => q.answer(false)}
      onConfirm={() => q.answer(true)}
    >
      <p>{q.text}</p>
    </ConfirmDialog>
  );
}
