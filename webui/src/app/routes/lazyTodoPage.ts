// The todo page (chat, side panel, browser) stays out of the start chunk: the workspace and the
// floating windows load it on first use.
import { lazy } from 'react';

export const TodoPage = lazy(() => import('../../features/todo-page').then((m) => ({ default: m.TodoPage })));
