// The application root: the page's one query cache around the router.
import { useEffect } from 'react';
import { QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from '@tanstack/react-router';
import { queryClient } from '../lib/api/queryClient';
import { useTheme } from '../lib/theme';
import { appRouter } from './router';
import { installSessionWatch } from '../entities/auth';

installSessionWatch();

// Show blocks draw themselves in the chat once their code is in; the chat redraws its blocks when
// a renderer arrives, and the start chunk stays small.
void import('../features/showblocks').then((m) => m.registerShowBlocks());

export function App() {
  useTheme();
  // The application shell's code comes in the background while the start screen shows, so the
  // first board does not wait for it.
  useEffect(() => {
    void import('./routes/ShellRoute');
  }, []);
  return (
    <QueryClientProvider client={queryClient()}>
      <RouterProvider router={appRouter()} />
    </QueryClientProvider>
  );
}
