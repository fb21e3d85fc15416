// Where the composer sits under the chat. The composer is a feature of its own
// (features/composer, exporting `Composer`); while that module is absent from the tree the slot
// keeps its place with a plain, disabled field, so the page's layout does not change.
import type { ComponentType } from 'react';

export interface ComposerSlotProps {
  todoId: string;
  projectId: string | null;
  viewId: string;
  // The composer's draft and attachment list are kept under this key (the todo's id).
  composerKey: string;
  promptSuggestions?: string[];
  compact?: boolean;
}

const found = import.meta.glob<{ Composer?: ComponentType<ComposerSlotProps>; stageText?: (key: string, text: string) => void }>('../../composer/index.ts', { eager: true });
const Composer = Object.values(found)[0]?.Composer;

// Puts text into the composer of `key` ("Use as prompt"); nothing while the composer is absent.
export const stageInComposer = (key: string, text: string): void => Object.values(found)[0]?.stageText?.(key, text);

export function ComposerSlot(props: ComposerSlotProps) {
  if (Composer) return <Composer {...props} />;
  return (
    <div className="todo-composer-slot" id="message-input" data-slot="composer">
      <textarea className="todo-composer-placeholder" aria-label="Message" placeholder="Write your TODO..." disabled rows={2} />
    </div>
  );
}
