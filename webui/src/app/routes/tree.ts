// The route tree: the root, the main layout (the application's providers) and under it the shell
// layout, which draws the signed-in application; screens fill the shell from the path.
import { createRoute, lazyRouteComponent, notFound, redirect } from '@tanstack/react-router';
import { isTodoId, isViewId } from '../../lib/ids';
import { MainLayout } from '../MainLayout';
import { rootRoute } from './root';

export const mainRoute = createRoute({ getParentRoute: () => rootRoute, id: 'main', component: MainLayout });

// Loaded after sign-in, so the sign-in dialog does not wait for the application's code.
export const shellRoute = createRoute({
  getParentRoute: () => mainRoute,
  id: 'shell',
  component: lazyRouteComponent(() => import('../AppShell'), 'AppShell'),
});

export const indexRoute = createRoute({ getParentRoute: () => shellRoute, path: '/' });

export const todoRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: '/t/$todoId',
  beforeLoad: ({ params }) => {
    if (!isTodoId(params.todoId)) throw notFound();
  },
});

export const viewRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: '/$viewId/',
  beforeLoad: ({ params }) => {
    if (!isViewId(params.viewId)) throw notFound();
  },
});

// An old todo address: replaced, so the back button skips it.
export const oldTodoRoute = createRoute({
  getParentRoute: () => mainRoute,
  path: '/todo/$todoId',
  beforeLoad: ({ params }) => {
    if (!isTodoId(params.todoId)) throw notFound();
    throw redirect({ to: '/t/$todoId', params: { todoId: params.todoId }, replace: true });
  },
});

export const routeTree = rootRoute.addChildren([
  mainRoute.addChildren([shellRoute.addChildren([indexRoute, todoRoute, viewRoute]), oldTodoRoute]),
]);
