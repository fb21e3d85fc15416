// The agent UI capabilities the tools act through (windows, their grid, board cards, the view's
// description): one dispatcher, set by whoever hosts them in the page.
export type CapabilityDispatch = (functionName: string, args: Record<string, unknown>) => Promise<unknown>;

let dispatch: CapabilityDispatch | null = null;

export function setCapabilityDispatch(next: CapabilityDispatch | null): void {
  dispatch = next;
}

export function callCapability(functionName: string, args: Record<string, unknown>): Promise<unknown> {
  if (!dispatch) return Promise.reject(new Error('Windows and board cards are not available in this view.'));
  return dispatch(functionName, args);
}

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
