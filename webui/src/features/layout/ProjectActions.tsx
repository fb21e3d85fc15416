// The board's project menu: a new project, and renaming or deleting the one shown (deleting is
// its owner's alone).
import { useState } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useRouter } from '@tanstack/react-router';
import type { Project } from '../../lib/api/router';
import { trpc } from '../../lib/api/trpc';
import { errorText } from '../../lib/errors';
import { NameDialog } from '../../components/ui/name-dialog';
import { ConfirmDialog } from '../../components/ui/confirm-dialog';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../components/ui/dropdown-menu';

type Asking = null | 'create' | 'rename' | 'delete';

export function ProjectActions({ project, isOwner }: { project: Project | undefined; isOwner: boolean }) {
  const [asking, setAsking] = useState<Asking>(null);
  const [error, setError] = useState('');
  const qc = useQueryClient();
  const router = useRouter();
  const listKey = trpc.project.list.queryKey({});
  const done = () => {
    setAsking(null);
    setError('');
    void qc.invalidateQueries({ queryKey: listKey });
  };
  const failed = (e: unknown) => setError(errorText(e));
  const create = useMutation(trpc.project.create.mutationOptions({ onSuccess: (p) => (done(), void router.navigate({ to: '/$viewId', params: { viewId: p.id } })), onError: failed }));
  const rename = useMutation(trpc.project.update.mutationOptions({ onSuccess: done, onError: failed }));
  const remove = useMutation(trpc.project.delete.mutationOptions({ onSuccess: () => (done(), void router.navigate({ to: '/' })), onError: failed }));
  const busy = create.isPending || rename.isPending || remove.isPending;
  const ask = (what: Asking) => {
    setError('');
    setAsking(what);
  };
  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <button type="button" className="icon-button" aria-label="Project options">
            ⋯
          </button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start">
          <DropdownMenuItem onSelect={() => ask('create')}>New project…</DropdownMenuItem>
          {project ? <DropdownMenuItem onSelect={() => ask('rename')}>Rename project…</DropdownMenuItem> : null}
          {project && isOwner ? <DropdownMenuItem onSelect={() => ask('delete')}>Delete project…</DropdownMenuItem> : null}
        </DropdownMenuContent>
      </DropdownMenu>
      {asking === 'create' ? <NameDialog title="New project" label="Project name" initial="" busy={busy} error={error} onSave={(name) => create.mutate({ name })} onCancel={() => setAsking(null)} /> : null}
      {asking === 'rename' && project ? (
        <NameDialog title="Rename project" label="Project name" initial={project.name} busy={busy} error={error} onSave={(name) => rename.mutate({ projectId: project.id, name })} onCancel={() => setAsking(null)} />
      ) : null}
      {asking === 'delete' && project ? (
        <ConfirmDialog title={`Delete “${project.name}”?`} confirmLabel="Delete project" busy={busy} onCancel={() => setAsking(null)} onConfirm={() => remove.mutate({ projectId: project.id })}>
          <p>The project and its todos are removed for everyone in it.</p>
          {error ? (
            <p className="form-error" role="alert">
              {error}
            </p>
          ) : null}
        </ConfirmDialog>
      ) : null}
    </>
  );
}
