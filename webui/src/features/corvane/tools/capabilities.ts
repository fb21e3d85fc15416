// The agent UI capabilities the tools act through (windows, their grid, board cards, the view's
// description): the same dispatcher that answers the agents' requests.
import { dispatchCapability } from '../../capabilities';

export const callCapability = (functionName: string, args: Record<string, unknown>): Promise<unknown> => dispatchCapability(functionName, args);

export const uiCall = (method: string, params: Record<string, unknown> = {}) => callCapability('ui_call', { method, params });

export interface DescribedSurface {
  kind: 'overlay' | 'window' | 'panel' | 'card';
  id: string;
  ref: string;
  title?: string;
  focused?: boolean;
  group?: string | null;
}

export async function describeUi(): Promise<{ surfaces: DescribedSurface[]; [key: string]: unknown } | null> {
  try {
    return (await uiCall('ui.describe')) as { surfaces: DescribedSurface[] };
  } catch {
    return null;
  }
}
