// A newcomer's desktop window, where the start document already shows the sign-in screen: the
// live sign-in dialog and the window's frame take it over without the router, the query cache or
// any screen's code, which the dialog needs none of. The application comes into the same root
// as soon as the window shows anything else: a user signed in (by the dialog or a link), a
// session read that was never answered, a question about another account.
import { StrictMode, useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { useTheme } from '../../lib/theme';
import { takeOverPresign } from '../../lib/presign';
import { authClient, useAccountSwitch } from '../../entities/auth';
import { SignInDialog } from '../../features/auth';
import { ErrorBoundary } from '../../components/ErrorBoundary';
import { WindowChrome } from '../WindowChrome';
import { sessionUnanswered } from './sessionAnswer';
import { useStartupArgs } from './useStartupArgs';

function SignInStart({ onElsewhere }: { onElsewhere: () => void }) {
  useTheme();
  const argsReady = useStartupArgs();
  const session = authClient().useSession();
  const asking = useAccountSwitch((s) => s.asking !== null);
  const decided = argsReady && !session.isPending;
  const elsewhere = asking || (decided && (Boolean(session.data?.user) || sessionUnanswered(session)));
  useEffect(() => {
    if (elsewhere) onElsewhere();
  }, [elsewhere, onElsewhere]);
  // Until the session and the arguments have answered, the start document's screen stays.
  return (
    <>
      <WindowChrome />
      {decided && !elsewhere ? <SignInDialog closeable={false} /> : null}
    </>
  );
}

export function mountSignInStart(element: HTMLElement): Root {
  const root = createRoot(element);
  let application: Promise<void> | null = null;
  const showApplication = () => {
    application ??= import('../App').then(
      ({ renderApp }) => renderApp(root),
      (e: unknown) => {
        // No application: the start document's screen must not stay, dead.
        takeOverPresign();
        throw e;
      },
    );
  };
  root.render(
    <StrictMode>
      <ErrorBoundary>
        <SignInStart onElsewhere={showApplication} />
      </ErrorBoundary>
    </StrictMode>,
  );
  return root;
}
