// What a visitor without an account sees at "/". Marked data-landing: the start document hides it
// before any script runs when the last visit showed the application.
import { Link } from '@tanstack/react-router';
import { SignedInAs } from '../AppShell';

export function Landing() {
  return (
    <div className="landing" data-landing="">
      <header className="landing-header">
        <span className="landing-brand">Quellmoth</span>
        <SignedInAs />
      </header>
      <main className="landing-main">
        <h1>Agents that work through your todos</h1>
        <p>Write down what needs doing. An agent takes each todo, works on it where you can watch, and asks you when it needs you.</p>
        <Link to="/board" className="button primary">
          Open your board
        </Link>
      </main>
    </div>
  );
}
