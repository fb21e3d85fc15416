// The voice settings as a user meets them: what each choice stores, and the states that stand in
// the way of talking (no API key, no microphone, access denied), against a scripted browser.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeNative } from '../../../testing/fakeNative';
import { useVoiceSettings, VOICE_DEFAULTS } from '../stores/settings';
import { VoiceSettingsDialog } from './VoiceSettingsDialog';

configure({ asyncUtilTimeout: 5000 });

type Device = { kind: string; deviceId: string; label: string };

// navigator.mediaDevices and navigator.permissions as a browser in the given state answers.
function browserWith({ devices, permission = 'prompt', request }: { devices: Device[]; permission?: PermissionState; request?: () => Promise<unknown> }) {
  let labelled = permission === 'granted';
  const getUserMedia = vi.fn(async () => {
    if (request) await request();
    labelled = true;
    return { getTracks: () => [{ stop: vi.fn() }] };
  });
  const media = {
    enumerateDevices: async () => devices.map((d) => ({ ...d, label: labelled ? d.label : '' })),
    getUserMedia,
    addEventListener: vi.fn(),
    removeEventListener: vi.fn(),
  };
  Object.defineProperty(navigator, 'mediaDevices', { value: media, configurable: true });
  Object.defineProperty(navigator, 'permissions', { value: { query: async () => ({ state: permission }) }, configurable: true });
  return { getUserMedia };
}

const voices = [
  { name: 'cmu_us_slt', voiceURI: 'cmu_us_slt', lang: 'en-US', localService: true },
  { name: 'cmu_us_rms', voiceURI: 'cmu_us_rms', lang: 'en-US', localService: true },
  { name: 'de_thorsten', voiceURI: 'de_thorsten', lang: 'de-DE', localService: true },
] as SpeechSynthesisVoice[];

const mic = [
  { kind: 'audioinput', deviceId: 'default', label: 'Default' },
  { kind: 'audioinput', deviceId: 'usb-1', label: 'USB headset' },
  { kind: 'videoinput', deviceId: 'cam', label: 'Camera' },
];

function open(hasKey = true) {
  const onClose = vi.fn();
  render(<VoiceSettingsDialog hasKey={hasKey} onClose={onClose} />);
  return { dialog: screen.getByRole('dialog', { name: 'Voice settings' }), onClose };
}

