// The parts of the GopherJS build of mvdan/sh that the approval reader uses. Nodes are Go structs
// seen from JavaScript: fields as properties, positions through methods.
declare module 'mvdan-sh' {
  export interface ShPos {
    Offset(): number;
  }
  export interface ShNode {
    Pos(): ShPos;
    End(): ShPos;
    [field: string]: unknown;
  }
  export interface ShParser {
    Parse(src: string, name: string): ShNode;
  }
  export interface ShSyntax {
    NewParser(...options: unknown[]): ShParser;
    NodeType(node: unknown): string;
    Walk(node: unknown, visit: (node: ShNode | null) => boolean): void;
  }
  export const syntax: ShSyntax;
  const module: { syntax: ShSyntax };
  export default module;
}
