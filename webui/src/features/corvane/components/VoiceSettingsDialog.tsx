// The assistant's voice settings: how it speaks (the server voice or a local one, which voice,
// how fast), how it listens (language and recognition), and which microphone, with what stands
// in the way: no API key, no microphone, access denied.
import { useEffect, useState, type ReactNode } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { SettingRow } from '../../../components/SettingRows';
import { openSettings } from '../../../entities/settings';
import { localRecognitionKind } from '../engine/recognition';
import { closestVoice, onVoicesChanged, synthesis, voiceOption, voicesFor } from '../engine/localVoice';
import { MIC_TEXTS, readMicrophones, requestMicrophone, type MicState } from '../engine/microphones';
import { defaultLocalVoice, effectiveSttProvider, useVoiceSettings, type SttProvider, type VoiceSettings } from '../stores/settings';

export const NO_API_KEY = 'No API key available';

const LANGUAGES = [
  ['en', 'English'],
  ['de', 'German'],
  ['fr', 'French'],
  ['es', 'Spanish'],
  ['it', 'Italian'],
  ['pt', 'Portuguese'],
  ['nl', 'Dutch'],
  ['ja', 'Japanese'],
] as const;

export const PROVIDER_LABELS: Record<SttProvider, string> = { webspeech: 'This browser’s recognition', soniox: 'Soniox', deepgram: 'Deepgram' };

// In the desktop application the recognition without a provider is its own offline one.
function providerLabel(p: SttProvider, lang: string): string {
  return p === 'webspeech' && localRecognitionKind(lang) === 'offline' ? 'Offline recognition (English)' : PROVIDER_LABELS[p];
}

function Problem({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="voice-problem" role="alert">
      <strong>{title}</strong>
      {children ? <span>{children}</span> : null}
    </div>
  );
}

function KeyProblem({ children, onKeys }: { children: ReactNode; onKeys(): void }) {
  return (
    <Problem title={NO_API_KEY}>
      {children}{' '}
      <button type="button" className="link-button" onClick={onKeys}>
        Create an API key
      </button>
    </Problem>
  );
}

function useVoices(lang: string) {
  const [all, setAll] = useState<SpeechSynthesisVoice[]>(() => synthesis()?.getVoices() ?? []);
  useEffect(() => {
    const read = () => setAll(synthesis()?.getVoices() ?? []);
    read();
    return onVoicesChanged(read);
  }, []);
  return { all, mine: voicesFor(all, lang) };
}

function useMicrophones() {
  const [mic, setMic] = useState<MicState>({ access: 'checking', devices: [] });
  useEffect(() => {
    let live = true;
    const read = () => void readMicrophones().then((s) => live && setMic(s));
    read();
    const devices = globalThis.navigator?.mediaDevices;
    devices?.addEventListener?.('devicechange', read);
    return () => {
      live = false;
      devices?.removeEventListener?.('devicechange', read);
    };
  }, []);
  return { mic, ask: (deviceId: string) => void requestMicrophone(deviceId).then(setMic) };
}

function SpeakingSection({ s, set, hasKey, onKeys }: { s: VoiceSettings; set(p: Partial<VoiceSettings>): void; hasKey: boolean; onKeys(): void }) {
  const { all, mine } = useVoices(s.sttLang);
  const fallback = closestVoice(all, '', s.sttLang);
  return (
    <section className="settings-section" aria-label="Speaking">
      <h3>Speaking</h3>
      <SettingRow title="Mode" description={s.voiceMode === 'pro' ? 'The service’s voice; listening goes through a speech provider.' : 'A voice of this device, offline.'}>
        <select aria-label="Mode" value={s.voiceMode} onChange={(e) => set({ voiceMode: e.target.value as VoiceSettings['voiceMode'] })}>
          <option value="pro">Server voice</option>
          <option value="local">Local voice</option>
        </select>
      </SettingRow>
      {s.voiceMode === 'pro' && !hasKey ? <KeyProblem onKeys={onKeys}>The server voice needs an API key of your account, or use the local voice.</KeyProblem> : null}
      {s.voiceMode === 'local' ? (
        <SettingRow title="Voice" description={mine.length ? `${defaultLocalVoice(s.sttLang)} is not on this device; the default is the closest offline voice.` : undefined}>
          {mine.length ? (
            <select aria-label="Voice" value={s.voiceId} onChange={(e) => set({ voiceId: e.target.value })}>
              <option value="">{fallback ? `Default (${fallback.name})` : 'Default'}</option>
              {mine.map(voiceOption).map((v) => (
                <option key={v.id} value={v.id}>
                  {v.label}
                </option>
              ))}
            </select>
          ) : (
            <span className="setting-description">No offline voice for this language here</span>
          )}
        </SettingRow>
      ) : null}
      <SettingRow title="Speed">
        <span className="voice-speed">
          <input type="range" aria-label="Speed" min={0.5} max={2} step={0.1} value={s.speed} onChange={(e) => set({ speed: Number(e.target.value) })} />
          <output>{s.speed.toFixed(1)}×</output>
        </span>
      </SettingRow>
    </section>
  );
}

