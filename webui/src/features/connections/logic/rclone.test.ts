import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { accountOf, folderOpCommand, parseListing, parseRemotes, rcloneStatus, remoteDisplayName, userInfoCommand, type RcloneProvider } from './rclone';
import { checkOauthPaste } from './oauthPaste';
import { s3ConnectCommand, s3Environment, s3Outcome } from './rcloneS3';

const drive: RcloneProvider = { key: 'drive', label: 'Google Drive', remoteName: 'gdrive', rcloneType: 'drive', authType: 'oauth', userInfoCmd: 'rclone about {{REMOTE}}: --json', mkdir: 'rclone mkdir {{TARGET}}', delete: 'rclone purge {{TARGET}}' };
const s3: RcloneProvider = { key: 's3', label: 'Amazon S3', remoteName: 's3', rcloneType: 's3', authType: 'credentials' };

describe('the remote list', () => {
  it('reads the JSON form and the long form, colour codes removed, each remote with its provider', () => {
    const json = '\x1b[32m[{"name":"gdrive","type":"drive","description":""},{"name":"store","type":"quellmoth"},{"name":"s3_ab","type":"s3","description":"Backups"}]\x1b[0m\n';
    const long = 'gdrive:       drive\nstore:        quellmoth\n';
    for (const out of [json, long]) {
      const remotes = parseRemotes(out, [drive, s3]);
      expect(remotes.map((r) => [r.name, r.type, r.provider?.key ?? null])).toEqual(
        out === json
          ? [
              ['gdrive', 'drive', 'drive'],
              ['store', 'quellmoth', null],
              ['s3_ab', 's3', 's3'],
            ]
          : [
              ['gdrive', 'drive', 'drive'],
              ['store', 'quellmoth', null],
            ],
      );
    }
  });

  it("does not count the service's own storage as an account", () => {
    expect(rcloneStatus(parseRemotes('store: quellmoth\n', [drive]))).toEqual({ installed: true, authenticated: false, statusOutput: 'store: quellmoth' });
    expect(rcloneStatus(parseRemotes('store: quellmoth\ngdrive: drive\n', [drive])).authenticated).toBe(true);
  });
});

describe('display names of remotes', () => {
  it.each([
    [{ name: 'gdrive', description: 'Team drive', provider: drive }, 'Team drive'],
    [{ name: 'gdrive', provider: drive }, 'Google Drive'],
    [{ name: 'gdrive:', provider: drive }, 'Google Drive'],
    [{ name: 'gdrive-ann@example.com', provider: drive }, 'Google Drive (ann@example.com)'],
    [{ name: 'gdrive-work', provider: drive }, 'Google Drive work'],
    [{ name: 'photos', provider: drive }, 'photos'],
    [{ name: 'other:', provider: null }, 'other'],
  ])('%j -> %s', (remote, name) => expect(remoteDisplayName(remote)).toBe(name));

  it('asks for the account only of a plain remote name, and keeps only an e-mail address', () => {
    expect(userInfoCommand(drive, 'gdrive_2')).toBe('rclone about gdrive_2: --json');
    expect(userInfoCommand(drive, 'gdrive-ann@x.com')).toBeNull();
    expect(userInfoCommand(drive, "a';rm -rf ~")).toBeNull();
    expect(userInfoCommand(s3, 's3_ab')).toBeNull();
    expect(accountOf('  ann@example.com\n')).toBe('ann@example.com');
    expect(accountOf('unknown')).toBeNull();
  });
});

describe('browsing', () => {
  it('lists folders first, then by name', () => {
    const out = JSON.stringify([
      { Name: 'b.txt', Path: 'b.txt', IsDir: false },
      { Name: 'z', Path: 'z', IsDir: true },
      { Name: 'a.txt', Path: 'a.txt', IsDir: false },
      { Name: 'c', Path: 'c', IsDir: true },
    ]);
    expect(parseListing(out).map((e) => e.Name)).toEqual(['c', 'z', 'a.txt', 'b.txt']);
  });

  it('quotes the target into the template and refuses an operation the provider lacks', () => {
    expect(folderOpCommand(drive, 'mkdir', 'gdrive', "it's $HOME/`x`")).toBe(`rclone mkdir 'gdrive:it'\\''s $HOME/\`x\`'`);
    expect(() => folderOpCommand(s3, 'delete', 's3_ab', 'x')).toThrow('rclone delete not supported for Amazon S3');
  });
});

