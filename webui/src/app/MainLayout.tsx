// The layout of every application screen, providers from the outside in: the error boundary;
// in the desktop and mobile shells the start-up argument handler; the sign-in gate around the
// routes, and inside it the signed-in user's services (their own chunk).
import { lazy, Suspense, type ReactNode } from 'react';
import { Outlet } from '@tanstack/react-router';
import { isDesktop, isMobileShell } from '../lib/desktop/setting';
import { ErrorBoundary } from '../components/ErrorBoundary';
import { SignInGate } from './start/SignInGate';
import { useStartupArgs } from './start/useStartupArgs';
import { AccountSwitchQuestion } from '../features/auth';

// The screens wait for it: they find the realtime services and the session's providers in place.
const SignedInServices = lazy(() => import('./start/SignedInServices'));
// The desktop's update check asks the feed after start-up; its code need not hold up the first screen.
const UpdateCheck = lazy(() => import('./start/UpdateCheck').then((m) => ({ default: m.UpdateCheck })));

export function Skeleton() {
  return (
    <div className="loading-skeleton" aria-busy="true">
      <div className="skeleton-sidebar" />
      <div className="skeleton-main" />
    </div>
  );
}

// Desktop and mobile shells: the sign-in links among the process arguments come first.
function StartupArgsHandler({ children }: { children: ReactNode }) {
  return useStartupArgs() ? <>{children}</> : <Skeleton />;
}

export function MainLayout() {
  const gate = (
    <SignInGate loading={<Skeleton />}>
      <Suspense fallback={<Skeleton />}>
        <SignedInServices>
          <Outlet />
        </SignedInServices>
      </Suspense>
    </SignInGate>
  );
  return (
    <ErrorBoundary>
      {isDesktop() || isMobileShell() ? <StartupArgsHandler>{gate}</StartupArgsHandler> : gate}
      {/* Outside the gate: a start-up link asks before the screens are there. */}
      {isDesktop() || isMobileShell() ? <AccountSwitchQuestion /> : null}
      {isDesktop() ? (
        <Suspense fallback={null}>
          <UpdateCheck />
        </Suspense>
      ) : null}
    </ErrorBoundary>
  );
}
