// The user's projects, loaded only when the caller needs them.
import { useQuery } from '@tanstack/react-query';
import { projectListQuery } from '../../projects';

export function useProjects(enabled = true) {
  return useQuery({ ...projectListQuery(), enabled });
}
