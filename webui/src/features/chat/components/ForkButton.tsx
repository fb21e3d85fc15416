// Forking a chat: a small form for the new session's focus; the new todo runs the hand-over
// command with the two extra allow rules it needs.
import { useState, type KeyboardEvent } from 'react';
import { Popover, PopoverContent, PopoverTrigger } from '../../../components/ui/popover';
import { useWorkspaceStore } from '../../../entities/workspace';
import { useForkTodo } from '../hooks/useForkTodo';
import { ForkIcon } from './icons';

export interface ForkButtonProps {
  todoId: string;
  projectId: string;
  agentSettingsId: string | null;
  position: number;
}

export function ForkButton({ todoId, projectId, agentSettingsId, position }: ForkButtonProps) {
  const [open, setOpen] = useState(false);
  const [focus, setFocus] = useState('');
  const { fork, pending } = useForkTodo();
  const submit = async () => {
    if (pending) return;
    const newTodoId = await fork({ todoId, position, focus, projectId, agentSettingsId });
    if (!newTodoId) return;
    setOpen(false);
    setFocus('');
    useWorkspaceStore.getState().openTodo(useWorkspaceStore.getState().activeViewId || projectId, newTodoId);
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      void submit();
    } else if (e.key === 'Escape') setOpen(false);
  };
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <button type="button" className="chat-icon-button" aria-label="Fork chat" title="Fork chat">
          <ForkIcon />
        </button>
      </PopoverTrigger>
      <PopoverContent className="chat-popover" aria-label="Fork chat">
        <form
          className="chat-fork-form"
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <h3 className="chat-popover-title">Fork chat</h3>
          <label className="chat-fork-label">
            What should the forked session focus on?
            <textarea rows={3} value={focus} onChange={(e) => setFocus(e.target.value)} onKeyDown={onKey} autoFocus />
          </label>
          <button type="submit" className="chat-button chat-button-primary" disabled={pending}>
            {pending ? 'Forking…' : 'Fork'}
          </button>
        </form>
      </PopoverContent>
    </Popover>
  );
}
