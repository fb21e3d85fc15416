// The signed-in user's store: the service's user record and settings, the tab fingerprint and
// the user id the frontend WebSocket confirmed.
import { create } from 'zustand';
import { createLogger } from '../../lib/logger';
import { errorText } from '../../lib/errors';
import { removeStorage } from '../../lib/storage';
import { postToParent } from '../../lib/postMessage';
import { rpc } from '../../lib/api/trpc';
import { getTabId } from '../../lib/api/tabId';
import { clearBearerToken } from '../../lib/api/bearer';
import { queryClient } from '../../lib/api/queryClient';
import { resetRealtime } from '../../lib/realtime';
import { isEmbedded, isNativeShell } from '../../lib/desktop/setting';
import type { AppUser, UserProfile, UserSettings } from '../../lib/api/router';
import { authClient } from './authClient';

const log = createLogger('auth-store');

export const LAST_BOARD_KEY = 'quelmo_last_board';
// The board's loading skeleton remembers whose board it drew last; a signed-out page forgets it.
export const BOARD_LAYOUT_LAST_KEY = 'board-layout:last';
// Local storage: "1" while a registered user is signed in on this browser (see sessionEnd.ts).
export const SIGNED_IN_KEY = 'quelmo_signed_in';

interface AuthState {
  appUser: AppUser | null;
  userSettings: UserSettings | null;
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
  appUser: null,
  userSettings: null,
  tabFingerprint: typeof window === 'undefined' ? 'server' : getTabId(),
  wsConnectedUserId: null,
  profileError: null,

  setAuth(profile) {
    if (profile) set({ appUser: profile.user, userSettings: profile.settings, profileError: null });
    else set({ appUser: null, userSettings: null, profileError: null });
  },

  async syncUserProfile(sessionUser) {
    if (sessionUser && get().appUser?.id === sessionUser.id) {
      log.info('User already synced, skipping');
      return;
    }
    set({ profileError: null });
    try {
      const profile = await rpc().user.profile.query({});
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
    const previous = get().userSettings;
    set({ userSettings: { ...(previous ?? {}), ...patch } });
    try {
      await rpc().settings.updateUserSettings.mutate({ settings: patch });
      if (!previous) set({ userSettings: await rpc().settings.getUserSettings.query({}) });
    } catch (e) {
      set({ userSettings: previous });
      throw e;
    }
  },

  syncKeyboardSettings(patch) {
    return get().updateUserSettingWithServer(patch);
  },

  async updateBillingInfo(fields) {
    const previous = get().userSettings;
    if (!previous) throw new Error('No user settings available');
    set({ userSettings: { ...previous, ...fields } });
    try {
      const result = await rpc().settings.updateBillingInfo.mutate(fields);
      const next: UserSettings = { ...(get().userSettings ?? {}) };
      if (result.addressValid !== undefined) next['addressValid'] = result.addressValid;
      next['vatNumber'] = result.vatNumber;
      const unchangedNumber = previous['vatNumber'] === result.vatNumber;
      const keepStatus = result.vatStatus === 'pending' && unchangedNumber && previous['vatStatus'] && previous['vatStatus'] !== 'pending';
      next['vatStatus'] = keepStatus ? previous['vatStatus'] : result.vatStatus;
      set({ userSettings: next });
    } catch (e) {
      set({ userSettings: previous });
      throw e;
    }
  },

  async refreshUserSettings() {
    try {
      set({ userSettings: await rpc().settings.getUserSettings.query({}) });
    } catch (e) {
      log.error('Failed to refresh user settings:', e);
    }
  },

  async updateProjectAgentMapping(projectId, agentSettingsId) {
    if (!projectId || !agentSettingsId) {
      log.warn('updateProjectAgentMapping needs a project and an agent');
      return;
    }
    const user = get().appUser;
    if (user) set({ appUser: { ...user, projectIdToAgentId: { ...(user.projectIdToAgentId ?? {}), [projectId]: agentSettingsId } } });
    await rpc().user.updateProjectAgentMapping.mutate({ projectId, agentSettingsId });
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
      set({ appUser: null, userSettings: null });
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
