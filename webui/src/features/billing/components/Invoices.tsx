// Invoices, ten at a time; each further page starts after the last invoice shown. A hosted
// invoice opens outside the application.
import { useState } from 'react';
import { openLink } from '../../../entities/workspace';
import { useInvoices } from '../api/invoices';
import { formatPrice } from '../utils/money';
import { Failed, Loading, Section, formatDate } from './parts';

function InvoicePage({ after, last, onMore }: { after?: string; last: boolean; onMore: (id: string) => void }) {
  const page = useInvoices(after);
  if (page.isPending) return <Loading label="Loading invoices…" />;
  if (page.isError) return <Failed what="Invoices did not load" error={page.error} retry={() => void page.refetch()} />;
  const { invoices, hasMore } = page.data;
  if (!after && invoices.length === 0) return <p className="muted">No invoices yet.</p>;
  const lastId = invoices.at(-1)?.id;
  return (
    <>
      {invoices.map((i) => (
        <li key={i.id} className="account-row">
          <span className="account-row-main">
            <strong>{i.number}</strong>
            <span className="muted">{formatDate(i.created)}</span>
            <span className="badge">{i.status}</span>
          </span>
          <span className="row-actions">
            <span className="amount">{formatPrice(i.amountPaid)}</span>
            {i.hostedInvoiceUrl ? (
              <a
                className="button"
                href={i.hostedInvoiceUrl}
                onClick={(e) => {
                  e.preventDefault();
                  openLink(i.hostedInvoiceUrl!);
                }}
                aria-label={`View invoice ${i.number}`}
              >
                View
              </a>
            ) : null}
          </span>
        </li>
      ))}
      {last && hasMore && lastId ? (
        <li className="account-row-more">
          <button type="button" onClick={() => onMore(lastId)}>
            Show more invoices
          </button>
        </li>
      ) : null}
    </>
  );
}

export function Invoices() {
  const [starts, setStarts] = useState<(string | undefined)[]>([undefined]);
  return (
    <Section id="invoices" title="Invoices">
      <ul className="account-list">
        {starts.map((after, i) => (
          <InvoicePage key={after ?? 'first'} after={after} last={i === starts.length - 1} onMore={(id) => setStarts((s) => [...s, id])} />
        ))}
      </ul>
    </Section>
  );
}