function ListeningSection({ s, set, hasKey, onKeys }: { s: VoiceSettings; set(p: Partial<VoiceSettings>): void; hasKey: boolean; onKeys(): void }) {
  const used = effectiveSttProvider(s, localRecognitionKind(s.sttLang));
  let note: string | undefined;
  if (used !== s.sttProvider)
    note = s.voiceMode === 'pro' && localRecognitionKind(s.sttLang) === 'browser' ? `With the server voice, ${PROVIDER_LABELS[used]} listens.` : `No recognition here works without a provider: ${PROVIDER_LABELS[used]} listens instead.`;
  return (
    <section className="settings-section" aria-label="Listening">
      <h3>Listening</h3>
      <SettingRow title="Language">
        <select aria-label="Language" value={s.sttLang} onChange={(e) => set({ sttLang: e.target.value, voiceId: '' })}>
          {LANGUAGES.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </SettingRow>
      <SettingRow title="Recognition" description={note}>
        <select aria-label="Recognition" value={s.sttProvider} onChange={(e) => set({ sttProvider: e.target.value as SttProvider, sttModel: '' })}>
          {(Object.keys(PROVIDER_LABELS) as SttProvider[]).map((p) => (
            <option key={p} value={p}>
              {providerLabel(p, s.sttLang)}
            </option>
          ))}
        </select>
      </SettingRow>
      {used !== 'webspeech' && !hasKey ? <KeyProblem onKeys={onKeys}>{PROVIDER_LABELS[used]} needs an API key of your account.</KeyProblem> : null}
    </section>
  );
}

// The desktop application's offline recognition hears through the system's default microphone
// by itself, whatever the page's own list of devices says (its web view may list none).
function OfflineMicrophone() {
  return (
    <section className="settings-section" aria-label="Microphone">
      <h3>Microphone</h3>
      <SettingRow title="Input device" description={MIC_TEXTS.offline}>
        <span className="setting-description">System default</span>
      </SettingRow>
    </section>
  );
}

function MicrophoneSection({ s, set }: { s: VoiceSettings; set(p: Partial<VoiceSettings>): void }) {
  const here = localRecognitionKind(s.sttLang);
  if (here === 'offline' && effectiveSttProvider(s, here) === 'webspeech') return <OfflineMicrophone />;
  return <PageMicrophone s={s} set={set} />;
}

function PageMicrophone({ s, set }: { s: VoiceSettings; set(p: Partial<VoiceSettings>): void }) {
  const { mic, ask } = useMicrophones();
  const known = mic.devices.some((d) => d.deviceId === s.micDeviceId);
  return (
    <section className="settings-section" aria-label="Microphone">
      <h3>Microphone</h3>
      {mic.access === 'checking' ? <p className="setting-description">Checking the microphone…</p> : null}
      {mic.access === 'none' ? <Problem title={MIC_TEXTS.none}>{MIC_TEXTS.noneDetail}</Problem> : null}
      {mic.access === 'denied' ? (
        <>
          <Problem title={MIC_TEXTS.denied}>{MIC_TEXTS.deniedDetail}</Problem>
          <div className="settings-actions">
            <button type="button" onClick={() => ask(s.micDeviceId)}>
              Try again
            </button>
          </div>
        </>
      ) : null}
      {mic.access === 'prompt' ? (
        <SettingRow title="Access" description={MIC_TEXTS.prompt}>
          <button type="button" onClick={() => ask('')}>
            Allow microphone
          </button>
        </SettingRow>
      ) : null}
      {mic.access === 'granted' ? (
        <SettingRow title="Input device">
          <select aria-label="Input device" value={known ? s.micDeviceId : ''} onChange={(e) => set({ micDeviceId: e.target.value })}>
            <option value="">System default</option>
            {mic.devices.map((d) => (
              <option key={d.deviceId} value={d.deviceId}>
                {d.label}
              </option>
            ))}
          </select>
        </SettingRow>
      ) : null}
    </section>
  );
}

export function VoiceSettingsDialog({ hasKey, onClose }: { hasKey: boolean; onClose(): void }) {
  const s = useVoiceSettings();
  const set = s.setVoiceSettings;
  const onKeys = () => {
    onClose();
    openSettings('apikeys');
  };
  return (
    <Dialog title="Voice settings" onClose={onClose} className="voice-settings">
      <div className="voice-settings-body">
        <SpeakingSection s={s} set={set} hasKey={hasKey} onKeys={onKeys} />
        <ListeningSection s={s} set={set} hasKey={hasKey} onKeys={onKeys} />
        <MicrophoneSection s={s} set={set} />
      </div>
    </Dialog>
  );
}
