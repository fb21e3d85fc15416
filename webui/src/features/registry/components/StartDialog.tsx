// Starting a template: what it asks of the agent, which agent it brings, what it needs and what
// of that is missing here, and the instructions to edit before it starts.
import { useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { FormDialog } from '../../../components/ui/form-dialog';
import type { Device, TodoTemplate } from '../../../lib/api/router';
import { deviceListQuery } from '../../../entities/devices';
import { appNavigate } from '../../../entities/workspace';
import { useStartTemplate, startInput } from '../api/startTemplate';
import { templateAgent } from '../utils/agent';
import { machinesOf, parseRequirement, requirementMet, type Requirement } from '../utils/requirements';
import { useAgentDialogAddress } from '../../../entities/agents';
import { InstallTool } from './InstallTool';

// The browser extension marks the page it runs in with its binding.
const extensionPresent = () => typeof document !== 'undefined' && document.documentElement.hasAttribute('data-quellmoth-browser-binding');

// What can be done here about a missing requirement: a CLI tool of the catalogue is installed on
// a connected machine; the browser extension is a download; a code folder is given to an agent
// in its settings. `leave` closes this dialog first.
function RequirementHelp({ r, devices, onInstalled, leave }: { r: Requirement; devices: readonly Device[] | undefined; onInstalled(key: string): void; leave(then: () => void): void }) {
  const agentDialog = useAgentDialogAddress();
  if (r.kind === 'extension') {
    return (
      <button type="button" className="link-button" onClick={() => leave(() => appNavigate('/downloads/extension'))}>
        Get the browser extension
      </button>
    );
  }
  if (r.kind === 'cli') return <InstallTool name={r.name} devices={devices} onInstalled={onInstalled} />;
  if (r.kind === 'codebase') {
    return (
      <span>
        Give an agent a folder of your code{r.name ? ` (${r.name})` : ''}:{' '}
        <button type="button" className="link-button" onClick={() => leave(() => agentDialog.open())}>
          Open the agent settings, Machines
        </button>
      </span>
    );
  }
  return null;
}

const KIND_LABEL = { cli: 'CLI tool', extension: 'Browser extension', codebase: 'Code folder', other: 'Requirement' } as const;

function Requirements({ list, leave }: { list: readonly string[]; leave(then: () => void): void }) {
  const devices = useQuery(deviceListQuery());
  // Installed from this dialog: ready before the machines report it.
  const [installed, setInstalled] = useState<string[]>([]);
  const machines = useMemo(() => machinesOf(devices.data, extensionPresent(), installed), [devices.data, installed]);
  if (list.length === 0) return <p className="field-note">No requirements: it runs with what every agent has.</p>;
  const parsed = list.map(parseRequirement);
  const missing = devices.isPending ? [] : parsed.filter((r) => requirementMet(r, machines) === false);
  return (
    <div className="requirements">
      <ul className="requirement-list" aria-label="Requirements">
        {parsed.map((r) => {
          const met = devices.isPending ? null : requirementMet(r, machines);
          return (
            <li key={r.text} className="requirement" data-met={met === null ? 'unknown' : String(met)}>
              <span className="requirement-kind">{KIND_LABEL[r.kind]}</span>
              <span className="requirement-name">{r.name}</span>
              <span className="requirement-state">{met === null ? (devices.isPending ? 'Checking…' : 'Not checked') : met ? 'Ready' : 'Missing'}</span>
            </li>
          );
        })}
      </ul>
      {missing.length > 0 ? (
        <div className="missing" role="note" aria-label="What is missing">
          <p className="field-note">Missing here — the agent may stop and ask for it:</p>
          <ul>
            {missing.map((r) => (
              <li key={r.text}>
                <RequirementHelp r={r} devices={devices.data} onInstalled={(key) => setInstalled((l) => [...l, key, r.name])} leave={leave} />
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}

export function StartDialog({ template, projectId, onClose }: { template: TodoTemplate; projectId: string | null; onClose(): void }) {
  const agent = templateAgent(template);
  const [text, setText] = useState(template.body ?? '');
  const start = useStartTemplate();
  const go = () => {
    if (!projectId) return;
    start.mutate(startInput(projectId, template, agent.privatePrompt ? null : text), { onSuccess: onClose });
  };
  return (
    <FormDialog
      title={template.name}
      className="start-dialog"
      formClassName="start-dialog-form"
      submitLabel={start.isPending ? 'Starting…' : 'Start TODO'}
      busy={start.isPending}
      submitDisabled={!projectId || (!agent.privatePrompt && !text.trim() && Boolean(template.body))}
      onSubmit={go}
      onCancel={onClose}
    >
      {template.description ? <p className="dialog-text">{template.description}</p> : null}
      <div className="start-agent">
        <span className="agent-dot" style={agent.color ? { background: agent.color } : undefined} aria-hidden="true" />
        <span>
          Agent: <strong>{agent.name}</strong>
        </span>
      </div>
      <h3 className="start-heading">Requirements</h3>
      <Requirements
        list={template.requirements ?? []}
        leave={(then) => {
          onClose();
          then();
        }}
      />
      <label className="field">
        <span>Instructions</span>
        <textarea rows={8} value={text} readOnly={agent.privatePrompt} onChange={(e) => setText(e.target.value)} aria-describedby={agent.privatePrompt ? 'private-note' : undefined} />
      </label>
      {agent.privatePrompt ? (
        <p id="private-note" className="field-note">
          Private system prompt — set by the template, not editable.
        </p>
      ) : null}
      {!projectId ? <p className="field-error">Open a project first: the TODO starts on its board.</p> : null}
    </FormDialog>
  );
}
