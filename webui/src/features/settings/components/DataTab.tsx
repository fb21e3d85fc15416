// Export, sessions and privacy.
import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useAuthStore } from '../../../entities/auth';
import { ConfirmDialog } from '../../../components/ui/confirm-dialog';
import { showError, showInfo, showSuccess } from '../../../components/ui/toast';
import { clearCache, deleteAccount, exportData, reportAiOutput, revokeOtherSessions } from '../api/account';
import { saveSetting, useSetting } from '../api/saveSetting';
import { Section, SettingRow, SwitchRow } from '../../../components/SettingRows';

export const DELETE_WORD = 'DELETE';

export function DeleteAccountDialog({ onClose }: { onClose(): void }) {
  const [typed, setTyped] = useState('');
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    setBusy(true);
    try {
      await deleteAccount();
    } catch {
      setBusy(false);
      showError('Error', 'Account deletion did not complete. Please retry or contact support.');
      return;
    }
    await useAuthStore.getState().logout();
  };
  return (
    <ConfirmDialog
      title="Permanently delete your account?"
      confirmLabel={busy ? 'Deleting…' : 'Delete my account'}
      busy={busy}
      confirmDisabled={typed !== DELETE_WORD}
      onCancel={onClose}
      onConfirm={() => void confirm()}
    >
      <p className="dialog-text">Every project, TODO, agent and setting of yours is removed. This cannot be undone.</p>
      <label className="field">
        <span>Type {DELETE_WORD} to confirm</span>
        <input value={typed} onChange={(e) => setTyped(e.target.value)} autoComplete="off" data-autofocus />
      </label>
    </ConfirmDialog>
  );
}

function ReportForm() {
  const [details, setDetails] = useState('');
  const [busy, setBusy] = useState(false);
  const send = async () => {
    setBusy(true);
    try {
      await reportAiOutput(details);
      setDetails('');
      showSuccess('Reported', 'Thank you. We will review this AI output.');
    } catch {
      showError('Report not sent', 'Please retry, or contact support if it keeps failing.');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="report-form">
      <label className="field">
        <span>What did the AI produce, and where?</span>
        <textarea rows={3} value={details} maxLength={10_000} onChange={(e) => setDetails(e.target.value)} />
      </label>
      <div className="settings-actions">
        <button type="button" disabled={busy || !details.trim()} onClick={() => void send()}>
          {busy ? 'Sending…' : 'Report'}
        </button>
      </div>
    </div>
  );
}

export function DataTab() {
  const qc = useQueryClient();
  const analytics = useSetting<boolean>('dataAnalytics', true);
  const [exporting, setExporting] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const doExport = async () => {
    setExporting(true);
    showInfo('Exporting… this can take a minute');
    try {
      await exportData();
      showSuccess('Your data export has been downloaded');
    } catch {
      showError('Error', 'Failed to export your data');
    } finally {
      setExporting(false);
    }
  };
  const invalidate = async () => {
    try {
      await revokeOtherSessions();
      showSuccess('All other sessions have been invalidated');
    } catch {
      showError('Error', 'Failed to invalidate sessions');
    }
  };
  return (
    <>
      <Section title="Your data">
        <SettingRow title="Export Your Data" description="Everything kept for you, as one JSON file">
          <button type="button" disabled={exporting} onClick={() => void doExport()}>
            {exporting ? 'Exporting…' : 'Export'}
          </button>
        </SettingRow>
        <SwitchRow title="Data Usage Analytics" description="Share anonymous usage data to improve the product" checked={analytics} onChange={(on) => void saveSetting({ dataAnalytics: on })} />
        <SettingRow title="Clear Cache" description="Remove temporary files and cached data">
          <button
            type="button"
            onClick={() =>
              void clearCache(qc).then(
                () => showSuccess('Cache cleared successfully.'),
                () => showError('Error', 'The cache could not be cleared'),
              )
            }
          >
            Clear
          </button>
        </SettingRow>
      </Section>
      <Section title="Active Sessions">
        <SettingRow title="Other sessions" description="Sign out everywhere else: other browsers, devices and windows">
          <button type="button" onClick={() => void invalidate()}>
            Invalidate Others
          </button>
        </SettingRow>
      </Section>
      <Section title="Report AI Output">
        <ReportForm />
      </Section>
      <Section title="Delete All Data">
        <SettingRow title="Delete your account" description="Permanently removes your account and all its data">
          <button type="button" className="danger" onClick={() => setDeleting(true)}>
            Delete All Data
          </button>
        </SettingRow>
      </Section>
      {deleting ? <DeleteAccountDialog onClose={() => setDeleting(false)} /> : null}
    </>
  );
}
