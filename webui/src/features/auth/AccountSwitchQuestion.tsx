// Asks before a sign-in link replaces the signed-in account with another one.
import { ConfirmDialog } from '../../components/ui/confirm-dialog';
import { useAccountSwitch } from '../../entities/auth';

export function AccountSwitchQuestion() {
  const asking = useAccountSwitch((s) => s.asking);
  if (!asking) return null;
  return (
    <ConfirmDialog
      title={`Sign in as ${asking.next}?`}
      confirmLabel="Switch account"
      cancelLabel="Stay signed in"
      tone="primary"
      onConfirm={() => asking.answer(true)}
      onCancel={() => asking.answer(false)}
    >
      <p>
        You are signed in as {asking.current}. A sign-in link asks to sign this app in to {asking.next} instead. Only switch if you opened the link
        yourself.
      </p>
    </ConfirmDialog>
  );
}
