// Installing a tool a template needs on one of the user's connected machines, through the tool
// operations (their installer window shows the output). A tool the catalogue does not know is
// not offered: there is nothing here that could install it.
import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import type { Device } from '../../../lib/api/router';
import { errorText } from '../../../lib/errors';
import { deviceListQuery } from '../../../entities/devices';
import { runToolOp, toolEntry, type ToolMachine } from '../../../entities/tools';
import { installTargets } from '../utils/requirements';
import { catalogueKey } from '../utils/toolKey';
import './installTool.css';

type Phase = { kind: 'idle' } | { kind: 'installing' } | { kind: 'done'; machine: string } | { kind: 'failed'; text: string };

const toolMachine = (d: Device): ToolMachine => ({ id: d.id, kind: 'bridge', name: d.name, os: d.platform, arch: d.arch });

export function InstallTool({ name, devices, onInstalled }: { name: string; devices: readonly Device[] | undefined; onInstalled(key: string): void }) {
  const qc = useQueryClient();
  const key = catalogueKey(name);
  const targets = key ? installTargets(devices, key) : [];
  const [chosen, setChosen] = useState<string | null>(null);
  const [phase, setPhase] = useState<Phase>({ kind: 'idle' });
  if (!key) return <span>{name} is not in the tool catalogue: install it on a machine yourself, or ask the agent to.</span>;
  const label = toolEntry(key)?.label ?? name;
  if (phase.kind === 'done') return <span role="status">{label} installed on {phase.machine}</span>;
  if (targets.length === 0) return <span>Connect a machine to install {label} on it (Devices)</span>;
  const target = targets.find((d) => d.id === chosen) ?? targets[0]!;

  const install = async () => {
    setPhase({ kind: 'installing' });
    try {
      const op = await runToolOp(toolMachine(target), key, 'install');
      if (op === false) setPhase({ kind: 'failed', text: `Another operation on ${label} is running on ${target.name}.` });
      else if (op.status === 'success') {
        setPhase({ kind: 'done', machine: target.name });
        onInstalled(key);
        void qc.invalidateQueries({ queryKey: deviceListQuery().queryKey });
      } else setPhase({ kind: 'failed', text: op.error || `${label} was not installed.` });
    } catch (e) {
      setPhase({ kind: 'failed', text: errorText(e) || `${label} was not installed.` });
    }
  };

  return (
    <span className="install-tool">
      {targets.length > 1 ? (
        <select aria-label={`Machine for ${label}`} value={target.id} onChange={(e) => setChosen(e.target.value)} disabled={phase.kind === 'installing'}>
          {targets.map((d) => (
            <option key={d.id} value={d.id}>
              {d.name}
            </option>
          ))}
        </select>
      ) : null}
      <button type="button" onClick={() => void install()} disabled={phase.kind === 'installing'}>
        {phase.kind === 'installing' ? `Installing ${label}…` : targets.length > 1 ? `Install ${label}` : `Install ${label} on ${target.name}`}
      </button>
      {phase.kind === 'failed' ? (
        <span className="field-error" role="alert">
          {phase.text}
        </span>
      ) : null}
    </span>
  );
}
