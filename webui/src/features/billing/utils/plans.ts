// What the service sells: the billing constants, the plans and the team seats. Prices are in US
// cents, usage limits in US dollars of AI usage per month.
export const TAX_RATE = 0.27;
export const MIN_AMOUNT = 5;
export const MAX_AMOUNT = 5000;

export type PlanTier = 'hobby' | 'starter' | 'pro' | 'ultra' | 'team_free' | 'team' | 'scale';

export interface Plan {
  tier: PlanTier;
  name: string;
  monthly: number;
  yearly: number;
  usageLimit: number;
  costMultiplier?: number;
  isFree?: boolean;
  maxSeats?: number;
  perSeat?: boolean;
  legacy?: boolean;
  description?: string;
  features: string[];
}

export const PLANS: Plan[] = [
  { tier: 'hobby', name: 'Hobby', monthly: 0, yearly: 0, usageLimit: 2, isFree: true, features: ['$2/month of AI usage', 'One project', 'Community support'] },
  {
    tier: 'starter', name: 'Starter', monthly: 2000, yearly: 19200, usageLimit: 20, costMultiplier: 1.3,
    description: 'Runs one project’s automations',
    features: ['$20/month of AI usage', 'Scheduled todos', 'Email support'],
  },
  {
    tier: 'pro', name: 'Pro', monthly: 10000, yearly: 96000, usageLimit: 100, costMultiplier: 1.4,
    description: 'Runs several projects comfortably',
    features: ['$100/month of AI usage', '5× larger session & weekly windows', 'Everything in Starter'],
  },
  {
    tier: 'ultra', name: 'Ultra', monthly: 20000, yearly: 192000, usageLimit: 200, costMultiplier: 1.5,
    description: 'Heavy automation across multiple projects',
    features: ['$200/month of AI usage', 'Everything in Pro', 'Extra 50% usage on eligible promo models (up to 90% off)'],
  },
  {
    tier: 'team_free', name: 'Team', monthly: 0, yearly: 0, usageLimit: 2, isFree: true, maxSeats: 5,
    description: 'Set up a shared company workspace for free',
    features: ['Up to 5 seats', 'Shared projects', '$2/month of AI usage'],
  },
  {
    tier: 'team', name: 'Team', monthly: 300, yearly: 2880, usageLimit: 300, costMultiplier: 1.2, maxSeats: 5, perSeat: true,
    description: 'Orchestrate agents across your company',
    features: ['A shared usage pool', 'Standard and premium seats', 'Extra 50% usage on eligible promo models (up to 90% off)'],
  },
  {
    tier: 'scale', name: 'Team Scale', monthly: 100000, yearly: 960000, usageLimit: 1000, costMultiplier: 1.5, maxSeats: 10, legacy: true,
    description: 'A shared usage pool for your whole org',
    features: ['$1,000/month of AI usage', 'Up to 10 seats', 'Everything in Team'],
  },
];

export const TEAM_TIERS: ReadonlySet<PlanTier> = new Set(['team_free', 'team', 'scale']);

export function planByTier(tier: string | null | undefined): Plan | null {
  return PLANS.find((p) => p.tier === tier) ?? null;
}

export type SeatKind = 'standard' | 'premium';

export const SEATS: Record<SeatKind, { name: string; monthly: number; yearly: number; pool: number; windowMultiplier: number }> = {
  standard: { name: 'Standard seat', monthly: 3000, yearly: 28800, pool: 30, windowMultiplier: 1 },
  premium: { name: 'Premium seat', monthly: 12000, yearly: 115200, pool: 120, windowMultiplier: 5 },
};

export const BASE_POOL = 50;
export const MIN_SEATS = 2;
export const MAX_SEATS = 500;
export const TEAM_COST_MULTIPLIER = 1.5;
