import { describe, expect, it } from 'vitest';
import { effectiveSttProvider, migrateVoiceSettings, sttModelFor } from './settings';

describe('voice settings', () => {
  it('an older server-voice provider choice clears the stored voice id and is dropped', () => {
    expect(migrateVoiceSettings({ ttsProvider: 'elevenlabs', voiceId: 'el-123', speed: 1 })).toEqual({ speed: 1 });
    expect(migrateVoiceSettings({ ttsProvider: 'piper', voiceId: 'en_US-amy' })).toEqual({ voiceId: 'en_US-amy' });
  });

  it.each([
    ['pro', 'webspeech', 'en', 'offline', 'webspeech'],
    ['local', 'webspeech', 'en', 'offline', 'webspeech'],
    ['pro', 'webspeech', 'en', 'browser', 'deepgram'],
    ['pro', 'webspeech', 'de', 'browser', 'soniox'],
    ['local', 'webspeech', 'en', 'browser', 'webspeech'],
    ['local', 'webspeech', 'en', null, 'deepgram'],
    ['local', 'soniox', 'en', 'browser', 'soniox'],
    ['pro', 'deepgram', 'en', 'offline', 'deepgram'],
  ] as const)('%s mode with %s (%s, recognition here %s) listens with %s', (voiceMode, sttProvider, sttLang, here, want) => {
    expect(effectiveSttProvider({ voiceMode, sttProvider, sttLang }, here)).toBe(want);
  });

  it('names the provider models', () => {
    expect(sttModelFor('soniox', 'de', '')).toBe('stt-rt-v5');
    expect(sttModelFor('deepgram', 'en', '')).toBe('flux-general-en');
    expect(sttModelFor('deepgram', 'fr', '')).toBe('flux-general-multi');
    expect(sttModelFor('deepgram', 'en', 'custom')).toBe('custom');
  });
});
