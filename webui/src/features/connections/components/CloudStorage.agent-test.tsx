// Cloud storage end to end: the connections panel's storage tab in a page environment, the
// stand-in backend over its real RPC, and the real bridge agent running a fake rclone that keeps
// its remotes in an INI file as the real one does. The remotes and their accounts are read, S3
// keys are checked and written with the keys in no program argument, and a remote is browsed.
import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { StandIn } from '../../../testing/standin';
import { FAKE_TOOLS_BIN, type BridgeAgent } from '../../../testing/bridgeAgent';
import { startAgentMachine, type AgentMachine } from '../../../testing/agentMachine';
import { renderWithProviders } from '../../../testing/render';
import { queryClient } from '../../../lib/api/queryClient';
import type { PanelMachine } from '../../../entities/connections';
import { ToolConnectionsPanel } from './ToolConnectionsPanel';

configure({ asyncUtilTimeout: 60_000 });

const SECRET = 'good $ecret';
let standIn: StandIn;
let env: AgentMachine;
let agent: BridgeAgent;
let machine: PanelMachine;

const rcloneConf = () => path.join(agent.home, '.config', 'rclone', 'rclone.conf');
const rcloneArgs = () => fs.readFileSync(path.join(agent.home, '.fake-rclone-args'), 'utf8');

beforeAll(async () => {
  env = await startAgentMachine('storage-box', { path: [path.join(FAKE_TOOLS_BIN, 'panel')] });
  ({ standIn, agent } = env);
  const { device } = env;
  machine = { id: device.id, kind: 'bridge', name: device.name, online: true, tools: null };
  fs.mkdirSync(path.dirname(rcloneConf()), { recursive: true });
  fs.writeFileSync(rcloneConf(), '[gdrive]\ntype = drive\nscope = drive\n\n[store]\ntype = quellmoth\n');
});

afterAll(async () => {
  cleanup();
  await env?.close();
});

it('reads the remotes with their accounts, connects S3 only with keys that work, browses and disconnects', async () => {
  const user = userEvent.setup();
  renderWithProviders(<ToolConnectionsPanel machine={machine} context={{ onPrompt: () => undefined }} initialTab="storage" />, queryClient());
  const drive = within(await screen.findByRole('region', { name: 'Google Drive' }));
  await drive.findByText('1 connected');
  // The account behind the remote, from the provider's user-info command.
  await drive.findByText('ann@example.com');
  // The service's own storage is no account of the user's.
  expect(screen.queryByRole('region', { name: 'Other storage' })).toBeNull();

  const s3 = within(screen.getByRole('region', { name: 'Amazon S3' }));
  await user.click(s3.getByRole('button', { name: 'Connect Amazon S3' }));
  const form = within(s3.getByRole('form', { name: 'Connect Amazon S3' }));
  await user.click(form.getByRole('button', { name: 'Connect' }));
  await form.findByText('Enter an access key ID, secret access key, and AWS region.');
  await user.type(form.getByRole('textbox', { name: 'Access key ID' }), 'AKIAPANELTEST');
  await user.type(form.getByLabelText('Secret access key', { selector: 'input' }), 'wrong');
  await user.type(form.getByRole('textbox', { name: 'Region' }), 'eu-west-1');
  await user.click(form.getByRole('button', { name: 'Connect' }));
  await form.findByText('S3 access check failed. Check the credentials, region, and s3:ListAllMyBuckets permission.');
  expect(fs.readFileSync(rcloneConf(), 'utf8')).not.toContain('type = s3');

  const secret = form.getByLabelText('Secret access key', { selector: 'input' });
  await user.clear(secret);
  await user.type(secret, SECRET);
  await user.click(form.getByRole('button', { name: 'Connect' }));
  await s3.findByText('1 connected');
  const conf = fs.readFileSync(rcloneConf(), 'utf8');
  expect(conf).toMatch(/\[s3_[0-9a-f]{32}\]\ntype = s3\nprovider = AWS\nenv_auth = false\naccess_key_id = AKIAPANELTEST\nsecret_access_key = good \$ecret\nregion = eu-west-1\n/);
  // rclone never had a key as an argument; the agent neither logged nor sent one back.
  expect(rcloneArgs()).toMatch(/lsd :s3:/);
  expect(rcloneArgs()).not.toContain('ecret');
  expect(rcloneArgs()).not.toContain('AKIAPANELTEST');
  expect(agent.stderr()).not.toContain(SECRET);
  const { messages } = await standIn.control<{ messages: { type: string; data?: string }[] }>('bridge/received');
  expect(messages.some((m) => m.type === 'step_done')).toBe(true);
  const frames = JSON.stringify(messages) + messages.map((m) => (m.type === 'output' && m.data ? Buffer.from(m.data, 'base64').toString() : '')).join('');
  expect(frames).not.toContain(SECRET);
  expect(document.body.innerHTML).not.toContain(SECRET);

  // Browsing: folders first, then by name; a folder name with a slash is refused on the page.
  await user.click(drive.getByRole('button', { name: 'Browse' }));
  const files = within(await screen.findByRole('region', { name: 'Files in Google Drive' }));
  await vi.waitFor(() => expect(files.getAllByRole('listitem').map((li) => li.textContent)).toEqual(['📁 archive×', '📁 reports×', '📄 notes.txt×']), { timeout: 60_000 });
  await user.click(files.getByRole('button', { name: '📁 reports' }));
  await files.findByText('📄 q1.pdf');
  await user.type(files.getByRole('textbox', { name: 'New folder name' }), 'a/b');
  await user.click(files.getByRole('button', { name: 'New folder' }));
  await files.findByText('Folder name cannot contain "/"');
  await user.clear(files.getByRole('textbox', { name: 'New folder name' }));
  await user.type(files.getByRole('textbox', { name: 'New folder name' }), "it's Q2");
  await user.click(files.getByRole('button', { name: 'New folder' }));
  await vi.waitFor(() => expect(rcloneArgs()).toContain("mkdir gdrive:reports/it's Q2"), { timeout: 60_000 });

  // Disconnecting S3 removes its remote from the configuration.
  await user.click(s3.getByRole('button', { name: 'Disconnect' }));
  await s3.findByText('Not connected');
  expect(fs.readFileSync(rcloneConf(), 'utf8')).not.toContain('type = s3');
  expect(fs.readFileSync(rcloneConf(), 'utf8')).toContain('[gdrive]');
});
