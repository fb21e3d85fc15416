import { trpc } from '../../../lib/api/trpc';

// The user's cloud desktops; the first is the primary one.
export const cloudDevicesQuery = () => trpc.device.cloud.queryOptions({});
