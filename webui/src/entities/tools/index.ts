// The CLI tools catalogue and what the web UI does with tools on a user's machines: the
// catalogue and its platform keys, tool operations (install, uninstall, update, forget), rescans,
// and the tools' sign-ins. The operation's window is features/tools.

// The catalogue.
export { toolCatalog, toolEntry, toolBin } from './catalog/catalog';
export { platformKey, isWindowsKey } from './catalog/platform';
export {
  TOOL_CATEGORIES,
  PLATFORM_KEYS,
  type ToolCategory,
  type ToolInstaller,
  type PlatformKey,
  type BinaryDownload,
  type RcloneProvider,
  type ToolEntry,
  type ToolCatalog,
  type ToolState,
  type MachineTools,
} from './catalog/types';
export { uninstallCommand, requirementName } from './catalog/uninstall';
export { binaryInstall, type InstallPlan } from './catalog/install';
export { installAvailability, type Availability } from './catalog/availability';

// Tool operations.
export { runToolOp, cancelToolOp, LOST_ANSWER_WAIT_MS, type ToolOpOptions } from './ops/operations';
export { useToolOp, useToolOpRegistry, reopenToolOp, currentToolOp, OUTPUT_MAX_CHARS } from './ops/registry';
export { rescanTools, setMachineTools, machineTools, useMachineTools, RESCAN_FAILED } from './ops/machineTools';
export { fixWithAi, fixWithAiPrompt, toolOpTitle } from './ops/fixWithAi';
export type { ToolMachine, ToolOpKind, ToolOpStatus, ToolOperation, ToolOpAnswer } from './ops/types';

// Sign-ins (status checks, login kinds, typed-value, background and paste sign-ins, sign-out).
export { loginKind, loginPlaceholders, isMaskedField, linkPatterns } from './login/kinds';
export { checkToolStatus, toolStatusLabel, toolStateOf, accountsOf, statusCommand } from './login/status';
export { signInWithValues } from './login/keySignIn';
export { startSignIn } from './login/session';
export { signOut } from './login/signOut';
export type { LoginKind, ToolStatus, SignInPhase, SignInState, SignInOptions, SignInHandle, SignInOutcome } from './login/types';
