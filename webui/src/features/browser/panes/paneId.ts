// Every opening of a pane gets an id of its own, also a second one for the same tab, so that late
// events of a destroyed pane never reach its successor.
let opened = 0;

export function nextPaneId(todoId: string, tabId: string): string {
  opened += 1;
  return `${todoId}:${tabId}:${opened}`;
}
