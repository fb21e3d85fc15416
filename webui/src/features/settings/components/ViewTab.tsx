// Theme, layout and appearance.
import { chooseTheme, useTheme } from '../../../lib/theme';
import { useWindowLayoutStore } from '../../../entities/windows';
import { isFloatingLayout, useUiStore } from '../../../entities/board';
import { saveSetting } from '../api/saveSetting';
import { usePageSettings, type VirtualDesktopsMode } from '../../../entities/settings';
import { VIEW_ROWS } from '../utils/settingRows';
import { RecordRows } from './RecordRows';
import { Section, SelectRow, SwitchRow } from '../../../components/SettingRows';

const COLUMNS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((n) => ({ value: n, label: n === '1' ? '1 column' : `${n} columns` }));

export function ViewTab() {
  const theme = useTheme();
  // The windows' layer takes a saved value into its grid (and a restored one back out of it).
  const columns = useWindowLayoutStore((s) => s.autoColumns);
  const page = usePageSettings();
  const sidebar = !isFloatingLayout(useUiStore((s) => s.layoutMode));
  return (
    <>
      <Section title="Appearance">
        <SwitchRow title="Dark Mode" checked={theme === 'dark'} onChange={(on) => chooseTheme(on ? 'dark' : 'light')} />
        <SwitchRow
          title="Sidebar"
          description="A sidebar beside the board; off, the controls float over it"
          checked={sidebar}
          onChange={(on) => useUiStore.getState().setUi({ layoutMode: on ? 'sidebar' : 'floating' })}
        />
        <SelectRow
          title="Automatic Preview Layout"
          description="Columns of the automatic window grid"
          value={String(columns)}
          options={COLUMNS}
          onChange={(v) => void saveSetting({ previewAutoColumns: Number(v) })}
        />
        <SelectRow<VirtualDesktopsMode>
          title="Virtual Desktops"
          value={page.virtualDesktops}
          options={[
            { value: 'auto', label: 'Auto' },
            { value: 'always', label: 'Always' },
            { value: 'off', label: 'Off (unless multiple desktops exist)' },
          ]}
          onChange={(v) => page.setPageSetting({ virtualDesktops: v })}
        />
        <SwitchRow title="Show FPS Counter" description="A frame-rate overlay in this browser" checked={page.showFps} onChange={(on) => page.setPageSetting({ showFps: on })} />
      </Section>
      <Section title="Chat and code">
        <RecordRows rows={VIEW_ROWS} />
      </Section>
    </>
  );
}
