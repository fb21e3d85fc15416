// One agent's settings, or the global defaults: identity, model and thinking level, the system
// prompt, the tool permissions and the machines it works on.
import type { ReactNode } from 'react';
import { normalizeRules, setRule } from '../../../lib/permissions';
import { useDraft } from '../hooks/useDraft';
import type { AgentSettings, AgentSettingsUpdates, GlobalAgentSettings } from '../../../lib/api/router';
import { effectiveSettings } from '../../../entities/agents';
import { thinkingLevels } from '../../../entities/agents';
import type { MachineCatalogue } from '../../../entities/agents';
import { MachinesSection } from './MachinesSection';
import { ContextDocuments } from './ContextDocuments';
import { PermissionRulesEditor } from './PermissionRules';
import { PromptEditor } from './PromptEditor';

// The models the picker offers; an agent's own model outside this list is offered too.
const MODELS: { id: string; label: string }[] = [
  { id: 'claude-sonnet-4-6', label: 'Claude Sonnet 4.6' },
  { id: 'claude-opus-4-6', label: 'Claude Opus 4.6' },
  { id: 'claude-haiku-4-5', label: 'Claude Haiku 4.5' },
  { id: 'claude-sonnet-5', label: 'Claude Sonnet 5' },
  { id: 'gemini-3-pro-preview', label: 'Gemini 3 Pro (preview)' },
  { id: 'gpt-5-5', label: 'GPT-5.5' },
];
const LEVEL_LABEL: Record<string, string> = { none: 'None', low: 'Low', medium: 'Medium', high: 'High', xhigh: 'Extra high', max: 'Max' };
const modelLabel = (id: string) => MODELS.find((m) => m.id === id)?.label ?? id;

export const agentName = (a: Pick<AgentSettings, 'name'>) => a.name?.trim() || 'Unnamed agent';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="agent-section" aria-label={title}>
      <h3>{title}</h3>
      {children}
    </section>
  );
}

export interface AgentEditorProps {
  // null: the global defaults.
  agent: AgentSettings | null;
  global: GlobalAgentSettings | null;
  catalogue: MachineCatalogue;
  save: (patch: AgentSettingsUpdates) => void;
  saveEdgeFolders: (edgeId: string, paths: string[]) => void;
  // The header's buttons (select, export, delete).
  actions: ReactNode;
}

function NameField({ agent, save }: { agent: AgentSettings; save: (patch: AgentSettingsUpdates) => void }) {
  const field = useDraft(agent.name ?? '', (name) => save({ name }));
  return (
    <label className="field">
      <span className="field-label">Name</span>
      <input value={field.draft} placeholder="Unnamed agent" maxLength={100} onChange={(e) => field.edit(e.target.value)} onBlur={() => field.commit()} />
    </label>
  );
}

export function AgentEditor({ agent, global, catalogue, save, saveEdgeFolders, actions }: AgentEditorProps) {
  const record: GlobalAgentSettings = agent ?? global ?? {};
  const effective = effectiveSettings(agent, agent ? global : null, null);
  const model = record.model || '';
  const levels = thinkingLevels(effective.model);
  const models = model && !MODELS.some((m) => m.id === model) ? [...MODELS, { id: model, label: model }] : MODELS;
  const inherited = agent && global?.model ? `Global default (${modelLabel(global.model)})` : 'Default model';
  const names = new Map([...catalogue.devices, ...catalogue.edges].map((m) => [m.id, m.name ?? m.id]));

  return (
    <div className="agent-editor">
      <header className="agent-editor-head">
        <h3 className="agent-editor-title">{agent ? agentName(agent) : 'Global Defaults'}</h3>
        <div className="agent-editor-actions">{actions}</div>
      </header>
      {!agent ? <p className="field-note">What every agent uses where it leaves a setting open.</p> : null}
      <div className="field-row">
        {agent ? <NameField agent={agent} save={save} /> : null}
        <label className="field">
          <span className="field-label">Model</span>
          <select value={model} onChange={(e) => save({ model: e.target.value || null, thinkingLevel: null })}>
            <option value="">{inherited}</option>
            {models.map((m) => (
              <option key={m.id} value={m.id}>
                {m.label}
              </option>
            ))}
          </select>
        </label>
        {levels.length ? (
          <label className="field">
            <span className="field-label">Thinking</span>
            <select value={record.thinkingLevel || ''} onChange={(e) => save({ thinkingLevel: e.target.value || null })}>
              <option value="">{effective.thinkingInherited && effective.thinkingLevel ? `Global default (${LEVEL_LABEL[effective.thinkingLevel] ?? effective.thinkingLevel})` : 'Default'}</option>
              {levels.map((l) => (
                <option key={l} value={l}>
                  {LEVEL_LABEL[l]}
                </option>
              ))}
            </select>
          </label>
        ) : null}
      </div>
      <Section title="System prompt">
        <PromptEditor
          key={agent?.id ?? 'global'}
          label={agent ? 'System prompt' : 'Global system prompt'}
          message={record.systemMessage ?? ''}
          starters={!agent}
          onSave={(systemMessage) => save({ systemMessage })}
        />
      </Section>
      <Section title="Permissions">
        <PermissionRulesEditor rules={record.permissions} serverName={(id) => names.get(id)} onSave={(permissions) => save({ permissions })} />
      </Section>
      <Section title="Where your agent works">
        <MachinesSection
          scope={record}
          global={global}
          isGlobal={!agent}
          catalogue={catalogue}
          saveDevicesConfig={(devicesConfig) => save({ devicesConfig })}
          saveEdgeFolders={saveEdgeFolders}
          saveMachineSettings={save}
          toolPermissions={{
            rules: effective.permissions,
            onSet: (patterns, decision) => save({ permissions: patterns.reduce((r, p) => setRule(r, p, decision), normalizeRules(record.permissions)) }),
          }}
        />
      </Section>
      {agent ? (
        <Section title="Reference documents">
          <ContextDocuments agent={agent} save={(contextDocuments) => save({ contextDocuments })} />
        </Section>
      ) : null}
    </div>
  );
}
