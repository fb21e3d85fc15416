// What the composer's mentions can offer. The only thing an "@name" at the start of a message
// does is run a command of the agent's workspace, so those commands are the one source.
export interface MentionSource {
  id: string;
  label: string;
  description: string;
}

export const MENTION_SOURCES: readonly MentionSource[] = [
  { id: 'commands', label: 'Workspace commands', description: "Commands in the agent's workspace folders, offered after \"@\" at the start of a chat message" },
];

export const enabledMentionSources = (disabled: unknown): Set<string> => {
  const off = new Set(Array.isArray(disabled) ? disabled.filter((s): s is string => typeof s === 'string') : []);
  return new Set(MENTION_SOURCES.map((s) => s.id).filter((id) => !off.has(id)));
};
