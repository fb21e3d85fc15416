// The coupon page: the code from the address, what it grants, whether this user can still
// redeem it, and linking a Facebook account first where the coupon asks for one.
import { useState, type FormEvent } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useSearch } from '@tanstack/react-router';
import { showError, showSuccess } from '../../../components/ui/toast';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import { authClient } from '../../../entities/auth';
import { appNavigate } from '../../../entities/workspace';
import { useCoupon } from '../api/coupon';
import { useSingleFlight } from '../hooks/useSingleFlight';
import type { CouponInfo, CouponStatus } from '../../../lib/api/router';
import { planByTier } from '../utils/plans';
import { Failed, Loading, Section, formatDate } from './parts';

function CodeForm({ initial }: { initial: string }) {
  const [code, setCode] = useState(initial);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    const c = code.trim().toUpperCase();
    if (c) appNavigate(`/coupon?code=${encodeURIComponent(c)}`);
  };
  return (
    <form className="inline-form" onSubmit={submit}>
      <label className="field grow">
        <span>Coupon code</span>
        <input value={code} onChange={(e) => setCode(e.target.value.toUpperCase())} autoCapitalize="characters" placeholder="WELCOME30" />
      </label>
      <button type="submit" className="primary" disabled={!code.trim()}>
        Look up
      </button>
    </form>
  );
}

function linkFacebook(code: string) {
  const callbackURL = `${window.location.origin}/coupon?code=${encodeURIComponent(code)}`;
  authClient()
    .linkSocial({ provider: 'facebook', callbackURL })
    .then((r) => {
      if (r.error) showError('Error', errorText(r.error) || 'Could not link your Facebook account');
    })
    .catch((e: unknown) => showError('Error', errorText(e)));
}

// Where this user stands with a coupon, from its validity window and the service's status
// (eligible, redeemedUntil): a coupon that asks for a linked Facebook account and is not yet
// eligible inside its window offers the linking.
export type CouponState = 'redeemed' | 'notYet' | 'expired' | 'needsFacebook' | 'eligible' | 'unavailable';

export function couponState(info: Pick<CouponInfo, 'validFrom' | 'validTo' | 'requireFacebook'>, status: CouponStatus, now: number): CouponState {
  if (status.redeemedUntil) return 'redeemed';
  if (now < Date.parse(info.validFrom)) return 'notYet';
  if (now > Date.parse(info.validTo)) return 'expired';
  if (status.eligible) return 'eligible';
  return info.requireFacebook ? 'needsFacebook' : 'unavailable';
}

function Coupon({ code }: { code: string }) {
  const qc = useQueryClient();
  const { info, status } = useCoupon(code);
  const flight = useSingleFlight();
  const redeem = useMutation({ ...trpc.coupon.redeem.mutationOptions(), networkMode: 'always' });
  const onRedeem = (c: string) =>
    void flight.run(async () => {
      try {
        const r = await redeem.mutateAsync({ code: c });
        showSuccess('Coupon redeemed', `Active until ${formatDate(r.redeemedUntil)}.`);
      } catch (e) {
        showError('Error', errorText(e));
      }
      await Promise.all([qc.invalidateQueries({ queryKey: trpc.coupon.status.pathKey() }), qc.invalidateQueries({ queryKey: trpc.billing.getSubscription.pathKey() })]);
    });
  if (info.isPending) return <Loading label="Looking up the coupon…" />;
  if (info.isError) return <Failed what={`Coupon ${code}`} error={info.error} />;
  const c = info.data;
  const plan = planByTier(c.tier)?.name ?? c.tier;
  const s = status.data;
  const state = s ? couponState(c, s, Date.now()) : null;
  return (
    <div className="coupon">
      <p className="coupon-code">{c.code}</p>
      <p>
        <strong>
          {c.days} days of {plan}
        </strong>
      </p>
      <p className="muted">
        Valid {formatDate(c.validFrom)} – {formatDate(c.validTo)}
      </p>
      {status.isPending ? <Loading label="Checking the coupon…" /> : null}
      {status.isError ? <Failed what="Coupon status" error={status.error} retry={() => void status.refetch()} /> : null}
      {state === 'redeemed' ? (
        <p className="notice notice-success" role="status">
          Redeemed: {plan} is yours until {formatDate(s!.redeemedUntil!)}.
        </p>
      ) : state === 'expired' ? (
        <p className="form-error" role="status">
          This coupon expired on {formatDate(c.validTo)}.
        </p>
      ) : state === 'notYet' ? (
        <p className="form-error" role="status">
          This coupon can be redeemed from {formatDate(c.validFrom)}.
        </p>
      ) : state === 'needsFacebook' ? (
        <div className="row-actions">
          <p className="muted">This coupon needs a linked Facebook account.</p>
          <button type="button" className="primary" onClick={() => linkFacebook(c.code)}>
            Link Facebook account
          </button>
        </div>
      ) : state === 'unavailable' ? (
        <p className="form-error" role="status">
          This coupon cannot be redeemed on this account.
        </p>
      ) : state === 'eligible' ? (
        <div className="row-actions">
          <button type="button" className="primary" disabled={flight.pending} onClick={() => onRedeem(c.code)}>
            {flight.pending ? 'Redeeming…' : 'Redeem'}
          </button>
        </div>
      ) : null}
    </div>
  );
}

export function CouponPage() {
  const search = useSearch({ strict: false }) as { code?: string };
  const code = (search.code ?? '').trim().toUpperCase();
  return (
    <div className="account-grid">
      <Section id="coupon" title="Coupon">
        <CodeForm key={code} initial={code} />
        {code ? <Coupon code={code} /> : <p className="muted">Enter a coupon code to see what it gives you.</p>}
      </Section>
    </div>
  );
}
