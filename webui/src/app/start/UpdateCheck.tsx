// The update check of the desktop shell: once per run, once a real user is signed in. An update
// is offered in a toast that stays until closed; installing shows the download's progress,
// then "Update ready" while the application restarts.
import { useEffect } from 'react';
import { useStore } from 'zustand';
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { createUpdateFlow, type UpdateFlow } from '../../lib/desktop/updateFlow';
import { dismissNotice, showError, showStickyNotice } from '../../components/ui/toast';
import { ProgressBar } from '../../components/ProgressBar';
import { authClient } from '../../entities/auth';

const log = createLogger('update');
export const UPDATE_TOAST_KEY = 'app-update';

let flow: UpdateFlow = createUpdateFlow();
let checked = false;

// For tests: a fresh page.
export function resetUpdateCheck(): void {
  flow = createUpdateFlow();
  checked = false;
}

function install(): void {
  void flow.install().catch((e: unknown) => {
    dismissNotice(UPDATE_TOAST_KEY);
    log.error('Update failed:', e);
    showError('Update failed', errorText(e));
  });
}

function UpdateToastBody({ flow }: { flow: UpdateFlow }) {
  const s = useStore(flow.store);
  if (s.phase === 'installing') {
    return (
      <div className="update-toast">
        <div className="update-toast-row">
          <span className="toast-title">Downloading v{s.update.version}</span>
          <span className="update-toast-percent">{s.percent}%</span>
        </div>
        <ProgressBar percent={s.percent} label={`Downloading v${s.update.version}`} />
      </div>
    );
  }
  if (s.phase === 'restarting') {
    return (
      <div className="update-toast">
        <span className="toast-title">Update ready</span>
        <span className="toast-text">Restarting…</span>
      </div>
    );
  }
  if (s.phase !== 'available' && s.phase !== 'failed') return null;
  return (
    <div className="update-toast">
      <span className="toast-title">Update available</span>
      <span className="toast-text">Version {s.update.version} is ready to install.</span>
      <button type="button" className="primary update-toast-action" onClick={install}>
        Download & install
      </button>
    </div>
  );
}

export function UpdateCheck() {
  const session = authClient().useSession();
  const user = session.data?.user as { isAnonymous?: boolean | null } | undefined;
  const realUser = Boolean(user && !user.isAnonymous);
  useEffect(() => {
    if (!realUser || checked) return;
    checked = true;
    const current = flow;
    current
      .check()
      .then((update) => {
        if (update) showStickyNotice({ key: UPDATE_TOAST_KEY, title: 'Update available', body: <UpdateToastBody flow={current} /> });
      })
      .catch((e: unknown) => log.error('Update check failed:', e));
  }, [realUser]);
  return null;
}
