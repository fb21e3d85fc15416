// The thinking levels the model picker offers for a model.
export type ThinkingLevel = 'none' | 'low' | 'medium' | 'high' | 'xhigh' | 'max';

const FOUR: ThinkingLevel[] = ['none', 'low', 'medium', 'high'];
const LEVELS: Readonly<Record<string, ThinkingLevel[]>> = {
  'claude-haiku-4-5': FOUR,
  'claude-sonnet-4-6': FOUR,
  'claude-sonnet-5': ['none', 'low', 'medium', 'high', 'xhigh', 'max'],
  'claude-opus-4-6': ['none', 'low', 'medium', 'high', 'max'],
  'gemini-3-pro-preview': ['low', 'high'],
  'gpt-5-5': ['low', 'medium', 'high', 'xhigh'],
};
const LATER_CLAUDE = /^claude-(opus|sonnet|fable|haiku)-5(-\d+)*$/;

// "vendor/Claude-Sonnet-4.6 (beta)" -> "claude-sonnet-4-6".
export function normalizeModelId(model: string): string {
  const last = model.split('/').pop() ?? model;
  return last.toLowerCase().replaceAll('.', '-').replace(/\s*\([^()]*\)\s*$/, '').trim();
}

export function thinkingLevels(model: string | null | undefined): ThinkingLevel[] {
  if (!model) return [];
  const id = normalizeModelId(model);
  return LEVELS[id] ?? (LATER_CLAUDE.test(id) ? ['low', 'medium', 'high', 'xhigh', 'max'] : []);
}
