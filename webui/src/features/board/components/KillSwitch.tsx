// The project's emergency stop: a covered switch in a dialog (lift the cover, then hold it for
// 1,200 ms), and the banner the board shows while a stop is set.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { KillSwitch } from '../../../lib/api/router';
import { Dialog } from '../../../components/ui/dialog';

export const HOLD_MS = 1_200;
export const AUTO_LIMIT = 30;

export const canPress = (ks: KillSwitch | null | undefined, isOwner: boolean) => !ks || (ks.scope === 'user' && isOwner);
export const canRelease = (ks: KillSwitch | null | undefined, isOwner: boolean) => Boolean(ks) && (ks!.scope === 'user' || isOwner);

export function stopDetail(ks: KillSwitch): string {
  if (ks.scope === 'project') return 'whole project · by owner';
  if (ks.auto) return `your work · auto, ${ks.limit ?? AUTO_LIMIT} of yours running at once`;
  return 'your work';
}

export function StopBanner({ ks, isOwner, onResume, resuming, maxWidth }: { ks: KillSwitch; isOwner: boolean; onResume(): void; resuming: boolean; maxWidth: number }) {
  return (
    <div className="stop-banner" role="status" aria-label="Emergency stop" style={{ maxWidth }}>
      <strong>Stopped</strong>
      <span>
        {stopDetail(ks)} · nothing new starts until resumed
      </span>
      {canRelease(ks, isOwner) ? (
        <button type="button" className="small" onClick={onResume} disabled={resuming}>
          Resume
        </button>
      ) : null}
    </div>
  );
}

// Fires after an unbroken hold; letting go earlier cancels.
function HoldButton({ onFire, disabled }: { onFire(): void; disabled: boolean }) {
  const [holding, setHolding] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stop = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setHolding(false);
  };
  const begin = () => {
    if (disabled || timer.current) return;
    setHolding(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setHolding(false);
      onFire();
    }, HOLD_MS);
  };
  useEffect(() => stop, []);
  const key = (e: KeyboardEvent, down: boolean) => {
    if (e.key !== ' ' && e.key !== 'Enter') return;
    e.preventDefault();
    if (down && !e.repeat) begin();
    else if (!down) stop();
  };
  return (
    <button
      type="button"
      className="hold-button"
      data-holding={holding || undefined}
      style={{ ['--hold-ms' as string]: `${HOLD_MS}ms` }}
      disabled={disabled}
      onPointerDown={begin}
      onPointerUp={stop}
      onPointerLeave={stop}
      onPointerCancel={stop}
      onKeyDown={(e) => key(e, true)}
      onKeyUp={(e) => key(e, false)}
      onContextMenu={(e) => e.preventDefault()}
    >
      {holding ? 'Keep holding…' : 'Hold to stop'}
    </button>
  );
}

export function KillSwitchDialog({
  ks,
  isOwner,
  onPress,
  onClose,
}: {
  ks: KillSwitch | null | undefined;
  isOwner: boolean;
  onPress(scope: 'user' | 'project'): Promise<unknown>;
  onClose(): void;
}) {
  const forced = Boolean(ks);
  const [scope, setScope] = useState<'user' | 'project'>(forced ? 'project' : 'user');
  const [lifted, setLifted] = useState(false);
  const [busy, setBusy] = useState(false);
  const fire = () => {
    setBusy(true);
    onPress(scope)
      .then(onClose)
      .catch(() => setBusy(false));
  };
  return (
    <Dialog title="The big red button" onClose={onClose} className="kill-dialog">
      <fieldset className="kill-scope">
        <legend>What to stop</legend>
        <label>
          <input type="radio" name="scope" value="user" checked={scope === 'user'} disabled={forced} onChange={() => setScope('user')} />
          My todos
        </label>
        <label>
          <input type="radio" name="scope" value="project" checked={scope === 'project'} disabled={!isOwner} onChange={() => setScope('project')} />
          Whole project
        </label>
      </fieldset>
      <p className="kill-text">
        {scope === 'user'
          ? 'Stops all your running todos and blocks your new ones until you resume. Teammates keep working.'
          : 'Stops everyone’s running todos and blocks new ones. Only the owner can resume.'}
      </p>
      <p className="kill-note">Yours trips by itself at {AUTO_LIMIT} of your todos running.</p>
      <div className="kill-switch" data-lifted={lifted || undefined}>
        {lifted ? <HoldButton onFire={fire} disabled={busy} /> : null}
        <button type="button" className="kill-cover" aria-pressed={lifted} onClick={() => setLifted((v) => !v)}>
          {lifted ? 'Close the cover' : 'Lift the cover'}
        </button>
      </div>
    </Dialog>
  );
}
