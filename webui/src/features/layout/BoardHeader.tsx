// The board's header: the project's title, its filters and their chips, the view switch, the
// activity counters and the project search. Only the counters follow every write into the list
// (a drop, a push): the parts beside them are drawn again when what they show changes.
import { memo, useRef } from 'react';
import { ProjectActions as ProjectActionsView } from './ProjectActions';
import type { Project, ProjectMember, TodoPage } from '../../lib/api/router';
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../components/ui/dropdown-menu';
import {
  STATUS_FILTERS,
  VIEW_MODES,
  effectiveViewMode,
  normalizeStatusFilter,
  offeredViewModesOf,
  togglePerson,
  type IsSetupAgent,
  type PeopleSelection,
  type StatusFilterId,
  type ViewModeId,
} from '../../entities/todos';
import { orderedMembers, PeopleMenuItems } from './PeopleMenu';
import { ProjectSearch as ProjectSearchView } from './ProjectSearch';
import { useLayoutStore } from '../../entities/layout';
import { useUiStore } from '../../entities/board';
import { useClaimStore } from '../../entities/projects';
import { useWindowReserve } from '../../entities/windows';
import { headerCounts, type HeaderCounts } from './headerCounts';

interface HeaderProps {
  project: Project | undefined;
  // The list's loaded pages, as the cache holds them.
  pages: readonly TodoPage[];
  hasMorePages: boolean;
  members: ProjectMember[];
  meId: string | undefined;
  people: PeopleSelection;
  onPeople(next: PeopleSelection): void;
  isSetupAgent: IsSetupAgent;
  readOnly: boolean;
  // The todos are still on their way: the counters wait rather than show zeros.
  loading?: boolean;
  projectId: string | null;
}

const statusLabel = (id: StatusFilterId) => STATUS_FILTERS.find((f) => f.id === id)!.label;

type CountedProps = HeaderProps & { counts: HeaderCounts };
type StatusCounts = HeaderCounts['status'];

const ProjectActions = memo(ProjectActionsView);
const ProjectSearch = memo(ProjectSearchView);

// The last counts while they keep their figures: the menu they go to is then not drawn again.
function useSameCounts(next: StatusCounts): StatusCounts {
  const kept = useRef(next);
  const old = kept.current;
  if (STATUS_FILTERS.some((f) => old[f.id] !== next[f.id])) kept.current = next;
  return kept.current;
}

