// What a new socket may have missed: the pushes sent while the page had none. The lists the
// realtime layer patches are asked again on each reconnection; the open todos catch up through
// their own new subscriptions, the devices and edges through the data provider.
import { trpc } from '../api/trpc';
import { invalidate } from './cache';

export function refreshRealtimeLists(): void {
  for (const key of [
    trpc.project.list.pathKey(),
    trpc.todo.list.pathKey(),
    trpc.todo.listChildren.pathKey(),
    trpc.project.groups.pathKey(),
    trpc.project.surfaces.pathKey(),
    trpc.hexGrid.listGrids.pathKey(),
    trpc.feed.list.pathKey(),
    trpc.activationOffer.list.pathKey(),
    trpc.device.cloud.pathKey(),
  ]) {
    invalidate(key);
  }
}
