// The permission rules and the approvals they call for: pure functions over plain records,
// shared by every screen that asks the user or decides for them. Shell scripts are read by a bash
// parser that loads on first use (loadShellSyntax).
export * from './rules';
export { readScript, type ShellWord, type SimpleCommand, type UnsafeReason } from './shellScript';
export { loadShellSyntax, type ShellSyntax } from './shellSyntax';
export { commandPatterns, exactPattern, generalizeWord, patternOfWords, type CommandPattern } from './commandPattern';
export { decideScript, decideShellScript, needsApproval, pendingApprovals, type PendingApprovals, type ToolBlock } from './approvals';
export { useShellSyntax } from './useShellSyntax';
