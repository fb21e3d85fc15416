// The board's items in their order, each with its weight: the work (the scheduled card, the
// groups, the surfaces outside any group, the card that makes a group) and the system items
// (masthead, wall card, machines).
import { useMemo } from 'react';
import type { BoardSurface, Device, Wait } from '../../../lib/api/router';
import type { LayoutItem } from '../logic/columns';
import { BOARD_CARD_WEIGHT, CHROME_WEIGHTS, NEW_GROUP_WEIGHT, isChromeCard, mastheadWeight, scheduledWeight } from '../logic/weights';
import type { BoardItem } from './types';
import type { GroupEntry } from './useGroupItems';

const DEVICE_WEIGHT = 3;
const ADD_DEVICE_WEIGHT = 2;

export interface WeighedItems {
  items: BoardItem[];
  weights: LayoutItem[];
}

function weighed(): WeighedItems & { add(item: BoardItem, weight: number): void } {
  const items: BoardItem[] = [];
  const weights: LayoutItem[] = [];
  return {
    items,
    weights,
    add(item, weight) {
      items.push(item);
      weights.push({ key: item.key, weight });
    },
  };
}

export function useWorkItems(opts: {
  groups: readonly GroupEntry[];
  waits: readonly Wait[] | undefined;
  surfaces: readonly BoardSurface[] | undefined;
  searching: boolean;
  filtered: boolean;
  readOnly: boolean;
}): WeighedItems {
  const { groups, waits, surfaces, searching, filtered, readOnly } = opts;
  return useMemo(() => {
    const { items, weights, add } = weighed();
    const waitList = waits ?? [];
    if (waitList.length && !searching) add({ kind: 'scheduled', key: 'scheduled' }, scheduledWeight(waitList));
    for (const g of groups) add(g.item, g.weight);
    if (!searching) {
      for (const s of surfaces ?? []) if (s.group == null) add({ kind: 'surface', key: `surface:${s.id}`, surfaceId: s.id }, BOARD_CARD_WEIGHT);
    }
    if (!readOnly && !searching && !filtered) add({ kind: 'new-group', key: 'new-group' }, NEW_GROUP_WEIGHT);
    return { items, weights };
  }, [groups, waits, surfaces, searching, filtered, readOnly]);
}

export function useSystemItems(opts: {
  devices: readonly Device[] | undefined;
  devicesFailed: boolean;
  mastheadOpen: boolean;
  openWallCard: unknown;
  brand: boolean;
  searching: boolean;
  readOnly: boolean;
}): WeighedItems {
  const { devices, devicesFailed, mastheadOpen, openWallCard, brand, searching, readOnly } = opts;
  return useMemo(() => {
    const { items, weights, add } = weighed();
    if (searching) return { items, weights };
    const online = (devices ?? []).filter((x) => x.status === 'ONLINE');
    if (mastheadOpen) add({ kind: 'masthead', key: 'masthead' }, mastheadWeight({ brand, deviceTiles: online.length > 0 }));
    if (isChromeCard(openWallCard)) add({ kind: 'chrome', key: `chrome:${openWallCard}`, card: openWallCard }, CHROME_WEIGHTS[openWallCard]);
    // A machine list that failed is not an empty one: the board says so rather than show none.
    if (!devices && devicesFailed) add({ kind: 'devices-failed', key: 'devices-failed' }, DEVICE_WEIGHT);
    for (const d of online) add({ kind: 'device', key: `device:${d.id}`, deviceId: d.id, name: d.name }, DEVICE_WEIGHT);
    if (!readOnly) add({ kind: 'add-device', key: 'add-device' }, ADD_DEVICE_WEIGHT);
    return { items, weights };
  }, [devices, devicesFailed, mastheadOpen, openWallCard, brand, searching, readOnly]);
}
