import { describe, expect, it } from 'vitest';
import { checkWorkspacePath } from './workspacePath';

describe('the workspace paths a snippet may have read', () => {
  it.each([
    ['/etc/passwd', 'absolute path'],
    ['\\Windows\\win.ini', 'absolute path'],
    ['\\\\server\\share\\x', 'absolute path'],
    ['C:\\Users\\nova\\secret.txt', 'absolute path'],
    ['c:/Users/nova/secret.txt', 'absolute path'],
    ['C:secret.txt', 'drive or scheme prefix'],
    ['file:///etc/passwd', 'drive or scheme prefix'],
    ['~/.ssh/id_rsa', 'home folder reference'],
    ['~nova/.ssh/id_rsa', 'home folder reference'],
    ['%7e/.ssh/id_rsa', 'home folder reference'],
    ['../secret.png', 'climbs out of the workspace'],
    ['img/../../secret.png', 'climbs out of the workspace'],
    ['img\\..\\..\\secret.png', 'climbs out of the workspace'],
    ['%2e%2e/%2e%2e/etc/passwd', 'climbs out of the workspace'],
    ['.%2E/secret.png', 'climbs out of the workspace'],
    ['%2fetc/passwd', 'encoded path separator'],
    ['..%2f..%2fetc%2fpasswd', 'encoded path separator'],
    ['img%5c..%5csecret.png', 'encoded path separator'],
    ['%252e%252e/secret.png', 'encoded twice'],
    ['%e0%a4%a/x.png', 'malformed percent-encoding'],
    ['img/a.png%00.jpg', 'control or invisible character'],
    ['img/\u202egnp.exe', 'control or invisible character'],
    ['./', 'names no file'],
    ['%20', 'empty path'],
  ])('%s is refused: %s', (raw, reason) => {
    expect(checkWorkspacePath(raw)).toEqual({ ok: false, path: raw, reason });
  });

  it.each([
    ['charts/week.png', 'charts/week.png'],
    ['./charts/week.png', 'charts/week.png'],
    ['charts//week.png', 'charts/week.png'],
    ['charts\\week.png', 'charts/week.png'],
    ['my%20chart.png', 'my chart.png'],
    ['notes/v1.2..final.txt', 'notes/v1.2..final.txt'],
    ['...', '...'],
    ['a~b/c.png', 'a~b/c.png'],
  ])('%s is read as %s', (raw, path) => {
    expect(checkWorkspacePath(raw)).toEqual({ ok: true, path });
  });
});
