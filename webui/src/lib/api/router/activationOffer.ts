import { input, t } from './procedure';

// An offer of the notification bell.
export interface ActivationOffer {
  id: string;
  title?: string;
  kind?: string;
  snoozedUntil?: number | null;
  redeemedAt?: number | null;
}

export const activationOfferRouter = t.router({
  redeem: t.procedure.input(input<{ offerId: string }>()).mutation(() => ({}) as ActivationOffer),
  snooze: t.procedure.input(input<{ offerId: string; until?: number }>()).mutation(() => ({}) as ActivationOffer),
  list: t.procedure.input(input<Record<string, never>>()).query(() => [] as unknown[]),
});
