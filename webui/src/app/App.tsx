// The application root: the page's one query cache around the router.
import { StrictMode, useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { queryClient } from '../lib/api/queryClient';
import { isEmbedded, isNativeShell } from '../lib/desktop/setting';
import { useTheme } from '../lib/theme';
import { appRouter } from './router';
import { loadShellRoute } from './routes/shellChunk';
import { installSessionWatch, wasSignedIn } from '../entities/auth';
import './screens.css';

installSessionWatch();

// Whether the first screen after the session answer is likely the application shell: a user
// who was signed in here, or a plain browser, which goes on as a guest. The desktop and embedded
// shells without one show the sign-in dialog, which needs none of the shell's code.
function shellLikelyNext(): boolean {
  return wasSignedIn() || !(isNativeShell() || isEmbedded());
}

export function App() {
  useTheme();
  // The shell's code comes while the session is asked for, so the first board does not wait for
  // it; the sign-in screen neither loads nor parses it.
  useEffect(() => {
    if (shellLikelyNext()) void loadShellRoute();
  }, []);
  return (
    <QueryClientProvider client={queryClient()}>
      <RouterProvider router={appRouter()} />
    </QueryClientProvider>
  );
}

// Into a root of its own, or one the newcomer's sign-in screen drew in first (start/SignInStart).
export function renderApp(root: Root): void {
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

export function mountApp(element: HTMLElement): void {
  renderApp(createRoot(element));
}
