// Claiming a shared project from a claim link: the link's screen, the claim in progress and the
// dialog that takes it.
export { ClaimScreen } from './components/ClaimScreen';
export { ClaimDialog } from './components/ClaimDialog';
export { useClaimStore, type PendingClaim } from './stores/claimStore';
export { claimPreviewQuery } from './api/claimPreview';
