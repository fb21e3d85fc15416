// A table of settings-record rows, each saved on change and restored when the save fails.
import { useUserSettings } from '../../../entities/auth';
import { saveSetting } from '../api/saveSetting';
import { switchIsOn, switchValue, type RecordRow } from '../utils/settingRows';
import { SelectRow, SwitchRow } from '../../../components/SettingRows';

export function RecordRows({ rows }: { rows: readonly RecordRow[] }) {
  const settings = useUserSettings();
  return (
    <>
      {rows.map((row) => {
        const value = settings?.[row.field];
        if (row.kind === 'switch') {
          return (
            <SwitchRow
              key={row.field}
              title={row.title}
              description={row.description}
              checked={switchIsOn(row, value)}
              onChange={(on) => void saveSetting({ [row.field]: switchValue(row, on) })}
            />
          );
        }
        return (
          <SelectRow
            key={row.field}
            title={row.title}
            description={row.description}
            value={typeof value === 'string' ? value : row.fallback}
            options={row.options}
            onChange={(v) => void saveSetting({ [row.field]: v })}
          />
        );
      })}
    </>
  );
}
