// What a group card and its rows may do, one object for every card: kept while nothing it closes
// over changes, so a card's memoised view stays asleep.
import { useMemo } from 'react';
import { UNSORTED_SLUG } from '../logic/groups';
import type { GroupActions } from './GroupCardView';
import type { BoardWrites } from './useBoardWrites';

export type GroupDialog = { kind: 'info' | 'star'; slug: string };

export function useGroupActions(opts: {
  projectId: string;
  readOnly: boolean;
  writes: BoardWrites;
  searchWords: readonly string[];
  toggleRows(slug: string): void;
  openDialog(dialog: GroupDialog): void;
  // What the writes close over besides the project.
  writer: { agentSettingsId: string | null; userId: string | null };
}): GroupActions {
  const { projectId, readOnly, writes, searchWords, toggleRows, openDialog, writer } = opts;
  const { proposals, create, autoGroup, upsert, removeSurface } = writes;
  return useMemo(
    () => ({
      projectId,
      readOnly,
      start: proposals.start,
      dismiss: proposals.dismiss,
      starting: proposals.starting,
      searchWords,
      create: (content, slug, start) => void create({ content, groupTag: slug === UNSORTED_SLUG ? null : slug, start }),
      toggleRows,
      info: (slug) => openDialog({ kind: 'info', slug }),
      star: (slug) => openDialog({ kind: 'star', slug }),
      autoGroup: () => void autoGroup.run(),
      setFlag: (slug, flag, on) => void upsert(slug, { [flag]: on }),
      removeSurface,
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the mutation hooks' calls are stable; what they close over is listed
    [projectId, readOnly, proposals.starting, searchWords, toggleRows, autoGroup, writer.agentSettingsId, writer.userId],
  );
}
