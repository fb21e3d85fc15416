import { describe, expect, it } from 'vitest';
import { splitTemplate, templatePrefill } from './templatePrompt';

describe('template sections', () => {
  it('puts the task sections in the prompt and the rest in the agent brief', () => {
    const body = ['You are a careful analyst.', '## Context:', 'Quarterly data.', '## Your task:', 'Summarise revenue.', 'Steps:', '1. Load', '### Data needed:', 'CSV', 'Notes:', 'Be brief.'].join('\n');
    expect(splitTemplate(body)).toEqual({
      user: ['## Your task:', 'Summarise revenue.', 'Steps:', '1. Load', '### Data needed:', 'CSV'].join('\n'),
      system: ['You are a careful analyst.', '## Context:', 'Quarterly data.', 'Notes:', 'Be brief.'].join('\n'),
    });
  });

  it.each([
    ['TASKS:', true],
    ['# task:  ', true],
    ['####### Task:', false], // seven hashes is no heading
    ['Task 1:', false], // digits are no heading name
    ['Your task: do it', false], // text after the colon
  ])('%j is a user heading: %s', (line, user) => {
    expect(splitTemplate(`${line}\nbody`).user !== '').toBe(user);
  });

  it('falls back to the name and description', () => {
    expect(templatePrefill({ id: 't1', name: 'Audit', description: 'Check the books', body: 'Context:\nx', requirements: ['csv'] }, false)).toEqual({
      text: 'Audit\nCheck the books',
      animate: false,
      requirements: ['csv'],
      templateId: 't1',
    });
  });
});
