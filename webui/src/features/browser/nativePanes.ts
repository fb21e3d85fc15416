// The pane opener the panel uses in the desktop application.
import type { OpenPane } from './panes';

export const openPane: OpenPane = () => Promise.reject(new Error('native panes are not available'));
