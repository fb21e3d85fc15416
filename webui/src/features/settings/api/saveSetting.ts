// A change to the user's settings record: shown at once, restored with an "Error" toast when the
// service refuses it.
import { useAuthStore, useUserSettings } from '../../../entities/auth';
import type { UserSettings } from '../../../lib/api/router';
import { showError } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';

export async function saveSetting(patch: UserSettings): Promise<boolean> {
  try {
    await useAuthStore.getState().updateUserSettingWithServer(patch);
    return true;
  } catch (e) {
    showError('Error', `The setting was not saved: ${errorText(e)}`);
    return false;
  }
}

export function useSetting<T>(field: string, fallback: T): T {
  return useUserSettings((s) => (s?.[field] as T | undefined) ?? fallback);
}
