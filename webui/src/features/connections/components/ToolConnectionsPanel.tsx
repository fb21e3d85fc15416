// The tool connections of one machine: what the agent may use there, the command-line tools it
// can install and sign in to, cloud storage and MCP servers.
import '../connections.css';
import { useMemo, useState } from 'react';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../../../components/ui/tabs';
import { markReachable, useIsUnreachable } from '../../../entities/devices';
import { rescanTools, runToolOp, toolCatalog } from '../../../entities/tools';
import type { PanelContext, PanelMachine, PanelPermissions } from '../../../entities/connections';
import { CapabilityGroups } from './CapabilityGroups';
import { CloudStorage } from './CloudStorage';
import { McpServers } from './McpServers';
import { ToolCard } from './ToolCard';
import { toolGroups } from '../logic/toolGroups';
import { InlineError } from '../../../components/InlineError';
import { errorText } from '../../../lib/errors';

// Tools with a section of their own, and the ones no user connects.
const OWN_SECTION = new Set(['rclone', 'mcporter']);
export const connectableTools = () =>
  Object.entries(toolCatalog).filter(([key, e]) => !OWN_SECTION.has(key) && !e.internal && !e.commodity);

export type PanelTab = 'access' | 'tools' | 'storage' | 'mcp';

export interface ToolConnectionsPanelProps {
  machine: PanelMachine;
  // Without permissions the panel leaves out what the agent may use.
  permissions?: PanelPermissions;
  context: PanelContext;
  initialTab?: PanelTab;
}

export function ToolConnectionsPanel({ machine, permissions, context, initialTab }: ToolConnectionsPanelProps) {
  const [tab, setTab] = useState<PanelTab>(initialTab ?? (permissions ? 'access' : 'tools'));
  const [installError, setInstallError] = useState<string | null>(null);
  // An install done here reads the sections that needed the tool again.
  const [installs, setInstalls] = useState(0);
  const unreachable = useIsUnreachable(machine.id);
  const install = (key: string) => {
    setInstallError(null);
    void runToolOp(machine, key, 'install').then(
      (r) => {
        if (r && r.status === 'error') setInstallError(r.error ?? 'The install failed.');
        else setInstalls((n) => n + 1);
      },
      (e: unknown) => setInstallError(errorText(e)),
    );
  };
  return (
    <section className="connections" aria-label={`Tool connections of ${machine.name}`}>
      {unreachable ? (
        <div className="connections-offline" role="status">
          <p>{machine.name} is offline: the service could not reach it just now, though it was listed as online. Its tools can be installed and rescanned once it connects again.</p>
          <button type="button" className="small" onClick={() => markReachable(machine.id, { relisted: true })}>
            Check again
          </button>
        </div>
      ) : !machine.online ? (
        <p className="connections-offline" role="status">
          {machine.name} is offline. Its tools can be changed when it is back online.
        </p>
      ) : null}
      <Tabs value={tab} onValueChange={(v) => setTab(v as PanelTab)}>
        <TabsList aria-label="Tool connections">
          {permissions ? <TabsTrigger value="access">Access</TabsTrigger> : null}
          <TabsTrigger value="tools">Tools</TabsTrigger>
          <TabsTrigger value="storage">Cloud storage</TabsTrigger>
          <TabsTrigger value="mcp">MCP servers</TabsTrigger>
        </TabsList>
        {permissions ? (
          <TabsContent value="access">
            <p className="field-note">What the agent may use on {machine.name}, and whether it asks first.</p>
            <CapabilityGroups machine={machine} permissions={permissions} />
          </TabsContent>
        ) : null}
        <TabsContent value="tools">
          <RescanTools machine={machine} />
          <ToolList machine={machine} context={context} />
        </TabsContent>
        <TabsContent value="storage">{machine.online ? <CloudStorage key={installs} machine={machine} onInstall={install} /> : <OfflineNote />}</TabsContent>
        <TabsContent value="mcp">{machine.online ? <McpServers key={installs} machine={machine} context={context} onInstall={install} /> : <OfflineNote />}</TabsContent>
      </Tabs>
      <InlineError message={installError} />
    </section>
  );
}

// The tools, searched and grouped by category.
function ToolList({ machine, context }: { machine: PanelMachine; context: PanelContext }) {
  const [search, setSearch] = useState('');
  const all = useMemo(() => connectableTools(), []);
  const groups = useMemo(() => toolGroups(all, search), [all, search]);
  const found = groups.reduce((n, g) => n + g.tools.length, 0);
  return (
    <div className="tool-list">
      <div className="tool-search">
        <input type="search" aria-label="Search tools" placeholder={`Search ${all.length} tools`} value={search} onChange={(e) => setSearch(e.target.value)} />
        <span className="field-note" role="status">
          {search.trim() ? `${found} of ${all.length} tools` : `${all.length} tools in ${groups.length} categories`}
        </span>
      </div>
      {groups.map((g) => (
        <section key={g.category} className="tool-group" aria-labelledby={`tool-group-${g.category}`}>
          <h4 id={`tool-group-${g.category}`}>
            {g.label} <span className="muted">{g.tools.length}</span>
          </h4>
          <ul className="tool-cards" aria-label={`${g.label} tools`}>
            {g.tools.map(([key, entry]) => (
              <ToolCard key={key} machine={machine} toolKey={key} entry={entry} recorded={machine.tools?.[key]} context={context} />
            ))}
          </ul>
        </section>
      ))}
      {found === 0 ? <p className="field-note">No tool matches “{search.trim()}”.</p> : null}
    </div>
  );
}

// Asks the machine again which tools it has and which are signed in.
function RescanTools({ machine }: { machine: PanelMachine }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const rescan = async () => {
    setBusy(true);
    setError(null);
    try {
      await rescanTools(machine);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="tool-rescan">
      <button type="button" disabled={busy || !machine.online} onClick={() => void rescan()}>
        {busy ? 'Rescanning…' : 'Rescan tools'}
      </button>
      <InlineError message={error} />
    </div>
  );
}

function OfflineNote() {
  return <p className="field-note">Waiting for this host. Make sure it is online.</p>;
}
