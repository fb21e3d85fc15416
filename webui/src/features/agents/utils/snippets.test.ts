import { describe, expect, it } from 'vitest';
import { SNIPPETS, STARTER_MESSAGE, messageParameters, snippetOrder, toggleSnippet } from './snippets';

describe('prompt snippets', () => {
  it('appends a snippet after a blank line and takes it out again without leaving gaps', () => {
    const start = 'Work carefully.';
    const withWitty = toggleSnippet(start, 'Witty');
    expect(withWitty).toBe(`Work carefully.\n\n${SNIPPETS.Witty}`);
    const both = toggleSnippet(withWitty, 'Direct');
    expect(toggleSnippet(both, 'Witty')).toBe(`Work carefully.\n\n${SNIPPETS.Direct}`);
    expect(toggleSnippet('', 'Direct')).toBe(SNIPPETS.Direct);
  });

  it('lists the active snippets in message order, then the rest alphabetically', () => {
    const order = snippetOrder(STARTER_MESSAGE.split('\n\n').reverse().join('\n\n'));
    expect(order.slice(0, 3)).toEqual([
      { name: 'Concise', active: true },
      { name: 'Quellmoth Identity', active: true },
      { name: 'Ask Clarifications', active: false },
    ]);
  });

  it('finds the parameters that are replaced at run time', () => {
    expect(messageParameters(toggleSnippet('x {{project_id}}', 'Current TODO ID'))).toEqual(['{{todo_id}}', '{{project_id}}']);
  });
});
