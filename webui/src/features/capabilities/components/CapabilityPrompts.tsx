// The question an agent's change waits on: the user allows or declines it. The agent chose the
// moment, so the focus starts on Decline and only a deliberate press answers; each question is
// one of its own, so the next never inherits a press aimed at the last.
import { useEffect } from 'react';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { mountAskHost, useAskStore } from '../stores/askStore';

export function CapabilityPrompts() {
  useEffect(() => mountAskHost(), []);
  const q = useAskStore((s) => s.queue[0]);
  if (!q) return null;
  return (
    <ConfirmDialog
      key={q.id}
      title={q.title}
      confirmLabel="Allow"
      cancelLabel="Decline"
      tone="primary"
      deliberate
      onCancel={() => q.answer(false)}
      onConfirm={() => q.answer(true)}
    >
      <p>{q.text}</p>
    </ConfirmDialog>
  );
}
