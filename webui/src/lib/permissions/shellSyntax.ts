// The bash parser behind shell approvals (mvdan/sh, built to JavaScript) as the readers use it.
// Operator codes are read from the parser itself rather than written down, so that a new build of
// it cannot shift their meaning unnoticed.
import type { ShNode, ShParser, ShSyntax } from 'mvdan-sh';

export type { ShNode };

export interface ShellSyntax {
  // The parsed file, or null when bash would not accept the script as it is.
  parse(script: string): ShNode | null;
  type(node: unknown): string;
  walk(node: unknown, visit: (node: ShNode) => void): void;
  binaryOps: { and: number; or: number; pipe: number; pipeAll: number };
  redirOps: Readonly<Record<string, number>>;
}

const REDIRECTIONS = ['<', '>', '>>', '<>', '<&', '>&', '>|', '<<', '<<-', '<<<', '&>', '&>>'];

function stmtOf(parser: ShParser, src: string): ShNode {
  const file = parser.Parse(src, '');
  return (file.Stmts as ShNode[])[0]!;
}

export function shellSyntaxOf(syntax: ShSyntax): ShellSyntax {
  const parser = syntax.NewParser();
  const binary = (op: string) => (stmtOf(parser, `a ${op} b`).Cmd as ShNode).Op as number;
  const redirOps: Record<string, number> = {};
  for (const op of REDIRECTIONS) {
    const src = op.startsWith('<<') && op !== '<<<' ? `a ${op}E\nE\n` : `a ${op}1`;
    redirOps[op] = (stmtOf(parser, src).Redirs as ShNode[])[0]!.Op as number;
  }
  return {
    parse(script) {
      try {
        return parser.Parse(script, '');
      } catch {
        return null;
      }
    },
    type: (node) => syntax.NodeType(node),
    walk(node, visit) {
      syntax.Walk(node, (n) => {
        if (n) visit(n);
        return true;
      });
    },
    binaryOps: { and: binary('&&'), or: binary('||'), pipe: binary('|'), pipeAll: binary('|&') },
    redirOps,
  };
}
