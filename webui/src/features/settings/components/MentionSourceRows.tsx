// Which sources the composer's mentions offer: each on unless listed in `disabledMentionSources`.
import { useUserSettings } from '../../../entities/auth';
import { MENTION_SOURCES, enabledMentionSources } from '../../../entities/settings';
import { saveSetting } from '../api/saveSetting';
import { SwitchRow } from '../../../components/SettingRows';

export function MentionSourceRows() {
  const stored = useUserSettings((s) => s?.['disabledMentionSources']);
  const enabled = enabledMentionSources(stored);
  const toggle = (id: string, on: boolean) => {
    // Sources this version does not know stay as the service has them.
    const others = (Array.isArray(stored) ? stored : []).filter((s) => s !== id);
    void saveSetting({ disabledMentionSources: on ? others : [...others, id] });
  };
  return (
    <>
      {MENTION_SOURCES.map((s) => (
        <SwitchRow key={s.id} title={`Mentions: ${s.label}`} description={s.description} checked={enabled.has(s.id)} onChange={(on) => toggle(s.id, on)} />
      ))}
    </>
  );
}