describe('a pasted sign-in address', () => {
  it.each([
    ['not a url', "Paste the full address from the browser's address bar."],
    ['http://127.0.0.1:53682/?state=abc', 'That address has no sign-in code — copy it after approving access.'],
    ['http://127.0.0.1:53682/?code=c1', 'That address has no sign-in code — copy it after approving access.'],
    ['http://127.0.0.1:53682/?state=other&code=c1', 'That address belongs to another sign-in attempt — copy the one from this connect.'],
  ])('%s is refused: %s', (text, message) => expect(checkOauthPaste(text, 'abc')).toEqual({ ok: false, message }));

  it('takes the code, or the error description (cut to 500), else the error, else "denied"', () => {
    expect(checkOauthPaste(' http://127.0.0.1:53682/?state=abc&code=c1 ', 'abc')).toEqual({ ok: true, code: 'c1', state: 'abc' });
    const long = 'x'.repeat(600);
    expect(checkOauthPaste(`http://localhost/?state=abc&error=access_denied&error_description=${long}`, 'abc')).toEqual({ ok: true, state: 'abc', error: long.slice(0, 500) });
    expect(checkOauthPaste('http://localhost/?state=abc&error=access_denied', 'abc')).toEqual({ ok: true, state: 'abc', error: 'access_denied' });
  });
});

// The S3 command run by a real shell against a fake rclone that takes one key pair.
describe('connecting S3', () => {
  const dir = mkdtempSync(join(tmpdir(), 'qlm-s3-'));
  afterAll(() => rmSync(dir, { recursive: true, force: true }));
  const conf = join(dir, 'conf', 'rclone.conf');
  const argsLog = join(dir, 'args.log');
  writeFileSync(
    join(dir, 'rclone'),
    `#!/bin/sh
printf '%s\\n' "$*" >> '${argsLog}'
case "$*" in
  *'lsd :s3:'*) [ "$RCLONE_S3_ACCESS_KEY_ID" = AKIAGOOD ] && [ "$RCLONE_S3_SECRET_ACCESS_KEY" = 'sec ret$' ] || { echo 'AccessDenied' >&2; exit 1; } ;;
  'config file') echo 'Configuration file is stored at:'; echo '${conf}' ;;
  config\\ show*) grep -q "^\\[$3\\]" '${conf}' ;;
esac
`,
  );
  chmodSync(join(dir, 'rclone'), 0o755);
  const run = (secret: string) => {
    const env = { PATH: `${dir}:/usr/bin:/bin`, ...s3Environment({ accessKeyId: 'AKIAGOOD', secretAccessKey: secret, region: 'eu-west-1', sessionToken: '' }) };
    try {
      execFileSync('/bin/sh', ['-c', s3ConnectCommand('s3_0123')], { env, stdio: 'pipe' });
      return { exitCode: 0 };
    } catch (e) {
      return { exitCode: (e as { status: number }).status };
    }
  };

  it('reports bad credentials as the access check, not as the configuration', () => {
    const r = run('wrong');
    expect(r.exitCode).toBe(2);
    expect(s3Outcome(r)).toBe('S3 access check failed. Check the credentials, region, and s3:ListAllMyBuckets permission.');
  });

  it('writes the remote with good credentials, the keys in no process argument', () => {
    expect(run('sec ret$')).toEqual({ exitCode: 0 });
    const written = readFileSync(conf, 'utf8');
    expect(written).toContain('[s3_0123]\ntype = s3\nprovider = AWS\nenv_auth = false\naccess_key_id = AKIAGOOD\nsecret_access_key = sec ret$\nregion = eu-west-1\n');
    const args = readFileSync(argsLog, 'utf8');
    expect(args).not.toContain('sec ret$');
    expect(args).not.toContain('AKIAGOOD');
  });

  it.each([
    [{ exitCode: 1 }, 'Could not configure S3. Check that rclone is installed and its config is writable.'],
    [{ exitCode: null }, 'The host did not finish connecting. Refresh connections before trying again.'],
    [null, 'Could not confirm S3 setup. Check that the host is online and refresh connections before trying again.'],
  ])('other outcomes: %j', (r, message) => expect(s3Outcome(r)).toBe(message));
});