const FilterMenu = memo(function FilterMenu(props: Pick<HeaderProps, 'members' | 'meId' | 'people' | 'onPeople'> & { counts: StatusCounts; disabled: boolean }) {
  const { starredOnly, showArchivedGroups, set } = useLayoutStore();
  const { boardStatus, setUi } = useUiStore();
  const filter = normalizeStatusFilter(boardStatus);
  const counts = props.counts;
  const active = Number(filter !== 'all') + Number(starredOnly) + Number(Boolean(props.people)) + Number(showArchivedGroups);
  const withPeople = props.members.length >= 2;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" disabled={props.disabled} title={props.disabled ? 'Board filters do not apply to global search' : undefined}>
          {active ? `Filter (${active} active)` : 'Filter'}
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuLabel>Status</DropdownMenuLabel>
        <DropdownMenuRadioGroup value={filter} onValueChange={(v) => setUi({ boardStatus: normalizeStatusFilter(v) })}>
          {STATUS_FILTERS.map((f) => (
            <DropdownMenuRadioItem key={f.id} value={f.id}>
              <span className="menu-item-label">{f.label}</span>
              <span className="menu-item-count">{counts[f.id]}</span>
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
        <DropdownMenuSeparator />
        {withPeople ? (
          <>
            <PeopleMenuItems members={props.members} meId={props.meId} selected={props.people} onChange={props.onPeople} perMember="check" />
            <DropdownMenuSeparator />
          </>
        ) : null}
        <DropdownMenuCheckboxItem checked={starredOnly} onCheckedChange={(v) => set({ starredOnly: v === true })}>
          Starred only
        </DropdownMenuCheckboxItem>
        <DropdownMenuCheckboxItem checked={showArchivedGroups} onCheckedChange={(v) => set({ showArchivedGroups: v === true })}>
          Show archived groups
        </DropdownMenuCheckboxItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem
          disabled={!active}
          onSelect={() => {
            set({ starredOnly: false, showArchivedGroups: false });
            setUi({ boardStatus: 'all' });
            props.onPeople(undefined);
          }}
        >
          Clear filters
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
});

const FilterChips = memo(function FilterChips({ people, onPeople, members }: Pick<HeaderProps, 'people' | 'onPeople' | 'members'>) {
  const { starredOnly, showArchivedGroups, set } = useLayoutStore();
  const { boardStatus, setUi } = useUiStore();
  const filter = normalizeStatusFilter(boardStatus);
  const chips: { label: string; clear(): void }[] = [];
  if (filter !== 'all') chips.push({ label: statusLabel(filter), clear: () => setUi({ boardStatus: 'all' }) });
  if (starredOnly) chips.push({ label: 'Starred', clear: () => set({ starredOnly: false }) });
  if (people) chips.push({ label: `${people.length} of ${members.length} people`, clear: () => onPeople(undefined) });
  if (showArchivedGroups) chips.push({ label: 'Archived groups', clear: () => set({ showArchivedGroups: false }) });
  if (!chips.length) return null;
  return (
    <ul className="filter-chips" aria-label="Active filters">
      {chips.map((c) => (
        <li key={c.label} className="chip">
          {c.label}
          <button type="button" className="chip-remove" aria-label={`Remove ${c.label} filter`} onClick={c.clear}>
            ×
          </button>
        </li>
      ))}
    </ul>
  );
});

// The views offered, as the modes' ids joined: a string, which a write that keeps them keeps.
const ViewSwitch = memo(function ViewSwitch({ offeredIds }: { offeredIds: string }) {
  const { boardViewMode, setUi } = useUiStore();
  if (!offeredIds) return null;
  const offered = offeredIds.split(',') as ViewModeId[];
  const mode = effectiveViewMode(boardViewMode, offered);
  return (
    <div className="view-switch" role="group" aria-label="Board view">
      {VIEW_MODES.filter((m) => offered.includes(m.id)).map((m) => (
        <button key={m.id} type="button" title={m.title} aria-pressed={mode === m.id} onClick={() => setUi({ boardViewMode: m.id })}>
          {m.label}
        </button>
      ))}
    </div>
  );
});

function ActivityCounters(props: CountedProps) {
  const { boardStatus, setUi } = useUiStore();
  const filter = normalizeStatusFilter(boardStatus);
  const counts = props.counts.activity;
  const ids = props.members.map((m) => m.userId);
  const pick = (id: StatusFilterId) => setUi({ boardStatus: filter === id ? 'all' : id });
  const counters: [StatusFilterId, number, string][] = [
    ['running', counts.running, 'running'],
    ['needs', counts.needs, 'need you'],
    ['done', counts.doneToday, 'done today'],
  ];
  return (
    <div className="activity">
      {props.members.length > 1 ? (
        <ul className="member-avatars" aria-label="Members">
          {orderedMembers(props.members, props.meId).map((m) => {
            const shown = !props.people || props.people.includes(m.userId);
            const name = `${m.name || m.email || 'Member'}${m.userId === props.meId ? ' (you)' : ''}`;
            return (
              <li key={m.userId}>
                <button
                  type="button"
                  className="avatar"
                  data-hidden={shown ? undefined : true}
                  aria-pressed={shown}
                  aria-label={`${name}. ${shown ? 'Click to hide their todos' : 'Click to show their todos'}`}
                  title={`${name}: ${shown ? 'Click to hide their todos' : 'Click to show their todos'}`}
                  onClick={() => props.onPeople(togglePerson(props.people, m.userId, ids))}
                >
                  {(m.name || m.email || '?').slice(0, 1).toUpperCase()}
                </button>
              </li>
            );
          })}
        </ul>
      ) : null}
      {counters.map(([id, n, label]) => (
        <button
          key={id}
          type="button"
          className="counter"
          data-kind={id}
          aria-pressed={filter === id}
          aria-busy={props.loading || undefined}
          disabled={props.loading}
          onClick={() => pick(id)}
        >
          {props.loading ? <span className="counter-value counter-loading" aria-hidden="true" /> : <span className="counter-value">{n}</span>} {label}
        </button>
      ))}
    </div>
  );
}

export function BoardHeader(props: HeaderProps) {
  // The windows stay below the header.
  const reserve = useWindowReserve('header');
  const searching = useLayoutStore((s) => s.searchText.trim() !== '');
  // A shared project being claimed is not among the user's projects yet: the claim names it, and
  // the banner leads back to the claim after its dialog was closed.
  const claim = useClaimStore((s) => (props.readOnly && props.projectId && s.claim?.seedProjectId === props.projectId ? s.claim : null));
  const title = props.project?.name ?? claim?.name;
  const counts = headerCounts(props.pages, props.isSetupAgent);
  const statusCounts = useSameCounts(counts.status);
  const offered = offeredViewModesOf(counts.loaded, props.hasMorePages, () => props.pages.flatMap((p) => p.items));
  return (
    <header className="board-header" ref={reserve}>
      <div className="board-header-row">
        <div className="board-title-row">
          {title ? <h1 className="board-title">{title}</h1> : <div className="title-skeleton" aria-busy="true" />}
          {!props.readOnly ? <ProjectActions project={props.project} isOwner={Boolean(props.project && props.project.ownerId === props.meId)} /> : null}
        </div>
        <div className="board-tools">
          {props.project ? <ProjectSearch projectId={props.project.id} /> : null}
          <ViewSwitch offeredIds={offered.join(',')} />
          <FilterMenu members={props.members} meId={props.meId} people={props.people} onPeople={props.onPeople} counts={statusCounts} disabled={searching} />
        </div>
      </div>
      <div className="board-header-row">
        {!props.readOnly && !searching ? <ActivityCounters {...props} counts={counts} /> : null}
        {claim ? (
          <p className="read-only-note claim-banner">
            You’re previewing this workspace —{' '}
            <button type="button" className="link-button" onClick={() => useClaimStore.getState().openClaimDialog()}>
              claim it to make it yours
            </button>
          </p>
        ) : props.readOnly ? (
          <p className="read-only-note">Read-only preview.</p>
        ) : null}
        <FilterChips people={props.people} onPeople={props.onPeople} members={props.members} />
      </div>
    </header>
  );
}
