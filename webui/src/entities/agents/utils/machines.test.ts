import { describe, expect, it } from 'vitest';
import type { Device, Edge } from '../../../lib/api/router';
import { agentMachines, cloudMode, deviceFolders, edgeFolders, machineSwitches, primaryMachine, withMachineEnabled, workspaceEdge, type MachineCatalogue } from './machines';

const pc = (status: Device['status']): Device => ({ id: 'pc', name: 'Laptop', status, deviceType: 'PC', workspacePaths: ['/home/me/src'] });
const cloud: Device = { id: 'cloud', name: 'Cloud desktop', status: 'ONLINE', deviceType: 'SANDBOX', workspacePaths: ['/workspace'] };
const phone: Device = { id: 'phone', name: 'Phone', status: 'ONLINE', deviceType: 'ANDROID' };
const catalogue = (devices: Device[], edges: Edge[] = []): MachineCatalogue => ({ devices, edges, cloudId: 'cloud' });
const ids = (c: MachineCatalogue, agent = {}, global = {}) => agentMachines(agent, global, c).map((m) => m.id);

describe("an agent's machines", () => {
  const auto = { devicesConfig: { cloud: { enabled: 'auto' as const } } };

  it('uses the cloud desktop on standby only while no local desktop is online', () => {
    expect(ids(catalogue([pc('ONLINE'), cloud]), auto)).toEqual(['pc']);
    expect(ids(catalogue([pc('OFFLINE'), cloud]), auto)).toEqual(['cloud']);
    // A phone is no desktop; a desktop the agent may not use does not count either.
    expect(ids(catalogue([phone, cloud]), auto)).toEqual(['phone', 'cloud']);
    expect(ids(catalogue([pc('ONLINE'), cloud]), { devicesConfig: { ...auto.devicesConfig, pc: { enabled: false } } })).toEqual(['cloud']);
    // An online edge is a local desktop too.
    expect(ids(catalogue([cloud], [{ id: 'e1', status: 'ONLINE', deviceType: 'PC' }]), auto)).toEqual(['e1']);
  });

  it('takes the cloud mode from the agent, else the global defaults, else on', () => {
    expect(cloudMode({}, {}, 'cloud')).toBe('on');
    expect(cloudMode({}, { devicesConfig: { cloud: { enabled: false } } }, 'cloud')).toBe('off');
    expect(cloudMode({ devicesConfig: { cloud: { enabled: 'auto' } } }, { devicesConfig: { cloud: { enabled: false } } }, 'cloud')).toBe('auto');
    expect(cloudMode({ devicesConfig: { cloud: { workspacePaths: [] } } }, { devicesConfig: { cloud: { enabled: 'auto' } } }, 'cloud')).toBe('auto');
    expect(ids(catalogue([pc('ONLINE'), cloud]), {}, { devicesConfig: { cloud: { enabled: false } } })).toEqual(['pc']);
  });

  it('picks folders from the agent, the catalogue or the global defaults', () => {
    const g = { devicesConfig: { pc: { workspacePaths: ['/global'] } }, edgesMcpConfigs: { e1: { quelmo_edge: { workspacePaths: ['/g-edge'] } } } };
    expect(deviceFolders({}, g, pc('ONLINE'))).toEqual(['/home/me/src']);
    expect(deviceFolders({ devicesConfig: { pc: { workspacePaths: ['/mine'] } } }, g, pc('ONLINE'))).toEqual(['/mine']);
    expect(deviceFolders({ devicesConfig: { pc: { enabled: true } } }, g, pc('ONLINE'))).toEqual(['/global']);
    const edge: Edge = { id: 'e1', status: 'ONLINE', workspacepaths: ['/cat'] };
    expect(edgeFolders({}, g, edge)).toEqual(['/cat']);
    expect(edgeFolders({ edgesMcpConfigs: { e1: { quelmo: { workspacePaths: ['/old-key'] } } } }, g, edge)).toEqual(['/old-key']);
    // A new agent's empty map names no edge: the machine's own folders.
    expect(edgeFolders({ edgesMcpConfigs: {} }, g, edge)).toEqual(['/cat']);
    // Settings for another edge only: this one falls to the global defaults, else none.
    expect(edgeFolders({ edgesMcpConfigs: { e2: { enabled: true } } }, g, edge)).toEqual(['/g-edge']);
    expect(edgeFolders({ edgesMcpConfigs: { e2: { enabled: true } } }, {}, edge)).toEqual([]);
  });

  it('names a local PC primary over the cloud desktop, then a machine with folders', () => {
    const machines = agentMachines({}, {}, catalogue([cloud, phone, pc('ONLINE')]));
    expect(primaryMachine(machines, 'cloud')?.id).toBe('pc');
    expect(primaryMachine(agentMachines({}, {}, catalogue([phone, cloud])), 'cloud')?.id).toBe('cloud');
    expect(primaryMachine(agentMachines({}, {}, catalogue([phone, { ...cloud, id: 'box', deviceType: 'SHELL' }])), null)?.id).toBe('box');
    expect(primaryMachine([], null)).toBeNull();
  });

  it('chooses the first online edge with folders as the workspace edge', () => {
    const edges: Edge[] = [
      { id: 'off', status: 'OFFLINE', workspacePaths: ['/a'] },
      { id: 'bare', status: 'ONLINE' },
      { id: 'work', status: 'ONLINE', workspacePaths: ['/b'] },
    ];
    expect(workspaceEdge({}, {}, edges)?.id).toBe('work');
    expect(workspaceEdge({}, {}, edges.slice(0, 2))?.id).toBe('bare');
    expect(workspaceEdge({}, {}, edges.slice(0, 1))?.id).toBe('off');
  });
});

