// The files the todo changed, with the contents a refresh read since (dropped for another todo).
import { useCallback, useEffect, useState } from 'react';
import type { FileChange } from '../../../lib/api/router';
import { useChangedFiles } from '../components/ChangesView';

export function useTodoFiles(todoId: string, changes: FileChange[] | undefined) {
  const [refreshed, setRefreshed] = useState<Record<string, string>>({});
  useEffect(() => setRefreshed({}), [todoId]);
  const files = useChangedFiles(changes, refreshed);
  const onRefreshed = useCallback((next: Record<string, string>) => setRefreshed((r) => ({ ...r, ...next })), []);
  return { files, onRefreshed };
}
