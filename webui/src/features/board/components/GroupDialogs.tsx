// "Group info…" (name and description) and "Star todos…" (star or unstar the group's todos).
import { useState } from 'react';
import type { Todo } from '../../../lib/api/router';
import { Dialog } from '../../../components/ui/dialog';
import { FormDialog } from '../../../components/ui/form-dialog';
import type { GroupCard } from '../logic/groups';
import { todoTitle } from '../logic/weights';
import { UNTITLED } from './TodoCardRow';

export function GroupInfoDialog({ card, onSave, onClose }: { card: GroupCard; onSave(name: string, description: string): void; onClose(): void }) {
  const [name, setName] = useState(card.untitled ? '' : card.name);
  const [description, setDescription] = useState(card.description);
  return (
    <FormDialog
      title="Group info"
      onSubmit={() => {
        onSave(name.trim(), description.trim());
        onClose();
      }}
      onCancel={onClose}
    >
      <label>
        Name
        <input autoFocus value={name} onChange={(e) => setName(e.target.value)} />
      </label>
      <label>
        Description
        <textarea rows={3} value={description} onChange={(e) => setDescription(e.target.value)} />
      </label>
    </FormDialog>
  );
}

export function StarTodosDialog({ card, onStar, onClose }: { card: GroupCard; onStar(todo: Todo, starred: boolean): void; onClose(): void }) {
  return (
    <Dialog title={`Star todos in ${card.name}`} onClose={onClose}>
      {card.todos.length ? (
        <ul className="star-list">
          {card.todos.map((t) => (
            <li key={t.id}>
              <label>
                <input type="checkbox" checked={Boolean(t.starred)} onChange={(e) => onStar(t, e.target.checked)} />
                {todoTitle(t) || UNTITLED}
              </label>
            </li>
          ))}
        </ul>
      ) : (
        <p className="card-empty">No todos in this group.</p>
      )}
      <div className="dialog-buttons">
        <button type="button" onClick={onClose}>
          Done
        </button>
      </div>
    </Dialog>
  );
}
