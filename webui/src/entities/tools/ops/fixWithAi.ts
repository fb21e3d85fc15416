// "Fix with AI": a failed operation becomes a request to the agent in the new-todo composer,
// with what the agent needs to diagnose it: the device, the command, the error and the output.
import { prefillNewTodo } from '../../todos';
import { appNavigate } from '../../workspace';
import { toolEntry } from '../catalog/catalog';
import type { ToolOperation, ToolOpKind } from './types';

export const FIX_OUTPUT_MAX_CHARS = 6000;

const VERB: Record<ToolOpKind, string> = { install: 'Install', uninstall: 'Uninstall', update: 'Update', forget: 'Forget' };

export const toolOpTitle = (op: Pick<ToolOperation, 'kind' | 'toolKey'>) => `${VERB[op.kind]} ${toolEntry(op.toolKey)?.label ?? op.toolKey}`;

// A fence longer than any run of backquotes inside, so the text cannot close it early.
function fenced(text: string, info = ''): string {
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(Math.max(3, longest + 1));
  return `${fence}${info}\n${text}\n${fence}`;
}

export function fixWithAiPrompt(op: ToolOperation, deviceName: string): string {
  const device = JSON.stringify(deviceName);
  const output = op.output.length > FIX_OUTPUT_MAX_CHARS ? `…${op.output.slice(-FIX_OUTPUT_MAX_CHARS)}` : op.output;
  const lines = [
    `Fix this failed terminal run on device ${device}: ${toolOpTitle(op)}`,
    '',
    op.cmd ? `Command:\n${fenced(op.cmd, 'sh')}` : 'Command: (unknown: the run never reported back)',
  ];
  if (op.error) lines.push(`Error: ${op.error}`);
  if (op.exitCode !== null) lines.push(`Exit code: ${op.exitCode}`);
  lines.push('', `Output:\n${fenced(output)}`, '');
  lines.push(`Diagnose the cause of the failure, fix it on the device ${device}, and re-run the command to verify that it now succeeds.`);
  return lines.join('\n');
}

export function fixWithAi(op: ToolOperation, deviceName: string): void {
  prefillNewTodo(fixWithAiPrompt(op, deviceName));
  appNavigate('/');
}
