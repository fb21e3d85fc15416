// Programs whose arguments name other programs or code to run. A rule for one of them names its
// exact words, never a prefix: approving "timeout 10 npm test" must not approve "timeout 1 sh".
// The same lists tell a deny rule where to look for the program that actually runs.

const RUNS_OTHERS = new Set([
  // Run the command in their arguments.
  'env', 'timeout', 'nice', 'ionice', 'nohup', 'xargs', 'exec', 'command', 'builtin', 'time', 'sudo', 'doas', 'su',
  'runuser', 'chroot', 'setsid', 'stdbuf', 'unbuffer', 'strace', 'ltrace', 'gdb', 'valgrind', 'watch', 'flock', 'taskset',
  'chrt', 'unshare', 'nsenter', 'script', 'parallel', 'systemd-run', 'firejail', 'xvfb-run', 'dbus-run-session',
  'start-stop-daemon', 'entr', 'catchsegv', 'ssh', 'scp', 'sftp', 'busybox', 'pkexec', 'caffeinate', 'fakeroot', 'proot',
  'bwrap', 'gtimeout', 'prlimit', 'numactl', 'cpulimit', 'chpst', 'perf', 'hyperfine', 'nodemon', 'watchexec',
  'concurrently', 'tmux', 'screen', 'at', 'batch', 'sg', 'newgrp', 'man',
  // Builtins that set variables (read PATH), run callbacks (mapfile -C) or define completions.
  'read', 'mapfile', 'readarray', 'getopts', 'printf', 'complete', 'compgen', 'fc', 'bind',
  // Shells and interpreters given code as arguments.
  'bash', 'sh', 'dash', 'zsh', 'ksh', 'mksh', 'fish', 'csh', 'tcsh', 'eval', 'source', '.', 'trap', 'alias', 'hash',
  'enable', 'set', 'shopt', 'awk', 'gawk', 'mawk', 'nawk', 'perl', 'python', 'python2', 'python3', 'node', 'nodejs',
  'ruby', 'php', 'lua', 'deno', 'tclsh', 'expect', 'osascript', 'npx', 'pnpx', 'bunx', 'uvx',
  // Code in their scripts or options: sed's "e" command, tar's checkpoint actions and filters.
  'sed', 'gsed', 'tar', 'gtar', 'bsdtar', 'rsync', 'zip', 'less', 'vim', 'vi', 'nvim', 'emacs', 'make', 'ed', 'ex',
]);

// find runs programs only through these actions; without them it is an ordinary command.
const FIND_ACTIONS = new Set(['-exec', '-execdir', '-ok', '-okdir', '-fprint', '-fprint0', '-fprintf', '-fls']);

// git runs programs through global options (-c alias.x=!cmd, -C into a repository with hooks),
// through these subcommands, and through these options (long options may be abbreviated).
const GIT_SUBCOMMANDS = new Set(['config', 'bisect', 'submodule', 'filter-branch', 'difftool', 'mergetool', 'daemon', 'instaweb', 'send-email', 'archimport', 'cvsimport', 'svn', 'p4', 'credential', 'web--browse', 'help']);
const GIT_LONG = ['--exec', '--upload-pack', '--receive-pack', '--open-files-in-pager', '--extcmd', '--tool', '--config-env', '--exec-path', '--template', '--strategy'];
// Short options that run a program, by subcommand (they may be bundled: "-ix").
const GIT_SHORT: Readonly<Record<string, RegExp>> = {
  rebase: /^-[A-Za-z]*[xs]/,
  clone: /^-[A-Za-z]*[uc]/,
  grep: /^-[A-Za-z]*O/,
  merge: /^-[A-Za-z]*s/,
  pull: /^-[A-Za-z]*s/,
};
// Subcommands that run the program named after them ("npm exec x", "uv run x", "docker run …"),
// or install packages named after them, whose install scripts run ("npm install x").
const RUNNER_SUBCOMMANDS: Readonly<Record<string, readonly string[]>> = {
  npm: ['exec', 'x', 'explore', 'install', 'i', 'add', 'isntall', 'in', 'ins', 'inst', 'insta', 'instal', 'update', 'up'],
  pnpm: ['exec', 'dlx', 'x', 'add', 'install', 'i', 'update', 'up'],
  yarn: ['exec', 'dlx', 'node', 'add', 'global', 'up', 'upgrade'],
  bun: ['x', 'exec', 'add', 'install', 'i', 'update'],
  pip: ['install', 'download', 'wheel'],
  pip3: ['install', 'download', 'wheel'],
  pipx: ['run', 'install'],
  gem: ['install', 'update'],
  cargo: ['install'],
  go: ['run', 'install', 'generate', 'get', 'tool'],
  uv: ['run', 'tool', 'pip', 'add'],
  poetry: ['run'],
  pipenv: ['run'],
  pdm: ['run'],
  hatch: ['run'],
  bundle: ['exec'],
  conda: ['run'],
  mise: ['exec', 'x'],
  asdf: ['exec'],
  nix: ['run', 'shell', 'develop'],
  docker: ['run', 'exec', 'create', 'compose'],
  podman: ['run', 'exec', 'create', 'compose'],
  kubectl: ['exec', 'run', 'debug'],
};

export const programName = (word: string): string => word.slice(word.lastIndexOf('/') + 1);

function gitRunsOthers(args: readonly string[]): boolean {
  const first = args[0];
  if (first === undefined) return false;
  if (first.startsWith('-') || GIT_SUBCOMMANDS.has(first)) return true;
  return args.slice(1).some((a) => {
    if (!a.startsWith('-')) return false;
    if (a.startsWith('--')) {
      const name = a.split('=')[0]!;
      return name.length > 3 && GIT_LONG.some((o) => o.startsWith(name) || name.startsWith(o));
    }
    return GIT_SHORT[first]?.test(a) ?? false;
  });
}

// Whether a command (its words' values, the program first) may run something its words only
// name as an argument.
export function runsOthers(words: readonly string[]): boolean {
  const program = programName(words[0] ?? '');
  if (RUNS_OTHERS.has(program)) return true;
  if (program === 'find') return words.some((w) => FIND_ACTIONS.has(w));
  if (program === 'git') return gitRunsOthers(words.slice(1));
  return Object.hasOwn(RUNNER_SUBCOMMANDS, program) && !!RUNNER_SUBCOMMANDS[program]?.includes(words[1] ?? '');
}
