// "/browser": the todo browser full-screen, outside the application's providers. Its tabs are
// native panes of the desktop application; a plain browser can only frame other sites through a
// web proxy of the service's, which this build has none of, so it says so instead.
import { Link } from '@tanstack/react-router';
import { BrowserScreen } from '../../features/browser';
import { isDesktop } from '../../lib/desktop/setting';

export function BrowserRoute() {
  if (isDesktop()) return <BrowserScreen />;
  return (
    <main className="status-screen">
      <h1>The browser needs the desktop application</h1>
      <p>Its tabs are windows of the desktop application. This web build has no proxy to show other sites through.</p>
      <div className="status-actions">
        <Link to="/downloads/$client" params={{ client: 'app' }} className="button primary">
          Get the desktop application
        </Link>
        <Link to="/" className="button">
          Back to home
        </Link>
      </div>
    </main>
  );
}
