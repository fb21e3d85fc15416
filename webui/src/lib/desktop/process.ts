// What the desktop application's process was started with: its arguments, its working folder
// and its environment. Outside the desktop application there are none; a failure of the native
// side is logged and reads as none.
import { createLogger } from '../logger';
import { invoke, invokeOrNull } from './ipc';
import { isDesktop } from './setting';

const log = createLogger('desktop');

// The process arguments, the program's path first.
export async function getCliArgs(): Promise<string[]> {
  if (!isDesktop()) {
    log.info('Process arguments exist only in the desktop application');
    return [];
  }
  const args: unknown = await invokeOrNull('get_cli_args');
  return Array.isArray(args) ? args.map(String) : [];
}

// Empty when unknown.
export async function getCurrentWorkingDirectory(): Promise<string> {
  if (!isDesktop()) return '';
  const cwd: unknown = await invokeOrNull('get_current_working_directory');
  return typeof cwd === 'string' ? cwd : '';
}

// null for a variable that is unset or empty.
export async function getEnvVar(name: string): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    const value: unknown = await invoke('get_env_var', { name });
    if (typeof value !== 'string' || value === '') return null;
    // The value itself may be a secret; only its presence is worth a log line.
    log.info(`Environment variable ${name} is set`);
    return value;
  } catch (e) {
    log.error(`Failed to get environment variable ${name}:`, e);
    return null;
  }
}
