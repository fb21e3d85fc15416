// The signed-in application's frame. The board, todo and account screens fill its main area.
import type { ReactNode } from 'react';
import { authClient, openSignInDialog, useAuthStore } from '../features/auth';
import { BridgeToggle } from '../features/bridge';

// A guest's account carries a made-up address of the backend's; it is nobody's to show.
export function SignedInAs() {
  const session = authClient().useSession();
  const appUser = useAuthStore((s) => s.appUser);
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

export function AppShell({ children }: { children?: ReactNode }) {
  const session = authClient().useSession();
  const user = session.data?.user as { isAnonymous?: boolean | null } | undefined;
  return (
    <div className="app-shell" data-signed-in={user && !user.isAnonymous ? 'user' : 'guest'}>
      <aside className="sidebar">
        <div className="sidebar-main" />
        <footer className="sidebar-footer">
          <BridgeToggle />
        </footer>
      </aside>
      <main className="app-main">{children ?? <SignedInAs />}</main>
    </div>
  );
}
