// How the panel opens a tab's pane: the native panes client in the desktop application, a fake
// one in tests.
import type { openNativePane } from '../panes/openNativePane';

export type OpenPane = typeof openNativePane;
