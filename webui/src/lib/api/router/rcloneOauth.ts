import { input, t } from './procedure';

// A cloud-storage sign-in: "pending" until the service has configured the remote.
export interface RcloneOauthFlow {
  state: string;
  status: 'pending' | 'complete' | 'error' | 'cancelled';
  error?: string | null;
  remoteName?: string | null;
}

// Cloud-storage sign-ins through the service (rclone remotes that use OAuth).
export const rcloneOauthRouter = t.router({
  start: t.procedure
    .input(input<{ id: string; provider: string }>())
    .mutation(() => ({}) as { state: string; authUrl: string; redirectUri?: string; loopback?: boolean }),
  status: t.procedure.input(input<{ state: string }>()).query(() => ({}) as RcloneOauthFlow),
  complete: t.procedure.input(input<{ state: string; code: string }>()).mutation(() => ({}) as RcloneOauthFlow),
  cancel: t.procedure.input(input<{ state: string; error: string }>()).mutation(() => ({}) as RcloneOauthFlow),
});