describe('the per-machine switch', () => {
  const edge: Edge = { id: 'e1', name: 'Laptop edge', status: 'ONLINE', deviceType: 'PC', workspacepaths: ['/home/me/src'] };
  const other: Edge = { id: 'e2', name: 'Desk edge', status: 'ONLINE', deviceType: 'PC', workspacepaths: ['/srv/site'] };
  const c = catalogue([pc('ONLINE'), cloud], [edge, other]);

  it('offers every online machine but the cloud desktop, with its state for the agent', () => {
    expect(machineSwitches({ devicesConfig: { pc: { enabled: false } } }, {}, c).map((m) => [m.kind, m.id, m.enabled])).toEqual([
      ['edge', 'e1', true],
      ['edge', 'e2', true],
      ['device', 'pc', false],
    ]);
  });

  it.each([
    ['a device without an entry keeps its own folders', { kind: 'device' as const, id: 'pc' }, {}, ['e1', 'e2'], { devicesConfig: { pc: { workspacePaths: ['/home/me/src'], enabled: false } } }],
    [
      'a first edge setting keeps every edge in its own folders',
      { kind: 'edge' as const, id: 'e1' },
      {},
      ['pc', 'e2'],
      { edgesMcpConfigs: { e1: { quelmo_edge: { workspacePaths: ['/home/me/src'] }, enabled: false }, e2: { quelmo_edge: { workspacePaths: ['/srv/site'] } } } },
    ],
  ])('%s', (_, machine, agent, left, settings) => {
    const next = withMachineEnabled(agent, {}, c, machine, false);
    expect(next).toEqual(settings);
    // Off: the machine is gone from the agent's machines; the others keep their folders.
    const after = agentMachines({ ...agent, ...next }, {}, c);
    expect(after.map((m) => m.id).sort()).toEqual([...left, 'cloud'].sort());
    for (const m of after) if (m.id !== 'cloud') expect(m.folders.length).toBe(1);
  });

  it('switches a machine back on keeping its entry', () => {
    const off = { devicesConfig: { pc: { workspacePaths: ['/x'], enabled: false as const } } };
    expect(withMachineEnabled(off, {}, c, { kind: 'device', id: 'pc' }, true)).toEqual({ devicesConfig: { pc: { workspacePaths: ['/x'], enabled: true } } });
  });
});
