// A machine's workspace folder as the service accepts it: an absolute path (POSIX, or a drive
// or UNC path of Windows), without NUL, at most 1,024 characters; at most 32 per machine.
import { z } from 'zod';

export const workspacePath = z
  .string()
  .min(1)
  .max(1024)
  .refine((p) => !p.includes('\0'), 'Path contains NUL')
  .refine((p) => p.startsWith('/') || /^[A-Za-z]:[\\/]/.test(p) || p.startsWith('\\\\'), 'Path must be absolute');

export const workspacePathList = z.array(workspacePath).max(32);
