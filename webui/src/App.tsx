import { useEffect, useState, type ReactNode } from 'react';
import { QueryClientProvider } from '@tanstack/react-query';
import { queryClient } from './api/queryClient';
import { trpc, trpcHookClient } from './api/trpc';
import { isDesktop, isMobileShell } from './desktop/setting';
import { ErrorBoundary } from './ui/ErrorBoundary';
import { ToastArea } from './ui/toasts';
import { AppShell } from './ui/AppShell';
import { SignInGate } from './start/SignInGate';
import { DesktopProvider } from './start/DesktopProvider';
import { listenForDeepLinks, processStartupArgs } from './start/startupArgs';
import { useTheme } from './ui/theme';

function Skeleton() {
  return (
    <div className="loading-skeleton" aria-busy="true">
      <div className="skeleton-sidebar" />
      <div className="skeleton-main" />
    </div>
  );
}

// Desktop and mobile shells: the sign-in links among the process arguments come first.
function StartupArgsHandler({ children }: { children: ReactNode }) {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let gone = false;
    if (isDesktop()) {
      void listenForDeepLinks().then((fn) => {
        if (gone) fn();
        else unlisten = fn;
      });
    }
    void processStartupArgs().then(() => !gone && setReady(true));
    return () => {
      gone = true;
      unlisten?.();
    };
  }, []);
  return ready ? <>{children}</> : <Skeleton />;
}

export function App() {
  const theme = useTheme();
  const gate = (
    <SignInGate loading={<Skeleton />}>
      <AppShell />
      {isDesktop() ? <DesktopProvider /> : null}
    </SignInGate>
  );
  return (
    <QueryClientProvider client={queryClient()}>
      <trpc.Provider client={trpcHookClient()} queryClient={queryClient()}>
        <ErrorBoundary>{isDesktop() || isMobileShell() ? <StartupArgsHandler>{gate}</StartupArgsHandler> : gate}</ErrorBoundary>
        <ToastArea theme={theme} />
      </trpc.Provider>
    </QueryClientProvider>
  );
}
