// Claiming a shared project from a claim link: the link's screen and the dialog that takes it.
// The claim in progress is entities/projects' `useClaimStore`.
export { ClaimScreen } from './components/ClaimScreen';
export { ClaimDialog } from './components/ClaimDialog';
export { claimPreviewQuery } from './api/claimPreview';
