// Sign-ins end to end: the tool cards of the connections panel in a page environment, the
// stand-in backend over its real RPC, and the real bridge agent running the tests' fake login
// tools. A link the login hands to $BROWSER is shown and, once approved, the login completes; a
// typed key reaches the tool and nothing else: not the agent's run frames, not any process's
// command line, not a file or log on the machine, not the page's console.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { StandIn } from '../../testing/standin';
import { FAKE_TOOLS_BIN, type BridgeAgent } from '../../testing/bridgeAgent';
import { startAgentMachine, type AgentMachine } from '../../testing/agentMachine';
import { renderWithProviders } from '../../testing/render';
import { queryClient } from '../../lib/api/queryClient';
import { ToolConnectionsPanel } from '.';
import { type PanelMachine } from '../../entities/connections';
import { toolCatalog, type MachineTools } from '../../entities/tools';

configure({ asyncUtilTimeout: 60_000 });

const KEY = 'qk-7f3a9c21e8b64d05';
let standIn: StandIn;
let env: AgentMachine;
let agent: BridgeAgent;
let machine: PanelMachine;
let tmp: string;
let approvals: http.Server;
let approveBase: string;
const consoleLines: string[] = [];

// The page the sign-in link opens: approving there is what the fake login waits for.
function approvalServer(): Promise<http.Server> {
  const server = http.createServer((req, res) => {
    const m = /^\/approve\/(\w+)$/.exec(req.url ?? '');
    if (m && agent) {
      fs.mkdirSync(path.join(agent.home, '.qm-fake'), { recursive: true });
      fs.writeFileSync(path.join(agent.home, '.qm-fake', `${m[1]}.approved`), '');
    }
    res.end(m ? 'Approved. You can close this tab.' : 'not found');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Every file under `dir` whose bytes hold `needle`.
function filesHolding(dir: string, needle: string): string[] {
  const out: string[] = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...filesHolding(p, needle));
    else if (e.isFile() && fs.readFileSync(p).includes(needle)) out.push(p);
  }
  return out;
}

beforeAll(async () => {
  for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
    const original = console[level];
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      consoleLines.push(args.map(String).join(' '));
      original(...args);
    });
  }
  approvals = await approvalServer();
  approveBase = `http://127.0.0.1:${(approvals.address() as { port: number }).port}`;
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qlm-login-e2e-'));
  // The link tool under a name of this run's own: starting a sign-in stops every earlier login of
  // the same tool on the machine, and other runs on this machine sign in to the catalogue's.
  const own = `qm-fake-link-${path.basename(tmp).slice(-6).replace(/[^A-Za-z0-9]/g, 'x')}`;
  fs.mkdirSync(path.join(tmp, 'bin'));
  fs.symlinkSync(path.join(FAKE_TOOLS_BIN, 'qm-fake-link'), path.join(tmp, 'bin', own));
  Object.assign(toolCatalog['qm-fake-link']!, { binName: own, loginCmd: `${own} login`, statusCmd: `${own} status`, logoutCmd: `${own} logout {{ACCOUNT}}` });
  env = await startAgentMachine('login-box', {
    path: [path.join(tmp, 'bin'), FAKE_TOOLS_BIN],
    env: { TMPDIR: tmp, QM_FAKE_APPROVE_URL: approveBase, QM_FAKE_EXPECTED_KEY: KEY },
  });
  ({ standIn, agent } = env);
  const { device } = env;
  // The tools these cases do not sign in to are known not to be there, so their cards stay quiet.
  const tools: MachineTools = {};
  for (const key of Object.keys(toolCatalog)) if (key !== 'qm-fake-link' && key !== 'qm-fake-key') tools[key] = { installed: false };
  machine = { id: device.id, kind: 'bridge', name: 'login-box', online: true, os: 'Linux', arch: 'x86_64', tools };
});

