// The composer's mention picker: which commands a typed "@" offers, choosing one with the keys or
// the pointer, and the source turned off in the settings.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, screen, within } from '@testing-library/react';
import type { ReactElement } from 'react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders, testQueryClient } from '../../../testing/render';
import { todoQuery } from '../../../entities/todos';
import { setUserRecord } from '../../../entities/auth';
import type { Skill, Workspace } from '../utils/expandCommand';
import { commandNames, matchCommands, mentionQuery } from './matching';
import { enabledMentionSources } from '../../../entities/settings';

const listed = vi.hoisted(() => ({ workspace: null as Workspace | null, skills: [] as Skill[], calls: 0 }));
vi.mock('../api/sendApi', async (original) => ({
  ...(await original<typeof import('../api/sendApi')>()),
  firstWorkspace: async () => listed.workspace,
  expandContext: () => ({
    workspace: listed.workspace,
    listSkills: async () => {
      listed.calls++;
      return listed.skills;
    },
    readFile: async () => null,
  }),
}));

const { Composer } = await import('../components/Composer');

configure({ asyncUtilTimeout: 5000 });

// A todo's chat, whose sends run commands.
function chat(node?: (composer: ReactElement) => ReactElement) {
  const qc = testQueryClient();
  qc.setQueryData(todoQuery('t1').queryKey, { id: 't1', projectId: 'p1', content: 'x', status: 'RUNNING' as const, createdAt: 1, lastActivityAt: 1, agentSettingsId: 'a1', messages: [] });
  const composer = <Composer todoId="t1" projectId="p1" />;
  return renderWithProviders(node ? node(composer) : composer, qc);
}

const skill = (name: string, kind = 'command', scope?: string): Skill => ({ name, kind, path: `/w/.cmds/${name}.md`, scope });

describe('what a typed mention offers', () => {
  it.each([
    ['@', ''],
    ['@de', 'de'],
    ['@ops/deploy.v2', 'ops/deploy.v2'],
    ['@deploy ', null],
    ['hello @de', null],
    ['', null],
    ['@de\nx', null],
  ])('%j -> %j', (text, query) => {
    expect(mentionQuery(text)).toBe(query);
  });

  it('lists each command once, the repository one kept, skills left out; prefix matches first', () => {
    const names = commandNames([skill('Deploy', 'command', 'user'), skill('deploy', 'command', 'repository'), skill('lint', 'skill'), skill('redeploy'), skill('build')]);
    expect(names).toEqual(['build', 'deploy', 'redeploy']);
    expect(matchCommands(names, 'DEP')).toEqual(['deploy', 'redeploy']);
    expect(matchCommands(names, '')).toEqual(names);
  });

  it('reads the settings list of turned-off sources defensively', () => {
    expect([...enabledMentionSources(undefined)]).toEqual(['commands']);
    expect([...enabledMentionSources(['commands'])]).toEqual([]);
    expect([...enabledMentionSources('commands')]).toEqual(['commands']);
    expect([...enabledMentionSources(['files', 7])]).toEqual(['commands']);
  });
});

beforeEach(() => {
  localStorage.clear();
  listed.workspace = { kind: 'device', id: 'laptop', folders: ['/w'] };
  listed.skills = [skill('deploy'), skill('design-review'), skill('build')];
  listed.calls = 0;
  setUserRecord({ settings: {} });
});
afterEach(cleanup);

describe('the picker in the composer', () => {
  it('offers the matching commands after "@", moves with the arrows and puts the chosen one in', async () => {
    chat();
    const field = screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field, '@de');
    const list = await screen.findByRole('listbox', { name: 'Workspace commands' });
    expect(within(list).getAllByRole('option').map((o) => [o.textContent, o.getAttribute('aria-selected')])).toEqual([
      ['@deploy', 'true'],
      ['@design-review', 'false'],
    ]);
    expect(field.getAttribute('aria-activedescendant')).toBe(within(list).getAllByRole('option')[0]!.id);
    await userEvent.keyboard('{ArrowDown}{Enter}');
    expect((field as HTMLTextAreaElement).value).toBe('@design-review ');
    expect(screen.queryByRole('listbox')).toBeNull();
    await userEvent.type(field, '@b');
    expect((field as HTMLTextAreaElement).value, 'a mention only begins a message').toBe('@design-review @b');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('a click chooses; Escape closes the list without reaching the page, until the text changes', async () => {
    const outside = vi.fn();
    chat((composer) => <div onKeyDown={(e) => e.key === 'Escape' && outside()}>{composer}</div>);
    const field = screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field, '@');
    expect(within(await screen.findByRole('listbox')).getAllByRole('option').map((o) => o.textContent)).toEqual(['@build', '@deploy', '@design-review']);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(outside).not.toHaveBeenCalled();
    await userEvent.type(field, 'b');
    fireEvent.click(await screen.findByRole('option', { name: '@build' }));
    expect((field as HTMLTextAreaElement).value).toBe('@build ');
    expect(listed.calls, 'the list is read once and kept').toBe(1);
  });

  it.each([
    ['no workspace folder', () => (listed.workspace = null), 'This agent has no workspace folder with commands.'],
    ['no commands', () => (listed.skills = [skill('lint', 'skill')]), 'No commands in this workspace.'],
  ])('says so when there are %s', async (_name, arrange, text) => {
    arrange();
    chat();
    await userEvent.type(screen.getByRole('textbox', { name: 'Message' }), '@');
    expect((await screen.findByRole('status')).textContent).toBe(text);
  });

  it.each([
    ['the source is turned off', () => (setUserRecord({ settings: { disabledMentionSources: ['commands'] } }), chat())],
    // A new todo is sent as typed: no command runs from it.
    ['the composer makes new todos', () => renderWithProviders(<Composer variant="cta" projectId="p1" />)],
  ])('offers nothing, and reads nothing, when %s', async (_name, arrange) => {
    arrange();
    const field = screen.getByRole('textbox', { name: 'Message' });
    await userEvent.type(field, '@de');
    await userEvent.keyboard('{ArrowDown}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
    expect(listed.calls).toBe(0);
    expect((field as HTMLTextAreaElement).value).toBe('@de');
  });
});
