import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const cloudDevicesQuery = () => trpc.device.cloud.queryOptions({});

// The user's cloud desktops; the first is the primary one.
export function useCloudDevices() {
  return useQuery(cloudDevicesQuery());
}
