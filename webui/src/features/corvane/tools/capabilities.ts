// The agent UI capabilities the tools act through (windows, their grid, board cards, the view's
// description): the same dispatcher that answers the agents' requests. The assistant is the
// app's own and also reaches the controls no agent may (the window grid): `appControl`.
import { controlGet, controlSet, dispatchCapability } from '../../capabilities';

export const callCapability = (functionName: string, args: Record<string, unknown>): Promise<unknown> => dispatchCapability(functionName, args);

export const appControl = {
  get: (control: string): unknown => controlGet(control, null),
  set: (control: string, value: unknown): Promise<void> => controlSet(control, null, value),
};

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
