// One logger per module name. Only errors reach the console of a shipped build; information and
// warnings are printed while logging is enabled (development builds, or tests that switch it on).
// A module whose warnings are its only report of a failure (a pane that could not be placed, the
// agent's browser that could not connect) prints them in every build.
let enabled = import.meta.env.DEV;

export function setLoggingEnabled(on: boolean): void {
  enabled = on;
}

export interface Logger {
  debug(...args: unknown[]): void;
  info(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

export function createLogger(module: string, { warnAlways = false }: { warnAlways?: boolean } = {}): Logger {
  const prefix = `[${module}]`;
  return {
    debug: (...args) => {
      if (enabled) console.debug(prefix, ...args);
    },
    info: (...args) => {
      if (enabled) console.info(prefix, ...args);
    },
    warn: (...args) => {
      if (enabled || warnAlways) console.warn(prefix, ...args);
    },
    error: (...args) => console.error(prefix, ...args),
  };
}
