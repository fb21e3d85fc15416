// An agent's reference documents against the stand-in: a picked file is uploaded for the agent
// and listed with its size; a refused save takes the list back; removing one saves the rest.
// (The limits are checked before any upload: ContextDocuments.test.ts.)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { scaled, shoot, startHarness, until } from './harness.mjs';
import { chooseInMenu, signedInPage } from './board.mjs';

let h;
before(async () => {
  h = await startHarness();
});
after(async () => h?.close());

test('reference documents are uploaded, listed and removed; a refused save is taken back', { timeout: scaled(120_000) }, async () => {
  const page = await signedInPage(h, 'newcomer@quellmoth.test');
  await chooseInMenu(page, 'button', 'Agents');
  const dialog = page.getByRole('dialog', { name: 'Agents' });
  await dialog.getByRole('button', { name: '+ New agent' }).click();
  await dialog.getByRole('heading', { name: 'New Agent' }).waitFor({ timeout: scaled(15_000) });
  const section = dialog.getByRole('region', { name: 'Reference documents' });
  const files = section.getByLabel('Reference document files');
  const agentDocs = async () => {
    const { agents } = await h.control('model.dump');
    return agents.filter((a) => a.name === 'New Agent').at(-1)?.contextDocuments ?? [];
  };

  await files.setInputFiles([{ name: 'brief.md', mimeType: 'text/markdown', buffer: Buffer.from('# Launch brief\nShip in May.\n') }]);
  const list = section.getByRole('list', { name: 'Reference documents' });
  await list.getByText('brief.md').waitFor({ timeout: scaled(20_000) });
  await list.getByText('28 B').waitFor();
  const saved = await until(async () => ((await agentDocs()).length === 1 ? agentDocs() : null), 'the saved document');
  assert.equal(saved[0].originalName, 'brief.md');
  assert.equal(saved[0].fileSize, 28);
  const { attachments } = await h.control('attachments.list');
  assert.ok(attachments.some((a) => a.attachmentId === saved[0].id && a.originalName === 'brief.md'), 'the file was uploaded');
  await section.scrollIntoViewIfNeeded();
  await shoot(page, 'agent-documents');

  await h.control('model.fail', { path: 'agentSettings.update' });
  await list.getByRole('button', { name: 'Remove brief.md' }).click();
  await page.getByText('Failed to update agent', { exact: true }).first().waitFor();
  await list.getByText('brief.md').waitFor();
  await list.getByRole('button', { name: 'Remove brief.md' }).click();
  await section.getByText(/^No reference documents/).waitFor();
  await until(async () => (await agentDocs()).length === 0, 'the emptied list saved');
  await page.context().close();
});
