// A backend on this machine or a private network is a development backend: the bridge agent
// keeps its credentials for it in the "dev" profile.
export function isPrivateHost(host: string): boolean {
  if (host === 'localhost' || host === '::1' || host === '[::1]') return true;
  if (host.startsWith('127.') || host.startsWith('10.') || host.startsWith('192.168.')) return true;
  const m = /^172\.(\d+)\./.exec(host);
  if (m) {
    const n = Number(m[1]);
    return n >= 16 && n <= 31;
  }
  return false;
}

export function profileArgs(host: string): string[] {
  return isPrivateHost(host) ? ['--profile', 'dev'] : [];
}

export function hostArgs(host: string): string[] {
  return ['--host', host];
}

// The argument list as it may be logged: the value after "--token" is masked.
export function maskArgs(args: string[]): string {
  return args.map((a, i) => (i > 0 && args[i - 1] === '--token' ? '***' : a)).join(' ');
}

// The device id in whoami's output: the text between the first "(id: " and the next ")".
export function deviceIdFromWhoami(stdout: string): string {
  const start = stdout.indexOf('(id: ');
  if (start < 0) return '';
  const from = start + '(id: '.length;
  const end = stdout.indexOf(')', from);
  if (end <= from) return '';
  return stdout.slice(from, end);
}
