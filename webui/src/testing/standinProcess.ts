// The stand-in backend as a child process, for tests that run in a page environment (jsdom),
// where the backend's own module loading does not work in-process. Same face as startStandIn.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { standInClient, type StandIn } from './standinClient';

// Tests run from webui/ (a page environment gives modules no file: address to resolve from).
const SERVER = path.resolve(process.cwd(), '../tests/backend/server.js');

export function startStandInProcess(lifetimeSeconds = 600): Promise<StandIn> {
  const child = spawn(process.execPath, [SERVER, '--exit-with-stdin', '--lifetime', String(lifetimeSeconds)], { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error('the stand-in did not start within 30 s'));
    }, 30_000);
    child.once('exit', (code) => reject(new Error(`the stand-in ended with ${code}`)));
    child.stdout!.on('data', (d: Buffer) => {
      out += d.toString();
      const m = /READY (\{.*\})\n/.exec(out);
      if (!m) return;
      clearTimeout(timer);
      const { port } = JSON.parse(m[1]!) as { port: number };
      resolve(
        standInClient(
          `http://127.0.0.1:${port}`,
          () =>
            new Promise<void>((done) => {
              if (child.exitCode !== null) return done();
              child.once('exit', () => done());
              child.stdin!.end();
            }),
        ),
      );
    });
  });
}
