// Offline listening in the desktop application: the native recogniser (the web view has no
// speech recognition of its own). Heard words and the end arrive as events tagged with the
// session they belong to, so that words of a session stopped a moment ago never reach a newer
// one.
import { invoke, listen, type UnlistenFn } from './ipc';
import { isDesktop } from './setting';

export interface OfflineSpeechHandlers {
  heard(text: string, final: boolean): void;
  ended(error: string | null): void;
}

export interface OfflineSpeech {
  stop(): Promise<void>;
}

// Whether the native recogniser can listen in `lang` (it knows only English).
export function offlineSpeechAvailable(lang: string): boolean {
  return isDesktop() && (lang === 'en' || lang.startsWith('en-'));
}

// Starts listening; rejects with the native side's reason when it cannot.
export async function startOfflineSpeech(lang: string, on: OfflineSpeechHandlers): Promise<OfflineSpeech> {
  let session: number | null = null;
  // Events that come before the reply names the session wait for it.
  const early: (() => void)[] = [];
  const mine = (s: number, deliver: () => void) => {
    if (session === null) early.push(() => s === session && deliver());
    else if (s === session) deliver();
  };
  const unlisten: UnlistenFn[] = [
    await listen('speech-heard', ({ payload: p }) => mine(p.session, () => on.heard(p.text, p.final))),
    await listen('speech-ended', ({ payload: p }) => mine(p.session, () => on.ended(p.error))),
  ];
  const release = () => unlisten.splice(0).forEach((u) => u());
  try {
    session = await invoke('plugin:speech|start', { lang });
  } catch (e) {
    release();
    throw e;
  }
  early.splice(0).forEach((f) => f());
  return {
    async stop() {
      release();
      await invoke('plugin:speech|stop');
    },
  };
}
