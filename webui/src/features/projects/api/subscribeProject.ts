import { rpc } from '../../../lib/api/trpc';
import { withServerRetry } from '../serverRetry';

// Binds this page's realtime socket to the project's messages.
export const subscribeProject = (projectId: string) => withServerRetry(() => rpc().project.subscribe.mutate({ projectId }));
