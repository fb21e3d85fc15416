// A claim link: once its preview answers and a session exists, the claim is remembered, its
// dialog opened and the page replaced by the shared project's board.
import { useEffect } from 'react';
import { Link } from '@tanstack/react-router';
import { authClient } from '../../../entities/auth';
import { appNavigate } from '../../../entities/workspace';
import { isViewId } from '../../../lib/ids';
import { useClaimPreview } from '../api/claimPreview';
import { useClaimStore } from '../../../entities/projects';

export function ClaimScreen({ token }: { token: string }) {
  const session = authClient().useSession();
  const hasSession = !!session.data?.user;
  const preview = useClaimPreview(token, hasSession);
  const startClaim = useClaimStore((s) => s.startClaim);
  const seed = preview.data?.seedProjectId;
  // A seed that is no project id would send the user to a page that does not exist.
  const invalid = preview.isError || (preview.isSuccess && !(typeof seed === 'string' && isViewId(seed)));

  useEffect(() => {
    if (!hasSession || !preview.data || invalid) return;
    const { seedProjectId, name, gift, activationPackage } = preview.data;
    startClaim({ token, seedProjectId, name: name || 'this project', gift: gift ?? null, activationPackage: activationPackage ?? null });
    appNavigate(`/${seedProjectId}`, { replace: true });
  }, [hasSession, preview.data, invalid, token, startClaim]);

  if (invalid) {
    return (
      <main className="status-screen" role="alert">
        <h1>This claim link is invalid, expired, or already used.</h1>
        <Link to="/todos" className="button">
          Go to your TODOs
        </Link>
      </main>
    );
  }
  return (
    <main className="status-screen" aria-busy="true">
      <p className="loading-text">Loading project…</p>
    </main>
  );
}
