// Notifications and prompt input.
import { usePageSettings } from '../../../entities/settings';
import { BEHAVIOR_ROWS } from '../utils/settingRows';
import { RecordRows } from './RecordRows';
import { MentionSourceRows } from './MentionSourceRows';
import { Section, SwitchRow } from '../../../components/SettingRows';

export function BehaviorTab() {
  const page = usePageSettings();
  return (
    <Section title="Notifications and prompt input">
      <RecordRows rows={BEHAVIOR_ROWS} />
      <MentionSourceRows />
      <SwitchRow title="Show Tips" description="Tips in the chat, in this browser" checked={page.showTips} onChange={(on) => page.setPageSetting({ showTips: on })} />
    </Section>
  );
}
