// Whether the closeable sign-in dialog is open: the gate shows it, a guest's "Sign in" opens it.
import { create } from 'zustand';

export const useSignInDialog = create<{ open: boolean }>()(() => ({ open: false }));

export function openSignInDialog(): void {
  useSignInDialog.setState({ open: true });
}

export function closeSignInDialog(): void {
  useSignInDialog.setState({ open: false });
}
