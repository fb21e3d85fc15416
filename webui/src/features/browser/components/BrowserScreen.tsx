// The "/browser" page: the todo browser full-screen on this application's native panes.
import { openNativePane } from '../panes/openNativePane';
import { BrowserPage } from './BrowserPage';

export function BrowserScreen() {
  return <BrowserPage openPane={openNativePane} />;
}
