// The signed-in application's frame. The board, todo and account screens fill its main area.
import { useAuthStore } from '../features/auth';
import { authClient } from '../features/auth';
import { BridgeToggle } from '../features/bridge';

export function AppShell() {
  const session = authClient().useSession();
  const appUser = useAuthStore((s) => s.appUser);
  const user = session.data?.user as { email?: string | null; isAnonymous?: boolean | null } | undefined;
  const who = appUser?.email || user?.email || (user?.isAnonymous ? 'Guest' : '');
  return (
    <div className="app-shell" data-signed-in={user && !user.isAnonymous ? 'user' : 'guest'}>
      <aside className="sidebar">
        <div className="sidebar-main" />
        <footer className="sidebar-footer">
          <BridgeToggle />
        </footer>
      </aside>
      <main className="app-main">
        <p className="signed-in-as">{who ? `Signed in as ${who}` : ''}</p>
      </main>
    </div>
  );
}
