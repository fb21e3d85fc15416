export const ROOT_CMAKELISTS: string;
export function cmakeProjectVersion(text: string): string | null;
export function appVersion(env?: Record<string, string | undefined>, cmakeLists?: string): string;
