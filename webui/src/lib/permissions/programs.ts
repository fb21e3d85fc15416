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

// Options through which a program runs another program or code (long options may be
// abbreviated, and npm's configuration is written with "_" as well as "-"). An allow rule for
// the program never covers them.
const CODE_OPTIONS: Readonly<Record<string, readonly string[]>> = {
  npm: ['script-shell', 'node-options', 'shell', 'userconfig', 'globalconfig', 'init-module', 'onload-script', 'editor', 'browser', 'viewer', 'git', 'node-gyp', 'call', 'prefix', 'workspace', 'workspaces', 'include-workspace-root', 'registry'],
  pnpm: ['script-shell', 'node-options', 'shell-emulator', 'config', 'dir', 'filter', 'recursive', 'workspace-root', 'registry', 'C'],
  yarn: ['script-shell', 'node-options', 'cwd', 'rc-filename', 'use-yarnrc', 'registry'],
  bun: ['preload', 'require', 'import', 'shell', 'config', 'cwd', 'filter', 'bun', 'c', 'r'],
  cargo: ['config', 'Z', 'manifest-path', 'target-dir'],
  go: ['exec', 'toolexec', 'overlay', 'modfile', 'C'],
};

function namesCodeOption(program: string, args: readonly string[]): boolean {
  const options = CODE_OPTIONS[program];
  if (!options) return false;
  return args.some((a) => {
    if (!a.startsWith('-') || a === '-' || a === '--') return false;
    const name = a.replace(/^--?/, '').split('=')[0]!.replace(/_/g, '-');
    if (name.length === 1) return options.includes(name) || (a.length > 2 && !a.startsWith('--') && options.includes(a[1]!));
    return options.some((o) => o.length > 1 && (o.startsWith(name) || name.startsWith(o)));
  });
}

// Programs that run code from files of the folder they work in (a repository's hooks and its
// configured commands such as core.fsmonitor, a package's scripts, a makefile, a build script),
// with what the approval says of it. Any earlier step of the same script may have written them.
const FOLDER_CODE: Readonly<Record<string, string>> = {
  git: "git runs the repository's hooks and the commands its configuration names (core.fsmonitor, diff and merge drivers, the pager)",
  npm: "npm runs the package's scripts from package.json",
  pnpm: "pnpm runs the package's scripts from package.json",
  yarn: "yarn runs the package's scripts from package.json",
  bun: "bun runs the package's scripts from package.json",
  make: 'make runs the commands of the makefile',
  cargo: 'cargo runs the build scripts of the crate and its dependencies',
};

export const folderCodeNote = (words: readonly string[]): string | null => FOLDER_CODE[programName(words[0] ?? '')] ?? null;

// Programs that never run a program named among their arguments nor change what later commands
// run: a word in their arguments that names a denied program is only text to them. Any other
// program may be a wrapper that runs its arguments.
const PLAIN = new Set([
  'ls', 'cat', 'echo', 'grep', 'egrep', 'fgrep', 'head', 'tail', 'wc', 'uniq', 'cut', 'tr', 'paste', 'join',
  'fold', 'fmt', 'nl', 'column', 'rev', 'tac', 'mkdir', 'rmdir', 'cp', 'mv', 'rm', 'touch', 'chmod', 'chown', 'chgrp', 'ln',
  'unlink', 'diff', 'cmp', 'comm', 'jq', 'pwd', 'cd', 'basename', 'dirname', 'realpath', 'readlink', 'stat', 'file', 'du', 'df',
  'date', 'sleep', 'true', 'false', 'test', '[', 'tee', 'mktemp', 'whoami', 'id', 'uname', 'hostname', 'ps', 'free', 'uptime',
  'seq', 'yes', 'base64', 'sha1sum', 'sha256sum', 'sha512sum', 'md5sum', 'cksum', 'od', 'hexdump', 'xxd', 'strings', 'tree',
  'cal', 'curl', 'git', 'which', 'type', 'whereis', 'kill', 'unset', 'exit', 'return', 'shift', 'wait', 'umask', 'pushd',
  'popd', 'dirs', 'export', 'declare', 'typeset', 'local', 'readonly', 'printenv', 'locale', 'nproc', 'lsof', 'pgrep', 'pkill',
  'ping', 'dig', 'host', 'nslookup', 'gzip', 'gunzip', 'zcat', 'bzip2', 'xz', 'unxz', 'unzip', 'truncate',
  'csplit', 'shuf', 'expand', 'unexpand', 'iconv', 'tput', 'clear', 'reset', 'stty', 'tty', 'logname', 'groups', 'users', 'who', 'w',
  'last', 'ss', 'netstat', 'ifconfig', 'lsblk', 'findmnt',
]);

// Whether a command's arguments are only text to it (see PLAIN): it runs none of its words.
// A program named by a path may be any program.
export const plainCommand = (words: readonly string[]): boolean => PLAIN.has(words[0] ?? '') && !runsOthers(words);

// Commands that only read: an earlier one of them cannot have written code for a later command.
const READS_ONLY = new Set(['ls', 'cat', 'echo', 'grep', 'head', 'tail', 'wc', 'pwd', 'cd', 'true', 'false', 'test', '[', 'which', 'type', 'stat', 'file', 'du', 'df', 'date', 'whoami', 'id', 'uname', 'printenv', 'diff', 'cmp', 'jq']);
const GIT_READS_ONLY = new Set(['status', 'log', 'show', 'diff', 'rev-parse', 'ls-files', 'blame', 'grep', 'describe', 'shortlog']);
export const readsOnly = (words: readonly string[]): boolean =>
  READS_ONLY.has(words[0] ?? '') || (words[0] === 'git' && GIT_READS_ONLY.has(words[1] ?? '') && !runsOthers(words));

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
  if (namesCodeOption(program, words.slice(1))) return true;
  if (program === 'find') return words.some((w) => FIND_ACTIONS.has(w));
  if (program === 'git') return gitRunsOthers(words.slice(1));
  return Object.hasOwn(RUNNER_SUBCOMMANDS, program) && !!RUNNER_SUBCOMMANDS[program]?.includes(words[1] ?? '');
}
