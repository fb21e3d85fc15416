// The assistant's voice settings, kept in local storage "voice-agent-settings". Version 1 dropped
// the older server-voice provider choice: its voice id named a voice of that provider, so it
// goes too.
import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';

export const VOICE_SETTINGS_KEY = 'voice-agent-settings';
export const VOICE_SETTINGS_VERSION = 1;

export type SttProvider = 'webspeech' | 'soniox' | 'deepgram';
export type NotifyScope = 'mine' | 'all' | 'custom' | 'none';

export interface VoiceSettings {
  voiceMode: 'pro' | 'local';
  sttLang: string;
  sttProvider: SttProvider;
  sttModel: string;
  voiceId: string;
  speed: number;
  micDeviceId: string;
  contextTurns: number;
  contextMinChars: number;
  sttEotThreshold: number;
  bargeInMinChars: number;
  listenInBackground: boolean;
  notifyScope: NotifyScope;
  notifyCustom: Record<string, { groups: string[]; people: string[] }>;
}

export const VOICE_DEFAULTS: VoiceSettings = {
  voiceMode: 'pro',
  sttLang: 'en',
  sttProvider: 'webspeech',
  sttModel: '',
  voiceId: '',
  speed: 1.2,
  micDeviceId: '',
  contextTurns: 3,
  contextMinChars: 2000,
  sttEotThreshold: 0.7,
  bargeInMinChars: 6,
  listenInBackground: true,
  notifyScope: 'mine',
  notifyCustom: {},
};

interface VoiceSettingsState extends VoiceSettings {
  setVoiceSettings(patch: Partial<VoiceSettings>): void;
}

export function migrateVoiceSettings(stored: unknown): Partial<VoiceSettings> {
  const s = { ...((stored ?? {}) as Record<string, unknown>) };
  if (s.ttsProvider === 'elevenlabs') delete s.voiceId;
  delete s.ttsProvider;
  return s as Partial<VoiceSettings>;
}

export const useVoiceSettings = create<VoiceSettingsState>()(
  persist(
    (set) => ({
      ...VOICE_DEFAULTS,
      setVoiceSettings: (patch) => set(patch),
    }),
    {
      name: VOICE_SETTINGS_KEY,
      version: VOICE_SETTINGS_VERSION,
      storage: createJSONStorage(() => localStorage),
      migrate: (stored) => migrateVoiceSettings(stored) as VoiceSettingsState,
      partialize: ({ setVoiceSettings: _, ...rest }) => rest,
    },
  ),
);

// The default local voice of a language.
export function defaultLocalVoice(lang: string): string {
  return lang === 'en' ? 'en_US-joe-medium' : `${lang}-default`;
}

// The recognition actually used: a paid provider the user chose; else, in either mode, the
// desktop application's offline recogniser; the browser's own in the local-voice mode (with the
// server voice a browser's recognition, which is an online service of its vendor anyway, gives
// way to the paid provider); the paid provider chosen for the language where none of them is.
export function effectiveSttProvider(s: Pick<VoiceSettings, 'voiceMode' | 'sttProvider' | 'sttLang'>, here: 'offline' | 'browser' | null): SttProvider {
  if (s.sttProvider !== 'webspeech') return s.sttProvider;
  if (here === 'offline' || (here === 'browser' && s.voiceMode !== 'pro')) return 'webspeech';
  return paidProviderFor(s.sttLang);
}

export function paidProviderFor(lang: string): SttProvider {
  return lang === 'en' ? 'deepgram' : 'soniox';
}

export function sttModelFor(provider: SttProvider, lang: string, chosen: string): string {
  if (chosen) return chosen;
  if (provider === 'soniox') return 'stt-rt-v5';
  if (provider === 'deepgram') return lang === 'en' ? 'flux-general-en' : 'flux-general-multi';
  return '';
}
