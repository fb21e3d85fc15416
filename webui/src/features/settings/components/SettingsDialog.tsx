// The settings dialog: seven tabs beside each other, or on a narrow screen the list of tabs first
// and one tab at a time.
import { useEffect, useState, type ReactNode } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../../../components/ui/tabs';
import { useSettingsDialog, type SettingsTab } from '../../../entities/settings';
import { ApiKeysTab } from './ApiKeysTab';
import { BehaviorTab } from './BehaviorTab';
import { ContextTab } from './ContextTab';
import { DataTab } from './DataTab';
import { KeyboardTab } from './KeyboardTab';
import { ProfileTab } from './ProfileTab';
import { ViewTab } from './ViewTab';

export const SETTINGS_TABS: readonly { value: SettingsTab; label: string; description: string; body: () => ReactNode }[] = [
  { value: 'profile', label: 'Profile', description: 'Name, avatar and account details', body: () => <ProfileTab /> },
  { value: 'context', label: 'Context', description: 'Brand, voice, files and vault', body: () => <ContextTab /> },
  { value: 'view', label: 'View', description: 'Theme, layout and appearance', body: () => <ViewTab /> },
  { value: 'behavior', label: 'Behavior', description: 'Notifications and prompt input', body: () => <BehaviorTab /> },
  { value: 'keyboard', label: 'Keyboard', description: 'Shortcuts', body: () => <KeyboardTab /> },
  { value: 'data', label: 'Data Control', description: 'Export, sessions and privacy', body: () => <DataTab /> },
  { value: 'apikeys', label: 'API Keys', description: 'Automate TODO creation from outside', body: () => <ApiKeysTab /> },
];

const NARROW = '(max-width: 680px)';

function useNarrow(): boolean {
  const [narrow, setNarrow] = useState(() => typeof window !== 'undefined' && window.matchMedia?.(NARROW).matches === true);
  useEffect(() => {
    const media = window.matchMedia?.(NARROW);
    if (!media) return;
    const update = () => setNarrow(media.matches);
    media.addEventListener('change', update);
    return () => media.removeEventListener('change', update);
  }, []);
  return narrow;
}

function TabHeading({ tab }: { tab: (typeof SETTINGS_TABS)[number] }) {
  return (
    <header className="settings-tab-head">
      <h3>{tab.label}</h3>
      <p>{tab.description}</p>
    </header>
  );
}

function NarrowSettings({ tab, setTab }: { tab: SettingsTab; setTab(t: SettingsTab): void }) {
  const [listing, setListing] = useState(true);
  const shown = SETTINGS_TABS.find((t) => t.value === tab) ?? SETTINGS_TABS[0]!;
  if (listing) {
    return (
      <nav aria-label="Settings sections">
        <ul className="settings-list">
          {SETTINGS_TABS.map((t) => (
            <li key={t.value}>
              <button
                type="button"
                className="settings-list-item"
                onClick={() => {
                  setTab(t.value);
                  setListing(false);
                }}
              >
                <span className="setting-title">{t.label}</span>
                <span className="setting-description">{t.description}</span>
              </button>
            </li>
          ))}
        </ul>
      </nav>
    );
  }
  return (
    <div className="settings-panel">
      <button type="button" className="settings-back" onClick={() => setListing(true)}>
        ← Back to settings list
      </button>
      <TabHeading tab={shown} />
      <div role="region" aria-label={shown.label} className="settings-body">
        {shown.body()}
      </div>
    </div>
  );
}

export function SettingsDialog() {
  const { open, tab, setTab, closeSettings } = useSettingsDialog();
  const narrow = useNarrow();
  if (!open) return null;
  return (
    <Dialog title="Settings" onClose={closeSettings} className="settings-dialog">
      {narrow ? (
        <NarrowSettings tab={tab} setTab={setTab} />
      ) : (
        <Tabs value={tab} onValueChange={(v) => setTab(v as SettingsTab)} orientation="vertical" className="tabs settings-tabs">
          <TabsList aria-label="Settings sections" className="tabs-list settings-tab-list">
            {SETTINGS_TABS.map((t) => (
              <TabsTrigger key={t.value} value={t.value} className="tabs-trigger settings-tab-trigger">
                {t.label}
              </TabsTrigger>
            ))}
          </TabsList>
          {SETTINGS_TABS.map((t) => (
            <TabsContent key={t.value} value={t.value} className="tabs-content settings-body">
              <TabHeading tab={t} />
              {t.body()}
            </TabsContent>
          ))}
        </Tabs>
      )}
    </Dialog>
  );
}
