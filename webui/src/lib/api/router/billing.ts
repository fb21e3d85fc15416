import { input, t } from './procedure';

// Account and billing.
export type BillingInterval = 'month' | 'year';
export type SeatKind = 'standard' | 'premium';
export interface UsageWindow {
  usedPercent: number;
  resetsAt?: string | null;
}
export interface UsageStatus {
  session: UsageWindow;
  weekly: UsageWindow;
  allowExtraSpend: boolean;
  blocked?: boolean;
}
export interface Subscription {
  tier: string;
  status: string;
  interval: BillingInterval;
  currentPeriodEnd?: number;
  cancelAtPeriodEnd?: boolean;
}
export interface SubscriptionAnswer {
  checkoutUrl?: string;
  success?: boolean;
  message?: string;
}
export interface PaymentMethod {
  id: string;
  brand: string;
  last4: string;
  expMonth: number;
  expYear: number;
  isDefault: boolean;
}
export interface Invoice {
  id: string;
  number: string;
  created: number;
  amountPaid: number;
  currency: string;
  status: string;
  hostedInvoiceUrl?: string | null;
}
export interface InvoicePage {
  invoices: Invoice[];
  hasMore: boolean;
}
export interface Transaction {
  id: string;
  type: string;
  amount: number;
  description: string;
  createdAt: number;
}
export interface PaymentIntentAnswer {
  clientSecret: string;
  paymentIntentId?: string;
  subtotal: number;
  taxAmount: number;
  totalAmount: number;
}
export interface TeamMember {
  userId: string;
  name?: string;
  email: string;
  role: 'owner' | 'admin' | 'member';
  seat: SeatKind;
}
export interface TeamInvite {
  id: string;
  email: string;
  createdAt: number;
}
export interface Team {
  id: string;
  name: string;
  ownerId: string;
  role: 'owner' | 'admin' | 'member';
  plan: string;
  status: string;
  promoBoost?: boolean;
  joinDomain: string | null;
  domainJoinEnabled: boolean;
  sharedProjectIds: string[];
  landingProjectId: string | null;
  seats: { standard: number; premium: number };
  members: TeamMember[];
  invites: TeamInvite[];
}
export interface SubscriptionBilling {
  editable: boolean;
  teamId: string | null;
  interval?: BillingInterval;
  seats?: { standard: number; premium: number };
  occupied?: { standard: number; premium: number };
  pendingChange?: { standard: number; premium: number } | null;
  total?: number;
}
export interface SeatQuote {
  quoteId: string;
  standard: number;
  premium: number;
  currentTotal: number;
  newTotal: number;
  amountDue: number;
  interval: BillingInterval;
}
export interface SeatChangeAnswer {
  clientSecret?: string;
  hostedInvoiceUrl?: string;
  success?: boolean;
  message?: string;
}
export interface PromoInfo {
  promos: { family?: string; provider?: string; rate: number; starts: string; ends: string }[];
  boosted: boolean;
  boostRemainingPriceFactor: number;
}

export const billingRouter = t.router({
  getSubscriptionPlans: t.procedure.input(input<Record<string, never>>()).query(() => [] as { tier: string; intervals: string[] }[]),
  promoInfo: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as PromoInfo),
  getUsageStatus: t.procedure.input(input<{ projectId?: string }>()).query(() => ({}) as UsageStatus),
  getBalance: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as { balance: number }),
  getSubscription: t.procedure.input(input<Record<string, never>>()).query(() => null as Subscription | null),
  getTeams: t.procedure.input(input<Record<string, never>>()).query(() => [] as Team[]),
  getPaymentMethods: t.procedure.input(input<Record<string, never>>()).query(() => [] as PaymentMethod[]),
  setDefaultPaymentMethod: t.procedure.input(input<{ paymentMethodId: string }>()).mutation(() => ({}) as { success: boolean }),
  deletePaymentMethod: t.procedure.input(input<{ paymentMethodId: string }>()).mutation(() => ({}) as { success: boolean }),
  getInvoices: t.procedure.input(input<{ limit: number; startingAfter?: string }>()).query(() => ({}) as InvoicePage),
  getTransactions: t.procedure.input(input<{ limit?: number }>()).query(() => [] as Transaction[]),
  createPaymentIntent: t.procedure
    .input(input<{ amount: number; paymentMethodId?: string }>())
    .mutation(() => ({}) as PaymentIntentAnswer),
  createSubscription: t.procedure.input(input<{ tier: string; interval: BillingInterval }>()).mutation(() => ({}) as SubscriptionAnswer),
  updateSubscription: t.procedure.input(input<{ tier: string; interval: BillingInterval }>()).mutation(() => ({}) as SubscriptionAnswer),
  setAllowExtraSpend: t.procedure.input(input<{ allow: boolean }>()).mutation(() => ({}) as { allowExtraSpend: boolean }),
  addTeamMember: t.procedure.input(input<{ teamId: string; email: string }>()).mutation(() => ({}) as TeamInvite),
  revokeTeamInvite: t.procedure.input(input<{ teamId: string; inviteId: string }>()).mutation(() => ({}) as { success: boolean }),
  removeTeamMember: t.procedure.input(input<{ teamId: string; userId: string }>()).mutation(() => ({}) as { success: boolean }),
  setTeamMemberRole: t.procedure
    .input(input<{ teamId: string; userId: string; role: 'admin' | 'member' }>())
    .mutation(() => ({}) as { success: boolean }),
  setTeamMemberSeat: t.procedure
    .input(input<{ teamId: string; userId: string; seat: SeatKind }>())
    .mutation(() => ({}) as { success: boolean }),
  setTeamJoinDomain: t.procedure.input(input<{ teamId: string; domain: string | null }>()).mutation(() => ({}) as { success: boolean }),
  setTeamProject: t.procedure
    .input(input<{ teamId: string; projectId: string; shared: boolean }>())
    .mutation(() => ({}) as { success: boolean }),
  setTeamLandingProject: t.procedure
    .input(input<{ teamId: string; projectId: string | null }>())
    .mutation(() => ({}) as { success: boolean }),
  getSubscriptionBilling: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as SubscriptionBilling),
  getTeamSeatQuote: t.procedure
    .input(input<{ teamId: string; standard: number; premium: number }>())
    .query(() => ({}) as SeatQuote),
  confirmTeamSeatChange: t.procedure.input(input<{ quoteId: string }>()).mutation(() => ({}) as SeatChangeAnswer),
});
