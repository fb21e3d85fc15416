// Whether the closeable sign-in dialog is open (the gate shows it, a guest's "Sign in" opens it),
// and why the last sign-in that did not come from the dialog itself failed (a sign-in link).
import { create } from 'zustand';

export const useSignInDialog = create<{ open: boolean; error: string | null }>()(() => ({ open: false, error: null }));

export function openSignInDialog(): void {
  useSignInDialog.setState({ open: true });
}

export function closeSignInDialog(): void {
  useSignInDialog.setState({ open: false });
}

export function showSignInError(error: string | null): void {
  useSignInDialog.setState({ error });
}

export const LINK_FAILED = 'This sign-in link did not work. It may have expired or been used already; please sign in here.';
