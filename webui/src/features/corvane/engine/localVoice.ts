// The local voice: the speech synthesiser the web view has offline (WebKitGTK's is Flite, with
// its US English voices; Chromium's is the system's speech service when there is one). The
// default voice id names a voice no engine here ships, so the closest offline voice of the
// language stands in for it.

export interface LocalVoiceOption {
  id: string;
  label: string;
  lang: string;
}

type Synth = Pick<SpeechSynthesis, 'getVoices' | 'speak' | 'cancel'> & Partial<Pick<SpeechSynthesis, 'addEventListener' | 'removeEventListener'>>;

export const synthesis = (): Synth | null => (globalThis as { speechSynthesis?: Synth }).speechSynthesis ?? null;

const sameLanguage = (voiceLang: string, lang: string) => voiceLang.toLowerCase().replace('_', '-').split('-')[0] === lang.toLowerCase().split('-')[0];

// US male voices first, as the default voice is one; then any voice of the region, then of the
// language.
const PREFERRED = [/rms|kal|awb|joe|male/i];

export function voicesFor(all: readonly SpeechSynthesisVoice[], lang: string): SpeechSynthesisVoice[] {
  return all.filter((v) => sameLanguage(v.lang, lang));
}

// The voice to speak with: the chosen one when the engine has it, else the closest offline one.
export function closestVoice(all: readonly SpeechSynthesisVoice[], voiceId: string, lang: string): SpeechSynthesisVoice | null {
  const chosen = all.find((v) => v.voiceURI === voiceId || v.name === voiceId);
  if (chosen) return chosen;
  const mine = voicesFor(all, lang);
  const offline = mine.filter((v) => v.localService);
  const pool = offline.length ? offline : mine;
  const region = lang === 'en' ? pool.filter((v) => /en[-_]us/i.test(v.lang)) : [];
  for (const set of [region, pool]) {
    for (const re of PREFERRED) {
      const hit = set.find((v) => re.test(v.name));
      if (hit) return hit;
    }
    if (set[0]) return set[0];
  }
  return null;
}

export const voiceOption = (v: SpeechSynthesisVoice): LocalVoiceOption => ({ id: v.voiceURI || v.name, label: v.name, lang: v.lang });

// The voices once the engine has listed them (many list theirs a moment after the page loads).
export function onVoicesChanged(listener: () => void): () => void {
  const s = synthesis();
  if (!s?.addEventListener) return () => undefined;
  s.addEventListener('voiceschanged', listener);
  return () => s.removeEventListener?.('voiceschanged', listener);
}
