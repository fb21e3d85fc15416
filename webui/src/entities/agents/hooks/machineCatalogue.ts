// The user's machines as the agent rules read them: devices (the primary cloud desktop last),
// edges, and which device is the cloud desktop.
import { useQuery } from '@tanstack/react-query';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../devices';
import type { MachineCatalogue } from '../utils/machines';

// `fetch` false: only what other screens have loaded.
export function useMachineCatalogue(fetch = true): MachineCatalogue {
  const devices = useQuery({ ...deviceListQuery(), enabled: fetch }).data ?? [];
  const edges = useQuery({ ...edgeListQuery(), enabled: fetch }).data ?? [];
  const clouds = useQuery({ ...cloudDevicesQuery(), enabled: fetch }).data ?? [];
  const cloud = clouds[0] ?? null;
  return { devices: cloud ? [...devices.filter((d) => d.id !== cloud.id), cloud] : devices, edges, cloudId: cloud?.id ?? null };
}
