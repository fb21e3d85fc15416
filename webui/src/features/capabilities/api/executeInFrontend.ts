import { rpc } from '../../../lib/api/trpc';

// Runs a capability function in another frontend of this user; its refusal is raised here.
export async function executeInFrontend(targetFrontendId: string, functionName: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const answer = await rpc().frontendHost.execute.mutate({ functionName, args, targetFrontendId });
  if (!answer?.success) throw new Error(answer?.error || `${functionName} failed in frontend ${targetFrontendId}`);
  return answer.result;
}
