// An S3 remote from the user's keys: the keys reach the machine only in the command's environment.
import { quotePosix } from '../../../lib/shell/quote';

export const S3_MS = 45_000;

export interface S3Form {
  accessKeyId: string;
  secretAccessKey: string;
  region: string;
  sessionToken: string;
}

export const S3_REQUIRED = 'Enter an access key ID, secret access key, and AWS region.';

export function s3FormError(f: S3Form): string | null {
  return f.accessKeyId.trim() && f.secretAccessKey.trim() && f.region.trim() ? null : S3_REQUIRED;
}

export function s3Environment(f: S3Form): Record<string, string> {
  const env: Record<string, string> = {
    RCLONE_S3_PROVIDER: 'AWS',
    RCLONE_S3_ENV_AUTH: 'false',
    RCLONE_S3_ACCESS_KEY_ID: f.accessKeyId.trim(),
    RCLONE_S3_SECRET_ACCESS_KEY: f.secretAccessKey.trim(),
    RCLONE_S3_REGION: f.region.trim(),
  };
  if (f.sessionToken.trim()) env.RCLONE_S3_SESSION_TOKEN = f.sessionToken.trim();
  return env;
}

// Checks the keys by listing buckets without any configuration file (exit 2 when refused), then
// writes the remote's section into rclone's configuration with the shell's own printf, so the
// keys never become a process argument that other users of the machine could read.
export function s3ConnectCommand(remote: string): string {
  const name = quotePosix(remote);
  return [
    'rclone --config /dev/null lsd :s3: >/dev/null 2>&1 || exit 2',
    'umask 077',
    'conf=$(rclone config file 2>/dev/null | tail -n 1) && [ -n "$conf" ] || exit 1',
    'mkdir -p "$(dirname "$conf")" || exit 1',
    `{ printf '\\n[%s]\\ntype = s3\\nprovider = AWS\\nenv_auth = false\\naccess_key_id = %s\\nsecret_access_key = %s\\nregion = %s\\n' ${name} "$RCLONE_S3_ACCESS_KEY_ID" "$RCLONE_S3_SECRET_ACCESS_KEY" "$RCLONE_S3_REGION"` +
      ` && if [ -n "$RCLONE_S3_SESSION_TOKEN" ]; then printf 'session_token = %s\\n' "$RCLONE_S3_SESSION_TOKEN"; fi; } >> "$conf" || exit 1`,
    `rclone config show ${name} >/dev/null 2>&1 || exit 1`,
  ].join('\n');
}

export const newS3RemoteName = (uuid: string) => `s3_${uuid.replace(/-/g, '')}`;

// What the user reads after the S3 command: null when connected.
export function s3Outcome(r: { exitCode: number | null } | null): string | null {
  if (!r) return 'Could not confirm S3 setup. Check that the host is online and refresh connections before trying again.';
  if (r.exitCode === 0) return null;
  if (r.exitCode === 2) return 'S3 access check failed. Check the credentials, region, and s3:ListAllMyBuckets permission.';
  if (r.exitCode === null) return 'The host did not finish connecting. Refresh connections before trying again.';
  return 'Could not configure S3. Check that rclone is installed and its config is writable.';
}
