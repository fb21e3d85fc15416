// The "/browser" page: the todo browser full-screen on this application's native panes.
import { openPane } from '../nativePanes';
import { BrowserPage } from './BrowserPage';

export function BrowserScreen() {
  return <BrowserPage openPane={openPane} />;
}
