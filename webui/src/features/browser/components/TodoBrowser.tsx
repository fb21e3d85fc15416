// A todo's browser in the main area of the desktop application, until the todo page's side panel
// holds it: the todo's tabs on native panes, served to its agent by the CDP session.
import { openNativePane } from '../panes/openNativePane';
import { BrowserPage } from './BrowserPage';

export function TodoBrowser({ todoId }: { todoId: string }) {
  return <BrowserPage todoId={todoId} openPane={openNativePane} landmark={false} />;
}
