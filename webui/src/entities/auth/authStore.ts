// The signed-in user's session in this tab: the tab fingerprint, the user id the frontend
// WebSocket confirmed, why the profile could not be read, and the steps that read and write the
// user's record and settings (which the query cache holds: userRecord.ts).
import { create } from 'zustand';
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { removeStorage } from '../../lib/storage';
import { postToParent } from '../../lib/postMessage';
import { lazyRpc } from '../../lib/api/lazyRpc';
import { getTabId } from '../../lib/api/tabId';
import { clearBearerToken } from '../../lib/api/bearer';
import { queryClient } from '../../lib/api/queryClient';
import { resetRealtime } from '../../lib/realtime/current';
import { isEmbedded, isNativeShell } from '../../lib/desktop/setting';
import type { UserProfile, UserSettings } from '../../lib/api/router';
import { authClient } from './authClient';
import { currentSettings, currentUser, patchAppUser, setUserRecord } from './userRecord';

const log = createLogger('auth-store');

export const LAST_BOARD_KEY = 'quelmo_last_board';
// The board's loading skeleton remembers whose board it drew last; a signed-out page forgets it.
export const BOARD_LAYOUT_LAST_KEY = 'board-layout:last';
// Local storage: "1" while a registered user is signed in on this browser (see sessionEnd.ts).
export const SIGNED_IN_KEY = 'quelmo_signed_in';

interface AuthState {
  tabFingerprint: string;
  wsConnectedUserId: string | null;
  // Why the last reading of the profile failed, until one succeeds: the account row says so.
  profileError: string | null;
  setAuth(profile: UserProfile | null): void;
  syncUserProfile(sessionUser: { id: string } | null): Promise<void>;
  updateUserSettingWithServer(patch: UserSettings): Promise<void>;
  syncKeyboardSettings(patch: UserSettings): Promise<void>;
  updateBillingInfo(fields: Record<string, unknown>): Promise<void>;
  refreshUserSettings(): Promise<void>;
  updateProjectAgentMapping(projectId?: string, agentSettingsId?: string): Promise<void>;
  logout(): Promise<void>;
}

export const useAuthStore = create<AuthState>()((set, get) => ({
  tabFingerprint: typeof window === 'undefined' ? 'server' : getTabId(),
  wsConnectedUserId: null,
  profileError: null,

  setAuth(profile) {
    setUserRecord({ user: profile?.user ?? null, settings: profile?.settings ?? null });
    set({ profileError: null });
  },

  async syncUserProfile(sessionUser) {
    if (sessionUser && currentUser()?.id === sessionUser.id) {
      log.info('User already synced, skipping');
      return;
    }
    set({ profileError: null });
    try {
      const profile = await (await lazyRpc()).user.profile.query({});
      if (!profile?.user?.id) {
        log.error('Invalid session data received');
        set({ profileError: 'The service sent an account without an id.' });
        return;
      }
      get().setAuth(profile);
    } catch (e) {
      log.error('Failed to sync user profile:', e);
      set({ profileError: errorText(e) });
    }
  },

  async updateUserSettingWithServer(patch) {
    const previous = currentSettings();
    setUserRecord({ settings: { ...(previous ?? {}), ...patch } });
    try {
      const rpc = await lazyRpc();
      await rpc.settings.updateUserSettings.mutate({ settings: patch });
      if (!previous) setUserRecord({ settings: await rpc.settings.getUserSettings.query({}) });
    } catch (e) {
      setUserRecord({ settings: previous });
      throw e;
    }
  },

  syncKeyboardSettings(patch) {
    return get().updateUserSettingWithServer(patch);
  },

  async updateBillingInfo(fields) {
    const previous = currentSettings();
    if (!previous) throw new Error('No user settings available');
    setUserRecord({ settings: { ...previous, ...fields } });
    try {
      const result = await (await lazyRpc()).settings.updateBillingInfo.mutate(fields);
      const next: UserSettings = { ...(currentSettings() ?? {}) };
      if (result.addressValid !== undefined) next['addressValid'] = result.addressValid;
      next['vatNumber'] = result.vatNumber;
      const unchangedNumber = previous['vatNumber'] === result.vatNumber;
      const keepStatus = result.vatStatus === 'pending' && unchangedNumber && previous['vatStatus'] && previous['vatStatus'] !== 'pending';
      next['vatStatus'] = keepStatus ? previous['vatStatus'] : result.vatStatus;
      setUserRecord({ settings: next });
    } catch (e) {
      setUserRecord({ settings: previous });
      throw e;
    }
  },

  async refreshUserSettings() {
    try {
      const { trpc } = await import('../../lib/api/trpc');
      await queryClient().fetchQuery({ ...trpc.settings.getUserSettings.queryOptions({}), staleTime: 0 });
    } catch (e) {
      log.error('Failed to refresh user settings:', e);
    }
  },

  async updateProjectAgentMapping(projectId, agentSettingsId) {
    if (!projectId || !agentSettingsId) {
      log.warn('updateProjectAgentMapping needs a project and an agent');
      return;
    }
    patchAppUser((user) => ({ ...user, projectIdToAgentId: { ...(user.projectIdToAgentId ?? {}), [projectId]: agentSettingsId } }));
    await (await lazyRpc()).user.updateProjectAgentMapping.mutate({ projectId, agentSettingsId });
  },

  async logout() {
    postToParent({ type: 'LOGOUT' });
    try {
      await authClient().signOut();
    } catch (e) {
      log.error('Sign-out failed:', e);
    } finally {
      clearBearerToken();
      removeStorage('local', LAST_BOARD_KEY);
      removeStorage('local', BOARD_LAYOUT_LAST_KEY);
      removeStorage('local', SIGNED_IN_KEY);
      resetRealtime();
      queryClient().clear();
      // There is no "/home" page in this application: an ended session lands on the sign-in
      // screen, which a plain browser opens with "?signin=1" instead of starting a guest session.
      window.location.assign(isNativeShell() || isEmbedded() ? '/' : '/?signin=1');
    }
  },
}));

if (typeof window !== 'undefined') {
  window.addEventListener('tabIdChanged', (ev) => {
    const id = (ev as CustomEvent<{ newTabId?: string }>).detail?.newTabId;
    if (id) useAuthStore.setState({ tabFingerprint: id });
  });
}
