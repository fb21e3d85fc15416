// The requests the panel prepares for the agent: setting a tool up on a machine, integrating an
// MCP server.
export interface PromptMachine {
  id: string;
  name?: string | null;
}

export interface SetupTool {
  key: string;
  label: string;
  loginCmd?: string;
  loginTerminalHint?: string;
  signedIn: boolean;
}

export function setupRequest(tool: SetupTool, m: PromptMachine): string {
  const host = m.name || 'the selected host';
  const verb = tool.signedIn ? 'add another account for' : 'connect';
  const lines = [
    `Help me ${verb} ${tool.label} (${tool.key}) on ${host} (machine id ${m.id}). Use only this machine; if it is unavailable or inaccessible, stop and help me reconnect it.`,
    '',
    'Keep any accounts that are already signed in; add to them, never replace or sign them out.',
  ];
  if (tool.loginTerminalHint) lines.push(`Setup guidance: ${tool.loginTerminalHint}`);
  if (tool.loginCmd) lines.push(`Login command: ${tool.loginCmd}`);
  lines.push(
    'Guide me step by step through any browser approval: tell me which address to open and what to approve, and wait for me to confirm.',
    'Use credentials already stored on the machine where you can; never ask me to write secrets, keys or passwords into this chat.',
    'When the login finishes, check that the tool reports the account as signed in.',
  );
  return lines.join('\n');
}

export function mcpIntegrateRequest(server: string, m: PromptMachine): string {
  const host = m.name || 'the selected host';
  return [
    `Integrate the "${server}" MCP server with the mcporter CLI on ${host} (machine id ${m.id}).`,
    '',
    'Find the server (its address or the command that starts it), add it with mcporter, list its tools to verify that it answers, and complete its sign-in if it asks for one.',
  ].join('\n');
}