beforeEach(() => {
  localStorage.clear();
  useVoiceSettings.setState({ ...VOICE_DEFAULTS });
  vi.stubGlobal('speechSynthesis', { getVoices: () => voices, speak: vi.fn(), cancel: vi.fn(), addEventListener: vi.fn(), removeEventListener: vi.fn() });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('voice settings', () => {
  it('stores the mode, voice, language, recognition and microphone the user picks', async () => {
    browserWith({ devices: mic, permission: 'granted' });
    const { dialog } = open();
    await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Mode' }), 'Local voice');
    const voice = within(dialog).getByRole('combobox', { name: 'Voice' });
    // The default names a voice no engine here has: the closest offline one stands in.
    expect(within(voice).getAllByRole('option').map((o) => o.textContent)).toEqual(['Default (cmu_us_rms)', 'cmu_us_slt', 'cmu_us_rms']);
    await userEvent.selectOptions(voice, 'cmu_us_slt');
    await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Recognition' }), 'Soniox');
    const device = await within(dialog).findByRole('combobox', { name: 'Input device' });
    expect(within(device).getAllByRole('option').map((o) => o.textContent)).toEqual(['System default', 'USB headset']);
    await userEvent.selectOptions(device, 'USB headset');
    expect(useVoiceSettings.getState()).toMatchObject({ voiceMode: 'local', voiceId: 'cmu_us_slt', sttProvider: 'soniox', micDeviceId: 'usb-1' });
    // Another language forgets a voice of the last one.
    await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Language' }), 'German');
    expect(useVoiceSettings.getState()).toMatchObject({ sttLang: 'de', voiceId: '' });
    expect(within(within(dialog).getByRole('combobox', { name: 'Voice' })).getAllByRole('option').map((o) => o.textContent)).toEqual(['Default (de_thorsten)', 'de_thorsten']);
    expect(within(dialog).queryByRole('alert')).toBeNull();
  });

  it('without an API key says so where a choice needs one: the server voice and the paid recognition', async () => {
    browserWith({ devices: mic, permission: 'granted' });
    const { dialog } = open(false);
    // The server voice, and this browser (no recognition) falling back to a paid provider.
    await waitFor(() => expect(within(dialog).getAllByRole('alert').map((a) => a.querySelector('strong')?.textContent)).toEqual(['No API key available', 'No API key available']));
    expect(within(dialog).getByRole('group', { name: 'Recognition' }).textContent).toContain('No recognition here works without a provider: Deepgram listens instead.');
    await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Mode' }), 'Local voice');
    expect(within(dialog).getByRole('group', { name: 'Recognition' }).textContent).toContain('No recognition here works without a provider: Deepgram listens instead.');
    expect(within(dialog).getAllByRole('alert')).toHaveLength(1);
    // A browser with recognition of its own: the server voice still has the paid provider listen.
    vi.stubGlobal('webkitSpeechRecognition', class {});
    await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Mode' }), 'Server voice');
    expect(within(dialog).getByRole('group', { name: 'Recognition' }).textContent).toContain('With the server voice, Deepgram listens.');
    await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Mode' }), 'Local voice');
    expect(within(dialog).queryAllByRole('alert')).toHaveLength(0);
  });

  it('in the desktop application its offline recogniser listens without a key, English only', async () => {
    const native = installFakeNative();
    try {
      browserWith({ devices: mic, permission: 'granted' });
      const { dialog } = open(false);
      const recognition = within(dialog).getByRole('combobox', { name: 'Recognition' });
      expect(within(recognition).getAllByRole('option').map((o) => o.textContent)).toEqual(['Offline recognition (English)', 'Soniox', 'Deepgram']);
      // Only the server voice wants the key; the recognition is not replaced.
      await waitFor(() => expect(within(dialog).getAllByRole('alert')).toHaveLength(1));
      expect(within(dialog).getByRole('group', { name: 'Recognition' }).textContent).not.toContain('listens instead');
      // German is beyond it: a paid provider listens, and says it needs the key.
      await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Language' }), 'German');
      expect(within(dialog).getByRole('group', { name: 'Recognition' }).textContent).toContain('No recognition here works without a provider: Soniox listens instead.');
      expect(within(dialog).getAllByRole('alert')).toHaveLength(2);
    } finally {
      native.uninstall();
    }
  });

  it('in the desktop application the offline recognition hears through the system microphone, even where the page lists none', async () => {
    const native = installFakeNative();
    try {
      // The web view lists no microphone of its own.
      browserWith({ devices: [] });
      useVoiceSettings.setState({ voiceMode: 'local' });
      const { dialog } = open();
      const mic = within(dialog).getByRole('region', { name: 'Microphone' });
      expect(within(mic).getByRole('group', { name: 'Input device' }).textContent).toContain('The offline recognition listens through the system’s default microphone.');
      expect(within(dialog).queryByText('No microphone found')).toBeNull();
      // A paid provider hears through the page's microphone, and there is none.
      await userEvent.selectOptions(within(dialog).getByRole('combobox', { name: 'Recognition' }), 'Deepgram');
      expect((await within(dialog).findByRole('alert')).textContent).toContain('No microphone found');
    } finally {
      native.uninstall();
    }
  });

  it.each([
    ['no input device', { devices: [{ kind: 'videoinput', deviceId: 'cam', label: 'Camera' }] }, 'No microphone found'],
    ['a permission already refused', { devices: mic, permission: 'denied' as PermissionState }, 'Microphone access was denied'],
  ])('%s', async (_name, state, text) => {
    browserWith(state);
    const { dialog } = open();
    expect((await within(dialog).findByRole('alert')).textContent).toContain(text);
    expect(within(dialog).queryByRole('combobox', { name: 'Input device' })).toBeNull();
  });

  it('asks for the microphone when the names are hidden; a refusal shows denied, allowing lists the devices', async () => {
    let refuse = true;
    const { getUserMedia } = browserWith({
      devices: mic,
      request: async () => {
        if (refuse) throw Object.assign(new Error('refused'), { name: 'NotAllowedError' });
      },
    });
    const { dialog } = open();
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Allow microphone' }));
    expect((await within(dialog).findByRole('alert')).textContent).toContain('Microphone access was denied');
    refuse = false;
    await userEvent.click(within(dialog).getByRole('button', { name: 'Try again' }));
    await within(dialog).findByRole('combobox', { name: 'Input device' });
    expect(getUserMedia).toHaveBeenCalledTimes(2);
    expect(within(dialog).queryByRole('alert')).toBeNull();
  });
});
