import { describe, expect, it } from 'vitest';
import { effectiveSttProvider, migrateVoiceSettings, sttModelFor } from './settings';

describe('voice settings', () => {
  it('an older server-voice provider choice clears the stored voice id and is dropped', () => {
    expect(migrateVoiceSettings({ ttsProvider: 'elevenlabs', voiceId: 'el-123', speed: 1 })).toEqual({ speed: 1 });
    expect(migrateVoiceSettings({ ttsProvider: 'piper', voiceId: 'en_US-amy' })).toEqual({ voiceId: 'en_US-amy' });
  });

  it.each([
    ['webspeech', 'en', true, 'webspeech'],
    ['webspeech', 'en', false, 'deepgram'],
    ['webspeech', 'de', false, 'soniox'],
    ['soniox', 'en', true, 'soniox'],
    ['deepgram', 'de', true, 'deepgram'],
  ] as const)('%s (%s, recognition here %s) listens with %s', (sttProvider, sttLang, has, want) => {
    expect(effectiveSttProvider({ sttProvider, sttLang }, has)).toBe(want);
  });

  it('names the provider models', () => {
    expect(sttModelFor('soniox', 'de', '')).toBe('stt-rt-v5');
    expect(sttModelFor('deepgram', 'en', '')).toBe('flux-general-en');
    expect(sttModelFor('deepgram', 'fr', '')).toBe('flux-general-multi');
    expect(sttModelFor('deepgram', 'en', 'custom')).toBe('custom');
  });
});
