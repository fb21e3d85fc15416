// The shell layout's code: the signed-in application, by far the largest part of the UI. Its
// route renders it through React.lazy rather than the router's lazy component, because the
// router holds every matched route up until the code of each is in, and the sign-in gate
// above the shell would then wait for code the sign-in screen never draws.
import { lazy } from 'react';

let loading: Promise<typeof import('./ShellRoute')> | null = null;

export function loadShellRoute(): Promise<typeof import('./ShellRoute')> {
  loading ??= import('./ShellRoute');
  return loading;
}

export const LazyShellRoute = lazy(() => loadShellRoute().then((m) => ({ default: m.ShellRoute })));
