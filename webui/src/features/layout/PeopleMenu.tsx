// Whose todos to show: everyone, only me, or chosen members of the project.
import type { ProjectMember } from '../../lib/api/router';
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../components/ui/dropdown-menu';
import { togglePerson, type PeopleSelection } from '../../entities/todos';
import { PeopleIcon } from './icons';

// The current user first.
export function orderedMembers(members: readonly ProjectMember[], meId: string | undefined): ProjectMember[] {
  return [...members].sort((a, b) => Number(b.userId === meId) - Number(a.userId === meId));
}

export function PeopleMenuItems({
  members,
  meId,
  selected,
  onChange,
  perMember,
}: {
  members: readonly ProjectMember[];
  meId: string | undefined;
  selected: PeopleSelection;
  onChange(next: PeopleSelection): void;
  perMember: 'check' | 'only';
}) {
  const ids = members.map((m) => m.userId);
  return (
    <>
      <DropdownMenuLabel>Show todos from</DropdownMenuLabel>
      <DropdownMenuItem onSelect={() => onChange(undefined)}>Everyone</DropdownMenuItem>
      {meId ? <DropdownMenuItem onSelect={() => onChange(ids.length > 1 ? [meId] : undefined)}>Only me</DropdownMenuItem> : null}
      <DropdownMenuSeparator />
      {orderedMembers(members, meId).map((m) => {
        const name = m.name || m.email || 'Member';
        return perMember === 'check' ? (
          <DropdownMenuCheckboxItem
            key={m.userId}
            checked={!selected || selected.includes(m.userId)}
            onSelect={(e) => e.preventDefault()}
            onCheckedChange={() => onChange(togglePerson(selected, m.userId, ids))}
          >
            {name}
            {m.userId === meId ? ' (you)' : ''}
          </DropdownMenuCheckboxItem>
        ) : (
          <DropdownMenuItem key={m.userId} onSelect={() => onChange(ids.length > 1 ? [m.userId] : undefined)}>
            Show only {name}
          </DropdownMenuItem>
        );
      })}
    </>
  );
}

// The sidebar's button beside "TODOs".
export function PeopleFilterButton(props: {
  members: readonly ProjectMember[];
  meId: string | undefined;
  selected: PeopleSelection;
  onChange(next: PeopleSelection): void;
}) {
  const label = props.selected ? `Showing ${props.selected.length} of ${props.members.length} people` : 'Whose todos to show';
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="icon-button" aria-label={label} title={label} data-active={props.selected ? true : undefined}>
          <PeopleIcon />
          {props.selected ? <span className="icon-count">{`${props.selected.length}/${props.members.length}`}</span> : null}
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <PeopleMenuItems {...props} perMember="only" />
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
