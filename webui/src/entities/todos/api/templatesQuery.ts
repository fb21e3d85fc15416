// The registry's templates, all categories: a template link looks its template up among them.
import { useQuery } from '@tanstack/react-query';
import { trpc } from '../../../lib/api/trpc';

export const templatesQuery = () => trpc.todoRegistry.listTemplates.queryOptions({ category: 'all' }, { retry: false });

export function useTemplates() {
  return useQuery(templatesQuery());
}
