import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PromptEditor } from './PromptEditor';
import { SNIPPETS, STARTER_MESSAGE, STARTER_NOTE } from '../utils/snippets';

// The editor over a stored message that its saves change, as the cached record would.
function Stored({ initial, starters, onSave }: { initial: string; starters: boolean; onSave: (m: string) => void }) {
  const [message, setMessage] = useState(initial);
  return (
    <PromptEditor
      label={starters ? 'Global system prompt' : 'System prompt'}
      message={message}
      starters={starters}
      onSave={(m) => {
        onSave(m);
        setMessage(m);
      }}
    />
  );
}

describe('the prompt editor', () => {
  it('starts from the starter defaults and saves them with the first snippet toggled', async () => {
    const onSave = vi.fn();
    render(<Stored initial="" starters onSave={onSave} />);
    expect(screen.getByRole('textbox', { name: 'Global system prompt' })).toHaveProperty('value', STARTER_MESSAGE);
    screen.getByText(STARTER_NOTE);
    const chips = screen.getAllByRole('button').map((b) => [b.textContent, b.getAttribute('aria-pressed')]);
    expect(chips.slice(0, 2)).toEqual([
      ['Quellmoth Identity', 'true'],
      ['Concise', 'true'],
    ]);
    await userEvent.click(screen.getByRole('button', { name: 'Witty' }));
    expect(onSave).toHaveBeenCalledWith(`${STARTER_MESSAGE}\n\n${SNIPPETS.Witty}`);
    expect(screen.queryByText(STARTER_NOTE)).toBeNull();
  });

  it('names the parameters in the text and saves an edit when it goes away without a blur', async () => {
    const onSave = vi.fn();
    const view = render(<Stored initial="Hello" starters={false} onSave={onSave} />);
    await userEvent.type(screen.getByRole('textbox', { name: 'System prompt' }), ' {{{{todo_id}}');
    screen.getByText('Active parameters: {{todo_id}} - these will be automatically replaced with current values.');
    expect(onSave).not.toHaveBeenCalled();
    view.unmount();
    expect(onSave).toHaveBeenCalledWith('Hello {{todo_id}}');
  });
});
