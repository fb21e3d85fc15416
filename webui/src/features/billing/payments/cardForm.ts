// The card form's code comes in a chunk of its own, fetched beside the provider's script. A fetch
// that fails (the network dropped while the form opened) is forgotten, as the script's is, so that
// Retry fetches it again: a lazy component would keep the failure and throw it at the screen.
import { loadOnce } from '../../../lib/loadOnce';
import type { CardPayment } from './CardPayment';

export type CardForm = typeof CardPayment;

export const loadCardForm: () => Promise<CardForm> = loadOnce(() => import('./CardPayment').then((m) => m.CardPayment));
