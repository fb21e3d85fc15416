// The board of todos: group cards in columns, dragging between groups, group order, automatic
// grouping, the emergency stop and the other views. The persisted UI settings are entities/board.
export { BoardView } from './components/BoardView';
