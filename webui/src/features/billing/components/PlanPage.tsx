// The plan page: the current plan and the cards to change it, monthly or yearly. A paid plan is
// bought on the provider's hosted checkout, which opens outside the application; a team plan is
// then watched for until the team exists.
import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import { showError, showInfo, showSuccess } from '../../../components/ui/toast';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { isDesktop } from '../../../lib/desktop/setting';
import type { BillingInterval } from '../../../lib/api/router';
import { useAppUser } from '../../../entities/auth';
import { openHostedPage } from '../payments/hosted';
import { useSubscription } from '../api/subscription';
import { useSingleFlight } from '../hooks/useSingleFlight';
import { useTeams } from '../api/teams';
import { boughtTeamSettled } from '../utils/polling';
import { formatPrice, teamPrice, type Currency } from '../utils/money';
import { MIN_SEATS, PLANS, TEAM_TIERS, planByTier, type Plan } from '../utils/plans';
import { QueryView, Section, formatDate } from './parts';

const currency = (): Currency => (typeof navigator !== 'undefined' && navigator.language?.toLowerCase().startsWith('hu') ? 'HUF' : 'USD');

function price(plan: Plan, interval: BillingInterval): number {
  if (plan.perSeat) return teamPrice({ standard: MIN_SEATS, premium: 0 }, interval);
  return interval === 'year' ? plan.yearly : plan.monthly;
}

// `onChoose` null: the current plan is not known, so no change is offered.
function PlanCard({ plan, interval, current, upgrade, busy, onChoose }: { plan: Plan; interval: BillingInterval; current: boolean; upgrade: boolean; busy: boolean; onChoose: (() => void) | null }) {
  const cents = price(plan, interval);
  const unit = interval === 'year' ? '/year' : '/month';
  return (
    <li className="plan-card" data-current={current || undefined} aria-labelledby={`plan-${plan.tier}`}>
      <h3 id={`plan-${plan.tier}`}>{plan.name}</h3>
      {plan.description ? <p className="muted">{plan.description}</p> : null}
      <p className="plan-price">
        {plan.perSeat ? <span className="muted">from </span> : null}
        <strong>{formatPrice(cents, currency())}</strong>
        {plan.isFree ? null : <span className="muted">{unit}</span>}
      </p>
      <p className="muted plan-billed">{plan.isFree ? 'Free forever' : interval === 'year' ? `Billed ${formatPrice(cents, currency())}/year` : 'Billed monthly'}</p>
      <ul className="plan-features">
        {plan.features.map((f) => (
          <li key={f}>{f}</li>
        ))}
      </ul>
      {onChoose ? (
        <button type="button" className={upgrade ? 'primary' : undefined} disabled={current || busy} onClick={onChoose} aria-label={current ? `${plan.name}: current plan` : `Choose ${plan.name}`}>
          {current ? 'Current plan' : `Choose ${plan.name}`}
        </button>
      ) : null}
    </li>
  );
}

export function PlanPage() {
  const subscription = useSubscription();
  const userId = useAppUser((u) => u?.id ?? null);
  const [interval, setBillingInterval] = useState<BillingInterval>('month');
  const [waitingSince, setWaitingSince] = useState<number | null>(null);
  const teams = useTeams(waitingSince, userId);
  // A plan change spends money: one at a time, and never queued for when the network returns.
  const create = useMutation({ ...trpc.billing.createSubscription.mutationOptions(), networkMode: 'always' });
  const update = useMutation({ ...trpc.billing.updateSubscription.mutationOptions(), networkMode: 'always' });
  const flight = useSingleFlight();
  // Which procedure applies depends on the subscription: without it, nothing is offered.
  const known = subscription.isSuccess;

  const choose = (plan: Plan) =>
    void flight.run(async () => {
      if (!subscription.isSuccess) return;
      await change(plan, !!subscription.data && !planByTier(subscription.data.tier)?.isFree);
    });
  const change = async (plan: Plan, paid: boolean) => {
    try {
      const answer = paid ? await update.mutateAsync({ tier: plan.tier, interval }) : await create.mutateAsync({ tier: plan.tier, interval });
      if (answer.checkoutUrl) {
        if (TEAM_TIERS.has(plan.tier)) setWaitingSince(Date.now());
        openHostedPage(answer.checkoutUrl);
        if (isDesktop()) showInfo('Checkout opened in your browser', 'Finish the payment there; your plan changes once it is paid.');
      } else {
        showSuccess('Success', answer.message);
        await subscription.refetch();
      }
    } catch (e) {
      showError('Error', errorText(e) || (paid ? 'Failed to update subscription' : 'Failed to create subscription'));
    }
  };

  const waiting = waitingSince !== null && !boughtTeamSettled(teams.data, userId) && !teams.isRefetchError;
  return (
    <div className="account-grid">
      <Section id="current-plan" title="Current plan">
        <QueryView query={subscription} what="Subscription">
          {(sub) => {
            const plan = planByTier(sub?.tier) ?? PLANS[0]!;
            return (
              <p className="current-plan">
                <strong>{plan.name}</strong>
                {sub ? (
                  <span className="muted">
                    {sub.interval === 'year' ? 'Billed yearly' : 'Billed monthly'}
                    {sub.currentPeriodEnd ? ` · ${sub.cancelAtPeriodEnd ? 'ends' : 'renews'} ${formatDate(sub.currentPeriodEnd)}` : ''}
                  </span>
                ) : (
                  <span className="muted">Free plan</span>
                )}
              </p>
            );
          }}
        </QueryView>
        {waiting ? (
          <p className="notice" role="status">
            Waiting for your new team plan to become active…
          </p>
        ) : null}
      </Section>
      <Section
        id="plans"
        title="Plans"
        actions={
          <div className="segmented" role="group" aria-label="Billing period">
            {(['month', 'year'] as const).map((i) => (
              <button key={i} type="button" aria-pressed={interval === i} onClick={() => setBillingInterval(i)}>
                {i === 'month' ? 'Monthly' : 'Yearly'}
              </button>
            ))}
          </div>
        }
      >
        <ul className="plan-cards">
          {PLANS.filter((p) => (!p.legacy && p.tier !== 'team_free') || p.tier === subscription.data?.tier).map((p) => (
            <PlanCard
              key={p.tier}
              plan={p}
              interval={interval}
              current={known && (subscription.data?.tier ?? 'hobby') === p.tier}
              upgrade={known && p.monthly > (planByTier(subscription.data?.tier)?.monthly ?? 0)}
              busy={flight.pending}
              onChoose={known ? () => choose(p) : null}
            />
          ))}
        </ul>
        {subscription.isError ? <p className="muted">Plan changes are offered once your current plan has loaded.</p> : null}
      </Section>
    </div>
  );
}
