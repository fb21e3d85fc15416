// The user's machines as the agent rules read them: devices (the primary cloud desktop last),
// edges, and which device is the cloud desktop.
import { useQuery } from '@tanstack/react-query';
import { cloudDevicesQuery, deviceListQuery, edgeListQuery } from '../../devices';
import type { MachineCatalogue } from '../utils/machines';

export function useMachineCatalogue(): MachineCatalogue {
  const devices = useQuery(deviceListQuery()).data ?? [];
  const edges = useQuery(edgeListQuery()).data ?? [];
  const clouds = useQuery(cloudDevicesQuery()).data ?? [];
  const cloud = clouds[0] ?? null;
  return { devices: cloud ? [...devices.filter((d) => d.id !== cloud.id), cloud] : devices, edges, cloudId: cloud?.id ?? null };
}
