// The team owner's seats: counts of both kinds, the pool and price they make, the backend's
// quote for the change, and its confirmation, which may need a payment.
import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { showError } from '../../../components/ui/toast';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { useSingleFlight } from '../hooks/useSingleFlight';
import type { SubscriptionBilling } from '../../../lib/api/router';
import { openHostedPage } from '../payments/hosted';
import { useSeatQuote } from '../api/seatQuote';
import { useSubscriptionBilling } from '../api/subscriptionBilling';
import { loadPaymentProvider } from '../payments/provider';
import { SEAT_TEXTS, settleSeatChange, type SeatChangeNotice } from '../payments/seatChange';
import { formatPrice, seatRefusal, teamPool, teamPrice, type Seats } from '../utils/money';
import { MIN_SEATS, SEATS, type SeatKind } from '../utils/plans';
import { Loading, Section } from './parts';

// The editor opens on the seats the team pays for, so nothing reads as a change the user did not
// make; only a team without paid seats starts from the ones in use. Either way at least the
// minimum, the missing ones as standard seats.
function startingSeats(b: SubscriptionBilling): Seats {
  const from = b.seats ?? b.occupied ?? { standard: 0, premium: 0 };
  const short = Math.max(0, MIN_SEATS - from.standard - from.premium);
  return { standard: from.standard + short, premium: from.premium };
}

function Editor({ billing }: { billing: SubscriptionBilling & { teamId: string } }) {
  const qc = useQueryClient();
  const [seats, setSeats] = useState<Seats>(() => startingSeats(billing));
  const [notice, setNotice] = useState<SeatChangeNotice | null>(null);
  const interval = billing.interval ?? 'month';
  const refused = seatRefusal(seats);
  const current = billing.seats ?? { standard: 0, premium: 0 };
  const changed = seats.standard !== current.standard || seats.premium !== current.premium;
  const quote = useSeatQuote(billing.teamId, seats.standard, seats.premium, !refused && changed);
  const confirm = useMutation({ ...trpc.billing.confirmTeamSeatChange.mutationOptions(), networkMode: 'always' });
  const flight = useSingleFlight();

  const refresh = () => {
    for (const key of [
      trpc.billing.getSubscriptionBilling.pathKey(),
      trpc.billing.getSubscription.pathKey(),
      trpc.billing.getTeams.pathKey(),
      trpc.billing.getUsageStatus.pathKey(),
      trpc.billing.getBalance.pathKey(),
    ]) {
      void qc.invalidateQueries({ queryKey: key });
    }
  };
  const apply = (quoteId: string) =>
    void flight.run(async () => {
      setNotice(null);
      try {
        const answer = await confirm.mutateAsync({ quoteId });
        setNotice(await settleSeatChange(answer, loadPaymentProvider, openHostedPage));
      } catch (e) {
        showError('Error', errorText(e));
      } finally {
        refresh();
      }
    });
  const count = (kind: SeatKind) => (
    <div className="field seat-count">
      <label htmlFor={`seats-${kind}`}>{SEATS[kind].name}s</label>
      <input
        id={`seats-${kind}`}
        aria-describedby={`seats-${kind}-note`}
        type="number"
        min={0}
        max={500}
        step={1}
        value={Number.isNaN(seats[kind]) ? '' : seats[kind]}
        onChange={(e) => setSeats((s) => ({ ...s, [kind]: e.target.value === '' ? NaN : Number(e.target.value) }))}
      />
      <small id={`seats-${kind}-note`} className="muted">
        {formatPrice(SEATS[kind][interval === 'year' ? 'yearly' : 'monthly'])}/{interval} · ${SEATS[kind].pool} of usage
      </small>
    </div>
  );

  return (
    <>
      {billing.pendingChange ? (
        <p className="notice" role="status">
          {SEAT_TEXTS.awaiting}
        </p>
      ) : null}
      <div className="seat-counts">
        {count('standard')}
        {count('premium')}
      </div>
      {refused ? (
        <p className="form-error" role="alert">
          {refused}
        </p>
      ) : (
        <dl className="estimate" aria-label="Seat change">
          <dt>Shared usage pool</dt>
          <dd>${teamPool(seats)}/month</dd>
          <dt>{changed ? 'New price' : 'Price'}</dt>
          <dd>
            {formatPrice(teamPrice(seats, interval))}/{interval}
          </dd>
          {changed && quote.data ? (
            <>
              <dt>Due now</dt>
              <dd className="estimate-total">{formatPrice(quote.data.amountDue)}</dd>
            </>
          ) : null}
        </dl>
      )}
      {changed && !refused && quote.isError ? (
        <p className="form-error" role="alert">
          Could not preview the seat change.
        </p>
      ) : null}
      {notice ? (
        <p className={notice.tone === 'error' ? 'form-error' : 'notice'} role="status">
          {notice.text}
        </p>
      ) : null}
      <div className="row-actions">
        <button type="button" onClick={refresh}>
          Refresh seat counts
        </button>
        <button type="button" className="primary" disabled={!changed || !!refused || !quote.data || flight.pending} onClick={() => quote.data && apply(quote.data.quoteId)}>
          {flight.pending ? 'Applying…' : 'Confirm seat change'}
        </button>
      </div>
    </>
  );
}

export function SeatEditor({ owner }: { owner: boolean }) {
  const billing = useSubscriptionBilling(owner);
  if (!owner) return null;
  if (billing.isPending) return <Loading label="Loading seats…" />;
  if (billing.isError || !billing.data.editable || !billing.data.teamId) return null;
  return (
    <Section id="seats" title="Seats">
      <Editor billing={billing.data as SubscriptionBilling & { teamId: string }} />
    </Section>
  );
}
