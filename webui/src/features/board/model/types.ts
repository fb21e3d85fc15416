// What the board's model hands its views: the filters it is computed under, the group cards as
// shown, and the items the columns are packed from.
import type { Todo } from '../../../lib/api/router';
import type { PeopleSelection } from '../../../entities/todos';
import type { GroupCard } from '../logic/groups';
import type { ChromeCardId } from '../logic/weights';

export interface BoardFilters {
  searchText: string;
  starredOnly: boolean;
  showArchived: boolean;
  people: PeopleSelection;
}

export interface ShownGroup {
  card: GroupCard;
  rows: Todo[];
  hidden: number;
  expanded: boolean;
  // Expanded by the user, and would hide rows again when collapsed.
  canCollapse: boolean;
  hitRows: Map<string, string[]>;
}

export type BoardItem =
  | { kind: 'scheduled'; key: string }
  | { kind: 'group'; key: string; group: ShownGroup }
  | { kind: 'surface'; key: string; surfaceId: string }
  | { kind: 'new-group'; key: string }
  | { kind: 'masthead'; key: string }
  | { kind: 'chrome'; key: string; card: ChromeCardId }
  | { kind: 'device'; key: string; deviceId: string; name: string }
  | { kind: 'devices-failed'; key: string }
  | { kind: 'add-device'; key: string };

export type GroupItem = BoardItem & { kind: 'group' };