afterAll(async () => {
  cleanup();
  await env?.close();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  approvals?.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const card = (label: string) => screen.findByRole('listitem', { name: label });
const loginFolders = () => fs.readdirSync(tmp).filter((n) => n.startsWith('qlm-login.'));

it('shows the link a login handed to $BROWSER, and the login completes once approved there', async () => {
  const opened: string[] = [];
  vi.stubGlobal('open', (url: string) => (opened.push(url), null));
  const user = userEvent.setup();
  renderWithProviders(<ToolConnectionsPanel machine={machine} context={{ onPrompt: () => undefined }} initialTab="tools" />, queryClient());
  const link = within(await card('Fake link login'));
  await user.click(await link.findByRole('button', { name: 'Connect Fake link login →' }));

  const shown = await link.findByRole('link', { name: 'Open Fake link login ↗' });
  expect(shown.getAttribute('href')).toBe(`${approveBase}/approve/link`);
  expect(opened).toEqual([`${approveBase}/approve/link`]);
  expect(link.getByRole('status').textContent).toContain('Approve in the tab that opened.');
  // While it runs, the login's files sit in one private folder of its own.
  const [folder] = loginFolders();
  expect(fs.statSync(path.join(tmp, folder!)).mode & 0o777).toBe(0o700);

  // The user approves in the tab that opened.
  expect(await (await fetch(shown.getAttribute('href')!)).text()).toContain('Approved');
  await link.findByText('link-user', {}, { timeout: 60_000 });
  expect(link.queryByRole('link', { name: 'Open Fake link login ↗' })).toBeNull();
  await vi.waitFor(() => expect(loginFolders()).toEqual([]), { timeout: 30_000 });
  expect(fs.readdirSync(os.tmpdir()).filter((n) => n.startsWith('qm-fake-link-login-'))).toEqual([]);
});

it('hands a typed key to the tool in its environment, and nowhere else', async () => {
  await standIn.control('bridge/received', { clear: true });
  const user = userEvent.setup();
  renderWithProviders(<ToolConnectionsPanel machine={machine} context={{ onPrompt: () => undefined }} initialTab="tools" />, queryClient());
  const keyCard = within(await card('Fake API key'));
  await user.click(await keyCard.findByRole('button', { name: 'Connect Fake API key →' }));
  const form = within(await keyCard.findByRole('form', { name: 'Credentials' }));
  await user.type(form.getByRole('textbox', { name: 'username' }), 'ana');
  const secret = form.getByLabelText('api_key', { selector: 'input' });
  expect(secret.getAttribute('type')).toBe('password');
  await user.type(secret, KEY);
  await user.click(form.getByRole('button', { name: 'Connect' }));
  await keyCard.findByText('ana', { selector: '.cap-badge' }, { timeout: 60_000 });

  // The tool had the key (it signs in only with the expected one) and saw its own and every
  // ancestor's command line: the key is in none of them.
  const cmdlines = fs.readFileSync(path.join(agent.home, '.qm-fake', 'key.cmdlines'), 'utf8');
  expect(cmdlines).toMatch(/qm-fake-key login/);
  expect(cmdlines.split('\n').length).toBeGreaterThan(2);
  expect(cmdlines).not.toContain(KEY);
  // What the agent sent back, every frame whole, with the output decoded.
  const { messages } = await standIn.control<{ messages: { type: string; data?: string }[] }>('bridge/received');
  expect(messages.some((m) => m.type === 'step_done')).toBe(true);
  const frames = JSON.stringify(messages) + messages.map((m) => (m.type === 'output' && m.data ? Buffer.from(m.data, 'base64').toString() : '')).join('');
  expect(frames).toContain('Signed in as ana');
  expect(frames).not.toContain(KEY);
  // The agent's log, every file left on the machine (run scripts, the tool's state), the page's
  // console and what the page shows.
  expect(agent.stderr()).not.toContain(KEY);
  expect(filesHolding(agent.home, KEY)).toEqual([]);
  expect(filesHolding(tmp, KEY)).toEqual([]);
  expect(consoleLines.join('\n')).not.toContain(KEY);
  expect(document.body.innerHTML).not.toContain(KEY);
});
