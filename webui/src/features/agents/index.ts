// The agent dialog: an agent's editor, its machines and rules. What it edits is entities/agents.
export { AgentDialog } from './components/AgentDialog';
