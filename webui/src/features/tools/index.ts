// The CLI tools catalogue and what the web UI does with tools on a user's machines: the
// catalogue and its platform keys, tool operations (install, uninstall, update, forget) with
// their installer window, and rescans.

// --- The catalogue.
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
// --- Tool operations.
export { runToolOp, cancelToolOp, rescanTools, type ToolOpOptions } from './ops/operations';
export type { ToolMachine, ToolOpKind, ToolOpStatus, ToolOperation, ToolOpAnswer } from './ops/types';
// --- end of the tool operations.
