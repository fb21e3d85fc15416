// The window title: the todos in view, else the current agent's folders. One updater per page
// remembers the last title set, so the window is retitled only when the text changes.
import { useEffect } from 'react';
import { useQueries, useQuery } from '@tanstack/react-query';
import { createLogger } from '../../lib/logger';
import { setWindowTitle } from '../../lib/desktop/window';
import type { AgentSettings } from '../../lib/api/router';
import { useWorkspaceStore } from '../../entities/workspace';
import { useOpenChatTodoIds } from '../../features/windows';
import { todoQuery } from '../../entities/todos';
import { useViewStore } from '../../entities/projects';
import { useAppUser } from '../../entities/auth';
import { agentMachines, agentSettingsListQuery, globalAgentSettingsQuery, primaryMachine, useMachineCatalogue, type MachineCatalogue } from '../../entities/agents';
import type { GlobalAgentSettings } from '../../lib/api/router';

const log = createLogger('window-title');

export const APP_TITLE = 'Quellmoth';
const SUFFIX = ` - ${APP_TITLE}`;
const MAX_TITLE_CHARS = 60;

function firstLine(content: string): string {
  return content.split(/\r?\n/).find((l) => l.trim() !== '')?.trim() ?? '';
}

// Cut by characters, not UTF-16 units, so an emoji is never split.
function cut(text: string): string {
  const chars = Array.from(text);
  return chars.length > MAX_TITLE_CHARS ? `${chars.slice(0, MAX_TITLE_CHARS - 1).join('')}…` : text;
}

const folderName = (path: string) => path.replace(/[\\/]+$/, '').split(/[\\/]/).pop() || path;

export function computeWindowTitle(todoContents: string[], agentFolders: string[]): string {
  if (todoContents.length > 0) {
    const line = cut(firstLine(todoContents[0]!));
    const prefix = todoContents.length > 1 ? `(${todoContents.length}) ` : '';
    return line ? `${prefix}${line}${SUFFIX}` : `${prefix}${APP_TITLE}`;
  }
  if (agentFolders.length === 0) return APP_TITLE;
  return `${agentFolders.map(folderName).join(', ')}${SUFFIX}`;
}

// Every folder an agent works in, over its machines, each once.
export function agentWorkspaceFolders(agent: AgentSettings | undefined): string[] {
  const out: string[] = [];
  for (const config of Object.values(agent?.edgesMcpConfigs ?? {})) {
    for (const p of (config.quelmo_edge ?? config.quelmo)?.workspacePaths ?? []) if (!out.includes(p)) out.push(p);
  }
  return out;
}

// The folders the agent works in now: those of its primary machine (an online machine's own
// folders count for an agent that names none); with no machine online, every folder it names.
export function agentWorkFolders(agent: AgentSettings | undefined, global: GlobalAgentSettings | null | undefined, catalogue: MachineCatalogue): string[] {
  const primary = primaryMachine(agentMachines(agent, global, catalogue), catalogue.cloudId);
  return primary ? primary.folders : agentWorkspaceFolders(agent);
}

export interface TitleUpdater {
  update(title: string): Promise<void>;
  last(): string;
}

export function createTitleUpdater(setTitle: (title: string) => Promise<void> = setWindowTitle): TitleUpdater {
  let last = APP_TITLE;
  return {
    last: () => last,
    async update(title) {
      if (title === last) return;
      const previous = last;
      last = title;
      try {
        await setTitle(title);
      } catch (e) {
        // Not recorded as set: the next change of inputs tries again.
        if (last === title) last = previous;
        log.error('Failed to update window title:', e);
      }
    },
  };
}

const pageUpdater = createTitleUpdater();

// `openChatTodoIds`: the todos of the open chats, which count on the board and the new-todo page.
export function useWindowTitleUpdater(openChatTodoIds: readonly string[] = [], updater: TitleUpdater = pageUpdater): void {
  const activeTodoId = useWorkspaceStore((s) => s.activeTodoId);
  // The board is shown at "/", "/{view}" and the board routes alike: whenever no page is.
  const chatsCount = useWorkspaceStore((s) => s.activePage === null || s.activePage === 'new');
  const projectId = useViewStore((s) => s.projectId);
  const agentId = useAppUser((u) => (projectId ? u?.projectIdToAgentId?.[projectId] : undefined));
  const agents = useQuery({ ...agentSettingsListQuery(), enabled: false }).data;
  const global = useQuery({ ...globalAgentSettingsQuery(), enabled: false }).data;
  const catalogue = useMachineCatalogue(false);
  const ids = [...new Set([...(activeTodoId ? [activeTodoId] : []), ...(chatsCount ? openChatTodoIds : [])])];
  // Only what the screens have loaded: the title never fetches a todo of its own.
  const todos = useQueries({ queries: ids.map((id) => ({ ...todoQuery(id), enabled: false })) });
  const contents = todos.map((q) => q.data?.content).filter((c): c is string => typeof c === 'string');
  const agent = agents?.find((a) => a.id === agentId) ?? agents?.find((a) => a.isDefault);
  const title = computeWindowTitle(contents, agentWorkFolders(agent, global, catalogue));
  useEffect(() => {
    void updater.update(title);
  }, [title, updater]);
}

// The page's title: the active todo and the todos of the shown chat windows.
export function usePageWindowTitle(updater: TitleUpdater = pageUpdater): void {
  useWindowTitleUpdater(useOpenChatTodoIds(), updater);
}
