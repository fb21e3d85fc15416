// The shell reader behind approvals: the bash parser and everything that reads its trees, in a
// chunk of its own that loads on first use, so that the start of the application stays small.
import { loadOnce } from '../loadOnce';
import type { CommandPattern } from './commandPattern';
import type { Decision, MatchContext, PermissionRules } from './rules';

export interface ShellReader {
  patterns(script: string): CommandPattern[];
  decide(rules: PermissionRules, server: string, script: string, ctx?: MatchContext, fallback?: Decision): Decision;
}

// A failed chunk load may succeed later; until then every command asks.
export const loadShellReader: () => Promise<ShellReader> = loadOnce(() => import('./shellReaderImpl').then((m): ShellReader => m.shellReader));
