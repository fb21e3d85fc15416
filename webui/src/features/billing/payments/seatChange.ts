// After the backend accepted a seat change: pay what it asks for, through the provider or the
// provider's hosted invoice, and say what happens next.
import type { SeatChangeAnswer } from '../../../lib/api/router';
import type { PaymentProvider } from './provider';

export interface SeatChangeNotice {
  tone: 'success' | 'info' | 'error';
  text: string;
}

export const SEAT_TEXTS = {
  newMethodOnInvoice: 'Update the payment method on the invoice to complete this change.',
  newMethod: 'Your payment needs a new payment method. Update it in Billing, then refresh the seat status.',
  confirmFailed: 'Payment confirmation failed.',
  submitted: 'Payment submitted. Refresh the seat counts to check when the change is applied.',
  hosted: 'Complete the invoice payment to apply your seat change. Then refresh seat counts.',
  notApplied: 'The change has not been applied. Review it again.',
  awaiting: 'A seat change is awaiting payment confirmation. Your existing seats stay available until it completes.',
} as const;

export async function settleSeatChange(
  answer: SeatChangeAnswer,
  provider: () => Promise<PaymentProvider>,
  open: (url: string) => void,
): Promise<SeatChangeNotice> {
  if (answer.clientSecret) {
    try {
      const stripe = await provider();
      const { paymentIntent } = await stripe.retrievePaymentIntent(answer.clientSecret);
      const status = paymentIntent?.status;
      if (status === 'requires_payment_method') {
        if (!answer.hostedInvoiceUrl) return { tone: 'error', text: SEAT_TEXTS.newMethod };
        open(answer.hostedInvoiceUrl);
        return { tone: 'info', text: SEAT_TEXTS.newMethodOnInvoice };
      }
      if (status !== 'succeeded' && status !== 'processing') {
        const confirmed = await stripe.confirmCardPayment(answer.clientSecret);
        if (confirmed.error) return { tone: 'error', text: SEAT_TEXTS.confirmFailed };
      }
    } catch {
      return { tone: 'error', text: SEAT_TEXTS.confirmFailed };
    }
    return { tone: 'success', text: SEAT_TEXTS.submitted };
  }
  if (answer.hostedInvoiceUrl) {
    open(answer.hostedInvoiceUrl);
    return { tone: 'info', text: SEAT_TEXTS.hosted };
  }
  if (answer.success) return { tone: 'success', text: answer.message || 'Seats updated.' };
  return { tone: 'error', text: SEAT_TEXTS.notApplied };
}
