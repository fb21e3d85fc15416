import { input, t } from './procedure';
import type { UserSettings } from './user';

export interface BillingInfoResult {
  addressValid?: boolean;
  vatNumber?: string | null;
  vatStatus?: string | null;
}

export const settingsRouter = t.router({
  getUserSettings: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as UserSettings),
  updateUserSettings: t.procedure
    .input(input<{ settings: UserSettings }>())
    .mutation(() => ({}) as UserSettings),
  updateBillingInfo: t.procedure
    .input(input<Record<string, unknown>>())
    .mutation(() => ({}) as BillingInfoResult),
});
