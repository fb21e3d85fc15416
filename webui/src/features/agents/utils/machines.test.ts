import { describe, expect, it } from 'vitest';
import type { Device, Edge } from '../../../lib/api/router';
import { agentMachines, cloudMode, deviceFolders, edgeFolders, primaryMachine, workspaceEdge, type MachineCatalogue } from './machines';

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
