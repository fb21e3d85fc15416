// A template's body is sections under heading lines ("## Your task:", "Steps:"). The sections that
// tell the user's task make the prompt; the others brief the agent.
import type { TodoTemplate } from '../../../lib/api/router';
import type { Prefill } from '../../../entities/todos';

const HEADING = /^#{0,6}\s*([A-Za-z][A-Za-z ]*):\s*$/;
const USER_SECTIONS = new Set(['your task', 'your tasks', 'tasks', 'task', 'steps', 'data needed']);

export interface TemplateParts {
  user: string;
  system: string;
}

export function splitTemplate(body: string): TemplateParts {
  const user: string[] = [];
  const system: string[] = [];
  let target = system;
  for (const line of body.split('\n')) {
    const heading = HEADING.exec(line);
    if (heading) target = USER_SECTIONS.has((heading[1] ?? '').trim().toLowerCase()) ? user : system;
    target.push(line);
  }
  return { user: user.join('\n').trim(), system: system.join('\n').trim() };
}

export function templatePrefill(template: TodoTemplate, animate: boolean): Prefill {
  const { user } = splitTemplate(template.body ?? '');
  const text = user || `${template.name}\n${template.description ?? ''}`;
  return { text, animate, requirements: template.requirements ?? [], templateId: template.id };
}
