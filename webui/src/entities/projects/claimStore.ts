// A claim in progress: set when a claim link's preview answers, read by the shell (whose view is
// the shared project until it is taken) and by the claim dialog.
import { create } from 'zustand';

export interface PendingClaim {
  token: string;
  seedProjectId: string;
  name: string;
  gift: unknown;
  activationPackage: unknown;
}

interface ClaimStore {
  claim: PendingClaim | null;
  dialogOpen: boolean;
  startClaim(claim: PendingClaim): void;
  openClaimDialog(): void;
  closeClaimDialog(): void;
  endClaim(): void;
}

export const useClaimStore = create<ClaimStore>()((set) => ({
  claim: null,
  dialogOpen: false,
  startClaim: (claim) => set({ claim, dialogOpen: true }),
  openClaimDialog: () => set((s) => ({ dialogOpen: s.claim !== null })),
  closeClaimDialog: () => set({ dialogOpen: false }),
  endClaim: () => set({ claim: null, dialogOpen: false }),
}));
