// The signed-in user's record and settings: the service's data, in the page's query cache under
// the procedures that answer them (user.profile, settings.getUserSettings). The sign-in steps
// fill them, writes patch them at once and put them back when refused, and a sign-out clears the
// cache. The page never fetches them by itself: a screen reads what the sign-in brought.
import { skipToken, useQuery } from '@tanstack/react-query';
import { queryClient } from '../../lib/api/queryClient';
import { rpcQueryKey } from '../../lib/api/lazyRpc';
import type { AppUser, UserProfile, UserSettings } from '../../lib/api/router';

const profileKey = () => rpcQueryKey('user.profile', {});
const settingsKey = () => rpcQueryKey('settings.getUserSettings', {});

// Held for the whole visit: nothing refetches them behind the sign-in's back, and no garbage
// collection forgets them while no screen shows them.
for (const key of [profileKey(), settingsKey()]) queryClient().setQueryDefaults(key, { staleTime: Infinity, gcTime: Infinity });

export function currentUser(): AppUser | null {
  return queryClient().getQueryData<UserProfile | null>(profileKey())?.user ?? null;
}

export function currentSettings(): UserSettings | null {
  return queryClient().getQueryData<UserSettings | null>(settingsKey()) ?? null;
}

// Writes the record, the settings or both (null: signed out). The settings go first: a reader
// that follows the user (subscribeUserRecord) finds the new user's settings beside the new user.
export function setUserRecord(next: { user?: AppUser | null; settings?: UserSettings | null }): void {
  const qc = queryClient();
  if (next.settings !== undefined) qc.setQueryData<UserSettings | null>(settingsKey(), next.settings);
  if (next.user !== undefined) {
    const user = next.user;
    qc.setQueryData<UserProfile | null>(profileKey(), (old) => (user ? { user, settings: old?.settings ?? null } : null));
  }
}

export function patchAppUser(fn: (user: AppUser) => AppUser): void {
  const user = currentUser();
  if (user) setUserRecord({ user: fn(user) });
}

export interface UserRecord {
  user: AppUser | null;
  settings: UserSettings | null;
}

const current = (): UserRecord => ({ user: currentUser(), settings: currentSettings() });

// Calls `fn` after every change of the record or the settings, with what they were before.
export function subscribeUserRecord(fn: (now: UserRecord, before: UserRecord) => void): () => void {
  let before = current();
  return queryClient()
    .getQueryCache()
    .subscribe(() => {
      const now = current();
      if (now.user === before.user && now.settings === before.settings) return;
      const was = before;
      before = now;
      fn(now, was);
    });
}

export function useAppUser<T = AppUser | null>(pick: (user: AppUser | null) => T = (u) => u as T): T {
  const q = useQuery({ queryKey: profileKey(), queryFn: skipToken, staleTime: Infinity, select: (p: UserProfile | null) => pick(p?.user ?? null) }, queryClient());
  return q.data === undefined ? pick(null) : q.data;
}

export function useUserSettings<T = UserSettings | null>(pick: (settings: UserSettings | null) => T = (s) => s as T): T {
  const q = useQuery({ queryKey: settingsKey(), queryFn: skipToken, staleTime: Infinity, select: (s: UserSettings | null) => pick(s ?? null) }, queryClient());
  return q.data === undefined ? pick(null) : q.data;
}
