// The permission rules and the approvals they call for: pure functions over plain records,
// shared by every screen that asks the user or decides for them.
export * from './rules';
export { splitScript, type SimpleCommand, type UnsafeReason } from './shellScript';
export { commandPatterns, generalizeWord, patternOfWords, type CommandPattern } from './commandPattern';
export { decideShellScript, needsApproval, pendingApprovals, type PendingApprovals, type ToolBlock } from './approvals';
