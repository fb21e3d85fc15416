export function place(srcDir: string, file: string): { layer: string; feature?: string; isIndex?: boolean };
export function violation(srcDir: string, from: string, to: string): string | null;
export function importSpecifiers(file: string, code: string): string[];
export interface Ceiling {
  levels: number;
  imports: number;
  borrowed: number;
}
export function importRecords(file: string, code: string): { spec: string; names: { name: string; isType: boolean }[] | null }[];
export function isScreenName(name: { name: string; isType: boolean }): boolean;
export function fileCycles(srcDir: string, edges: [string, string, ...unknown[]][]): string[][];
export function checkTree(srcDir: string, ceiling?: Ceiling): string[];
export const CEILING_FILE: string;
export interface UnitFigures {
  levels: number;
  imports: number;
  pairs: number;
  borrowed: number;
  cycles: string[][];
}
export function unitGraph(srcDir: string, edges: [string, string, ...unknown[]][], layer?: string): UnitFigures;
export function checkWithFigures(srcDir: string, ceiling?: Ceiling): { found: string[]; figures: UnitFigures; borrowed: string[] };
