// Commands on a user's machines: the one builder (command.ts) and the one runner (run.ts), and
// how a machine is named (machine.ts).
export { COMMAND_PREFIX, DEFAULT_TIMEOUT_MS, MASK, asCommand, firstWord, envAssignments, deviceWireText, edgeWireText, maskSecrets, maskCommandSecrets, type DeviceCommand } from './command';
export { stripTerminalCodes, lastTextLine } from './output';
export { runCommand, runJson, parseJsonStdout, failOnExit, runForResult, runShellFunction, AWAITING_INPUT, type RunOptions, type RunResult, type ShellAnswer } from './run';
export { machineKey, useMachineIdentity, type Machine, type MachineKind } from './machine';
