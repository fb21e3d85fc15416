// Whether the devices view is open, and on which machine.
import { create } from 'zustand';

interface DevicesDialogState {
  open: boolean;
  machineId: string | null;
  show(machineId?: string | null): void;
  close(): void;
}

export const useDevicesDialog = create<DevicesDialogState>()((set) => ({
  open: false,
  machineId: null,
  show: (machineId = null) => set({ open: true, machineId }),
  close: () => set({ open: false, machineId: null }),
}));
