// The route tree: the root, the main layout (the application's providers) and under it the shell
// layout, which draws the signed-in application from the workspace state, so most of its routes
// carry only their guard. Old and alternative todo addresses are replaced, so the back button skips
// them. The screens are loaded on demand, so the sign-in dialog does not wait for their code.
//
// No loader here calls the backend: the main layout's sign-in gate comes first, and nothing is
// asked of the backend before a session exists. Screens read their queries through the same
// options factories once it does.
import { createRoute, lazyRouteComponent, notFound, redirect } from '@tanstack/react-router';
import { isTodoId, isViewId } from '../../lib/ids';
import { isMobileShell } from '../../lib/desktop/setting';
import { MainLayout } from '../MainLayout';
import { rootRoute } from './root';
import { BROWSER_PATH, THINKING_ORBS_PATH } from './outsideGate';
import { LazyShellRoute } from './shellChunk';
import { animateSearch, brandSearch, couponSearch, newTodoSearch, registrySearch } from './search';

const DOWNLOAD_CLIENTS = new Set(['app', 'bridge', 'cli', 'edge', 'embed', 'extension', 'ide']);

function needViewId({ params }: { params: { viewId: string } }) {
  if (!isViewId(params.viewId)) throw notFound();
}

function needTodoId({ params }: { params: { todoId: string } }) {
  if (!isTodoId(params.todoId)) throw notFound();
}

function toTodo({ params }: { params: { todoId: string; viewId?: string } }): never {
  if (!isTodoId(params.todoId) || (params.viewId !== undefined && !isViewId(params.viewId))) throw notFound();
  throw redirect({ to: '/t/$todoId', params: { todoId: params.todoId }, replace: true });
}

export const mainRoute = createRoute({ getParentRoute: () => rootRoute, id: 'main', component: MainLayout });

// Drawn only inside the sign-in gate: the gate's own fallback shows while the code comes.
export const shellRoute = createRoute({ getParentRoute: () => mainRoute, id: 'shell', component: LazyShellRoute });

const shell = <P extends string>(path: P) => createRoute({ getParentRoute: () => shellRoute, path });

export const indexRoute = shell('/');
export const boardRoute = shell('/board');
export const viewRoute = createRoute({ getParentRoute: () => shellRoute, path: '/$viewId/', beforeLoad: needViewId });
export const viewBoardRoute = createRoute({ getParentRoute: () => shellRoute, path: '/$viewId/board', beforeLoad: needViewId });
export const todoRoute = createRoute({ getParentRoute: () => shellRoute, path: '/t/$todoId', beforeLoad: needTodoId });
export const viewTodoRoute = createRoute({ getParentRoute: () => shellRoute, path: '/$viewId/$todoId', beforeLoad: toTodo });

const newTodoPrefill = lazyRouteComponent(() => import('./LinkScreens'), 'NewTodoPrefill');
export const newRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: '/new',
  validateSearch: newTodoSearch,
  component: newTodoPrefill,
});
export const viewNewRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: '/$viewId/new',
  beforeLoad: needViewId,
  validateSearch: newTodoSearch,
  component: newTodoPrefill,
});
export const brandRoute = createRoute({ getParentRoute: () => shellRoute, path: '/brand', validateSearch: brandSearch });
export const viewBrandRoute = createRoute({
  getParentRoute: () => shellRoute,
  path: '/$viewId/brand',
  beforeLoad: needViewId,
  validateSearch: brandSearch,
});
export const registryRoute = createRoute({ getParentRoute: () => shellRoute, path: '/todos', validateSearch: registrySearch });

// The mobile shell sells no plans; its account pages start at the usage.
const noPlansOnMobile = () => {
  if (isMobileShell()) throw redirect({ to: '/usage', replace: true });
};
export const billingRoute = createRoute({ getParentRoute: () => shellRoute, path: '/billing', beforeLoad: noPlansOnMobile });
export const planRoute = createRoute({ getParentRoute: () => shellRoute, path: '/plan', beforeLoad: noPlansOnMobile });
export const usageRoute = shell('/usage');
export const teamRoute = shell('/team');
export const couponRoute = createRoute({ getParentRoute: () => shellRoute, path: '/coupon', validateSearch: couponSearch });
export const shellOnlyRoute = shell('/shell');
export const downloadsRoute = shell('/downloads/');

export const oldTodoRoute = createRoute({ getParentRoute: () => mainRoute, path: '/todo/$todoId', beforeLoad: toTodo });
export const oldTodosRoute = createRoute({ getParentRoute: () => mainRoute, path: '/todos/$todoId', beforeLoad: toTodo });
export const oldViewTodoRoute = createRoute({ getParentRoute: () => mainRoute, path: '/todo/$viewId/$todoId', beforeLoad: toTodo });

export const downloadsLayoutRoute = createRoute({
  getParentRoute: () => mainRoute,
  id: 'downloads',
  component: lazyRouteComponent(() => import('./LinkScreens'), 'DownloadsLayout'),
});
export const downloadRoute = createRoute({
  getParentRoute: () => downloadsLayoutRoute,
  path: '/downloads/$client',
  beforeLoad: ({ params }) => {
    if (!DOWNLOAD_CLIENTS.has(params.client)) throw notFound();
  },
  component: lazyRouteComponent(() => import('./LinkScreens'), 'DownloadScreen'),
});

export const claimRoute = createRoute({
  getParentRoute: () => mainRoute,
  path: '/claim/$token',
  component: lazyRouteComponent(() => import('./LinkScreens'), 'ClaimLinkScreen'),
});
export const shareRoute = createRoute({
  getParentRoute: () => mainRoute,
  path: '/share/$shareId',
  validateSearch: animateSearch,
  component: lazyRouteComponent(() => import('./LinkScreens'), 'ShareLinkScreen'),
});
export const templateRoute = createRoute({
  getParentRoute: () => mainRoute,
  path: '/template/$templateId',
  validateSearch: animateSearch,
  component: lazyRouteComponent(() => import('./LinkScreens'), 'TemplateLinkScreen'),
});

// Outside the application's providers.
export const browserRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: BROWSER_PATH,
  component: lazyRouteComponent(() => import('./BrowserRoute'), 'BrowserRoute'),
});
export const thinkingOrbsRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: THINKING_ORBS_PATH,
  component: lazyRouteComponent(() => import('./ThinkingOrbs'), 'ThinkingOrbs'),
});

export const routeTree = rootRoute.addChildren([
  mainRoute.addChildren([
    shellRoute.addChildren([
      indexRoute,
      boardRoute,
      viewRoute,
      viewBoardRoute,
      todoRoute,
      viewTodoRoute,
      newRoute,
      viewNewRoute,
      brandRoute,
      viewBrandRoute,
      registryRoute,
      billingRoute,
      planRoute,
      usageRoute,
      teamRoute,
      couponRoute,
      shellOnlyRoute,
      downloadsRoute,
    ]),
    oldTodoRoute,
    oldTodosRoute,
    oldViewTodoRoute,
    downloadsLayoutRoute.addChildren([downloadRoute]),
    claimRoute,
    shareRoute,
    templateRoute,
  ]),
  browserRoute,
  thinkingOrbsRoute,
]);
