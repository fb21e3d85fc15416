// The microphones the page can use, and whether it may use them. Browsers hide the devices'
// names until the user allows the microphone once, so a list without names means "not asked
// yet"; a refused request, or a permission already refused, is "denied"; no input device at all
// (or a page without media devices) is "none".

export type MicAccess = 'checking' | 'prompt' | 'granted' | 'denied' | 'none';

export interface Microphone {
  deviceId: string;
  label: string;
}

export interface MicState {
  access: MicAccess;
  devices: Microphone[];
}

export const MIC_TEXTS = {
  none: 'No microphone found',
  noneDetail: 'Connect a microphone, or type to Corvane.',
  denied: 'Microphone access was denied',
  deniedDetail: 'Allow the microphone for this app in the browser’s site settings (or the system’s privacy settings), then try again.',
  prompt: 'Corvane needs the microphone to listen.',
  offline: 'The offline recognition listens through the system’s default microphone.',
} as const;

type Media = Pick<MediaDevices, 'enumerateDevices' | 'getUserMedia'>;

const media = (): Media | null => (globalThis.navigator?.mediaDevices as Media | undefined) ?? null;

async function permission(): Promise<PermissionState | null> {
  try {
    const status = await globalThis.navigator?.permissions?.query({ name: 'microphone' as PermissionName });
    return status?.state ?? null;
  } catch {
    // Some engines do not know the "microphone" permission name; asking then tells.
    return null;
  }
}

// The current state, without asking the user anything.
export async function readMicrophones(): Promise<MicState> {
  const m = media();
  if (!m) return { access: 'none', devices: [] };
  const all = await m.enumerateDevices().catch(() => [] as MediaDeviceInfo[]);
  const inputs = all.filter((d) => d.kind === 'audioinput');
  if (!inputs.length) return { access: 'none', devices: [] };
  const state = await permission();
  if (state === 'denied') return { access: 'denied', devices: [] };
  const named = inputs.some((d) => d.label);
  const devices = named ? inputs.filter((d) => d.deviceId && d.deviceId !== 'default').map((d, i) => ({ deviceId: d.deviceId, label: d.label || `Microphone ${i + 1}` })) : [];
  return { access: named || state === 'granted' ? 'granted' : 'prompt', devices };
}

// What a refused getUserMedia means for the user.
export function accessFromError(e: unknown): MicAccess {
  const name = (e as { name?: string } | null)?.name ?? '';
  if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'NotReadableError') return 'none';
  return 'denied';
}

// Asks for the microphone (the browser's prompt), lets it go at once, and reads the list again.
export async function requestMicrophone(deviceId = ''): Promise<MicState> {
  const m = media();
  if (!m) return { access: 'none', devices: [] };
  try {
    const stream = await m.getUserMedia({ audio: deviceId ? { deviceId: { exact: deviceId } } : true });
    for (const t of stream.getTracks()) t.stop();
  } catch (e) {
    return { access: accessFromError(e), devices: [] };
  }
  const next = await readMicrophones();
  return next.access === 'prompt' ? { ...next, access: 'granted' } : next;
}
