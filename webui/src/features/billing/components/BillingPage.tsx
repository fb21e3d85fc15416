// The billing page: the credit balance and its top-up, saved cards, invoices, transactions and
// the billing details with their VAT check.
import { useState } from 'react';
import { useBalance } from '../api/balance';
import { usePaymentMethods } from '../api/paymentMethods';
import { useDeletePaymentMethod, useSetDefaultPaymentMethod } from '../api/optimistic';
import { useTransactions } from '../api/transactions';
import { formatDollars } from '../utils/money';
import { BillingDetails } from './BillingDetails';
import { Invoices } from './Invoices';
import { QueryView, Section, formatDate } from './parts';
import { TopUp } from './TopUp';

function Balance() {
  const balance = useBalance();
  const [adding, setAdding] = useState(false);
  return (
    <Section
      id="balance"
      title="Credit balance"
      actions={
        adding ? null : (
          <button type="button" className="primary" onClick={() => setAdding(true)}>
            Add funds
          </button>
        )
      }
    >
      <QueryView query={balance} what="Balance">
        {(b) => (
          <p className="balance" aria-label="Current balance">
            {formatDollars(b.balance)}
          </p>
        )}
      </QueryView>
      <p className="muted">Credits pay for AI usage beyond your plan when extra usage is on.</p>
      {adding ? <TopUp onClose={() => setAdding(false)} /> : null}
    </Section>
  );
}

function PaymentMethods() {
  const methods = usePaymentMethods();
  const makeDefault = useSetDefaultPaymentMethod();
  const remove = useDeletePaymentMethod();
  return (
    <Section id="payment-methods" title="Payment methods">
      <QueryView query={methods} what="Payment methods">
        {(list) =>
          list.length === 0 ? (
            <p className="muted">No saved cards. A card you pay with can be saved for later.</p>
          ) : (
            <ul className="account-list">
              {list.map((m) => {
                const label = `${m.brand.toUpperCase()} •••• ${m.last4}`;
                return (
                  <li key={m.id} className="account-row">
                    <span className="account-row-main">
                      <strong>{label}</strong>
                      <span className="muted">
                        Expires {String(m.expMonth).padStart(2, '0')}/{m.expYear}
                      </span>
                      {m.isDefault ? <span className="badge">Default</span> : null}
                    </span>
                    <span className="row-actions">
                      {m.isDefault ? null : (
                        <button type="button" onClick={() => makeDefault.mutate({ paymentMethodId: m.id })} aria-label={`Make ${label} the default`}>
                          Make default
                        </button>
                      )}
                      <button type="button" onClick={() => remove.mutate({ paymentMethodId: m.id })} aria-label={`Delete ${label}`}>
                        Delete
                      </button>
                    </span>
                  </li>
                );
              })}
            </ul>
          )
        }
      </QueryView>
    </Section>
  );
}

function Transactions() {
  const transactions = useTransactions();
  return (
    <Section id="transactions" title="Transactions">
      <QueryView query={transactions} what="Transactions">
        {(list) =>
          list.length === 0 ? (
            <p className="muted">No transactions yet.</p>
          ) : (
            <ul className="account-list">
              {list.map((t) => (
                <li key={t.id} className="account-row">
                  <span className="account-row-main">
                    <strong>{t.description}</strong>
                    <span className="muted">{formatDate(t.createdAt)}</span>
                  </span>
                  <span className={t.amount < 0 ? 'amount' : 'amount amount-credit'}>{(t.amount < 0 ? '−' : '+') + formatDollars(Math.abs(t.amount))}</span>
                </li>
              ))}
            </ul>
          )
        }
      </QueryView>
    </Section>
  );
}

export function BillingPage() {
  return (
    <div className="account-grid">
      <Balance />
      <PaymentMethods />
      <Invoices />
      <Transactions />
      <BillingDetails />
    </div>
  );
}
