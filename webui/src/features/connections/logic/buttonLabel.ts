// The label of a tool's main button.
export interface ButtonSituation {
  working: boolean;
  installed: boolean;
  done: boolean;
  // The tool has a login or a status command: it is connected, not merely added.
  connects: boolean;
}

export function mainButtonLabel({ working, installed, done, connects }: ButtonSituation): string {
  if (working) return installed ? (connects ? 'Connecting…' : 'Adding…') : 'Installing…';
  if (done) return connects ? 'Connected' : 'Added';
  if (installed) return connects ? 'Connect' : 'Add';
  return connects ? 'Install & connect' : 'Install';
}
