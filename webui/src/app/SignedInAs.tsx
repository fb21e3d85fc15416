// Who the application shows the signed-in user as.
import { authClient, openSignInDialog, useAppUser } from '../entities/auth';

// A guest's account carries a made-up address of the backend's; it is nobody's to show.
export function SignedInAs() {
  const session = authClient().useSession();
  const appUser = useAppUser();
  const user = session.data?.user as { email?: string | null; isAnonymous?: boolean | null } | undefined;
  if (user?.isAnonymous) {
    return (
      <div className="signed-in-as">
        <span>Signed in as a guest</span>
        <button type="button" className="primary" onClick={openSignInDialog}>
          Sign in
        </button>
      </div>
    );
  }
  const who = appUser?.email || user?.email;
  return <p className="signed-in-as">{who ? `Signed in as ${who}` : ''}</p>;
}
