export function place(srcDir: string, file: string): { layer: string; feature?: string; isIndex?: boolean };
export function violation(srcDir: string, from: string, to: string): string | null;
export function importSpecifiers(file: string, code: string): string[];
export function checkTree(srcDir: string): string[];
export interface UnitFigures {
  levels: number;
  imports: number;
  pairs: number;
  cycles: string[][];
}
export function unitGraph(srcDir: string, edges: [string, string, ...string[]][], layer?: string): UnitFigures;
export function checkWithFigures(srcDir: string): { found: string[]; figures: UnitFigures };
