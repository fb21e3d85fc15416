// Payment outcomes the service pushes ("payment:webhook"), for a form that waits on one: a card
// that needed an extra step stays locked until its intent is reported settled.
export interface PaymentReport {
  paymentIntentId: string | null;
  succeeded: boolean;
  error: string | null;
}

type Listener = (report: PaymentReport) => void;
const listeners = new Set<Listener>();

export function onPaymentReport(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function reportPayment(report: PaymentReport): void {
  for (const l of [...listeners]) l(report);
}
