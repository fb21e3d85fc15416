// Which recogniser listens when no paid provider was chosen: the desktop application's offline
// recogniser (its web view has none), else the browser's own; with neither, the session falls
// back to a paid provider. This is the one place that choice is made.
import { errorText } from '../../../lib/errors';
import { offlineSpeechAvailable, startOfflineSpeech, type OfflineSpeech } from '../../../lib/desktop/speech';

export interface Recognizer {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  start(): void;
  stop(): void;
  onresult: ((e: { resultIndex: number; results: ArrayLike<{ isFinal: boolean; 0: { transcript: string } }> }) => void) | null;
  // fatal: the recogniser has stopped for good (the browser's errors pass and it goes on).
  onerror: ((e: { error: string; fatal?: boolean }) => void) | null;
  onend: (() => void) | null;
  // It hears through a microphone of its own, not the page's: the page's failing costs only
  // the voice activity.
  readonly ownMicrophone?: boolean;
}

export function browserRecognition(): (new () => Recognizer) | null {
  const w = globalThis as { SpeechRecognition?: new () => Recognizer; webkitSpeechRecognition?: new () => Recognizer };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null;
}

// The native recogniser in the browser recogniser's shape. It listens continuously by itself
// and never ends on its own unless it failed, which it reports as an error.
class OfflineRecognizer implements Recognizer {
  lang = 'en';
  continuous = true;
  interimResults = true;
  readonly ownMicrophone = true;
  onresult: Recognizer['onresult'] = null;
  onerror: Recognizer['onerror'] = null;
  onend: Recognizer['onend'] = null;
  private running: Promise<OfflineSpeech | null> | null = null;

  start(): void {
    if (this.running) return;
    this.running = startOfflineSpeech(this.lang, {
      heard: (text, final) => this.onresult?.({ resultIndex: 0, results: [{ isFinal: final, 0: { transcript: text } }] }),
      ended: (error) => {
        if (error) this.onerror?.({ error, fatal: true });
      },
    }).catch((e: unknown) => {
      this.onerror?.({ error: errorText(e), fatal: true });
      return null;
    });
  }

  stop(): void {
    const running = this.running;
    this.running = null;
    void running?.then((s) => s?.stop()).catch(() => undefined);
  }
}

export type LocalRecognitionKind = 'offline' | 'browser';

export function localRecognitionKind(lang: string): LocalRecognitionKind | null {
  if (offlineSpeechAvailable(lang)) return 'offline';
  return browserRecognition() ? 'browser' : null;
}

// The recogniser that works here for `lang` without a paid provider, or null.
export function localRecognition(lang: string): (new () => Recognizer) | null {
  const kind = localRecognitionKind(lang);
  return kind === 'offline' ? OfflineRecognizer : kind === 'browser' ? browserRecognition() : null;
}
