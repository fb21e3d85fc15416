// The permission rules and the approvals they call for: pure functions over plain records,
// shared by every screen that asks the user or decides for them. Shell scripts are read by a bash
// parser in a chunk of its own that loads on first use (loadShellReader).
export * from './rules';
export type { ShellWord, SimpleCommand, UnsafeReason } from './shellScript';
export type { CommandPattern } from './commandPattern';
export { loadShellReader, type ShellReader } from './shellReader';
export { useShellReader } from './useShellReader';
export { decideShellScript, pendingApprovals, type PendingApprovals, type ToolBlock } from './approvals';
