// Name, picture and account details.
import { useRef, useState, type FormEvent } from 'react';
import { authClient, useAppUser } from '../../../entities/auth';
import { showError, showSuccess } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import type { AppUser } from '../../../lib/api/router';
import { updateName, updatePicture } from '../api/profile';
import { saveSetting, useSetting } from '../api/saveSetting';
import { PICTURE_TYPES, pictureRefusal } from '../utils/profilePicture';
import { Section, SettingRow, SwitchRow } from '../../../components/SettingRows';
import { UserAvatar } from './UserAvatar';

function memberSince(value: unknown): string | null {
  if (value === undefined || value === null || value === '') return null;
  const date = new Date(value as string | number);
  return Number.isNaN(date.getTime()) ? null : date.toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' });
}

export function ProfileTab() {
  const user = useAppUser() as (AppUser & { createdAt?: unknown }) | null;
  const session = authClient().useSession();
  const anonymous = Boolean((session.data?.user as { isAnonymous?: boolean | null } | undefined)?.isAnonymous);
  const [name, setName] = useState(user?.name ?? '');
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const emailNotifications = useSetting<boolean>('emailNotifications', true);

  const saveName = async (e: FormEvent) => {
    e.preventDefault();
    setSaving(true);
    try {
      await updateName(name.trim());
      showSuccess('Profile updated', 'Your name has been updated');
    } catch (err) {
      showError('Update failed', errorText(err));
    } finally {
      setSaving(false);
    }
  };

  const pickPicture = async (file: File | undefined) => {
    if (fileInput.current) fileInput.current.value = '';
    if (!file) return;
    const refusal = pictureRefusal(file);
    if (refusal) return showError(refusal.title, refusal.text);
    setUploading(true);
    try {
      await updatePicture(file);
      showSuccess('Profile picture updated');
    } catch (err) {
      showError('Update failed', errorText(err));
    } finally {
      setUploading(false);
    }
  };

  const since = memberSince(user?.['createdAt']);
  const trimmed = name.trim();
  return (
    <>
      <Section title="Picture and name">
        <div className="profile-head">
          <UserAvatar user={user} className="profile-avatar" />
          <div className="profile-identity">
            <span className="setting-title">{user?.name || 'No name yet'}</span>
            <span className="setting-description">{user?.email ?? (anonymous ? 'No e-mail address' : '')}</span>
            {anonymous ? <span className="badge">Temporary account</span> : null}
          </div>
          <button type="button" disabled={uploading || !user} onClick={() => fileInput.current?.click()}>
            {uploading ? 'Uploading…' : 'Change picture'}
          </button>
          <input
            ref={fileInput}
            type="file"
            hidden
            aria-label="Profile picture"
            accept={PICTURE_TYPES.join(',')}
            onChange={(e) => void pickPicture(e.target.files?.[0])}
          />
        </div>
        <form className="name-form" onSubmit={(e) => void saveName(e)}>
          <label className="field grow">
            <span>Name</span>
            <input value={name} maxLength={100} onChange={(e) => setName(e.target.value)} />
          </label>
          <button type="submit" className="primary" disabled={saving || !trimmed || trimmed === (user?.name ?? '')}>
            {saving ? 'Saving…' : 'Save'}
          </button>
        </form>
      </Section>
      <Section title="Account">
        <SettingRow title="E-mail address">
          <span className="setting-value">{user?.email ?? '—'}</span>
        </SettingRow>
        <SettingRow title="Member since">
          <span className="setting-value">{since ?? '—'}</span>
        </SettingRow>
        <SwitchRow
          title="Email Notifications"
          description="Receive updates by e-mail"
          checked={emailNotifications}
          onChange={(on) => void saveSetting({ emailNotifications: on })}
        />
      </Section>
    </>
  );
}
