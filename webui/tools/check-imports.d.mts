export function place(srcDir: string, file: string): { layer: string; feature?: string; isIndex?: boolean };
export function violation(srcDir: string, from: string, to: string): string | null;
export function importSpecifiers(file: string, code: string): string[];
export function checkTree(srcDir: string): string[];
