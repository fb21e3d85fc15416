import { Link } from '@tanstack/react-router';

export function NotFound() {
  return (
    <main className="status-screen">
      <meta name="robots" content="noindex, nofollow" />
      <p className="status-code">404</p>
      <h1>This TODO doesn’t exist yet</h1>
      <p>The page you’re looking for moved, was deleted, or never existed.</p>
      <Link to="/" className="button">
        Back to home
      </Link>
    </main>
  );
}
