// The registry's reads beside its templates: packs, per-template statistics and meta.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const packsQuery = () => trpc.todoRegistry.listPacks.queryOptions({});
export const templateStatsQuery = () => trpc.todoRegistry.getAllStats.queryOptions({});
export const templateMetaQuery = () => trpc.todoRegistry.getAllTemplateMeta.queryOptions({});

export const usePacks = () => useQuery(packsQuery());
export const useTemplateStats = () => useQuery(templateStatsQuery());
export const useTemplateMeta = () => useQuery(templateMetaQuery());
