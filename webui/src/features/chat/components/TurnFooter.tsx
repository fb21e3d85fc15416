// Under each agent turn: copy the whole answer, fork from it, comment on it, and its details.
import type { Message } from '../../../lib/api/router';
import { Popover, PopoverContent, PopoverTrigger } from '../../../components/ui/popover';
import { turnText } from '../logic/items';
import { CopyButton } from './CopyButton';
import { ForkButton } from './ForkButton';
import { InfoIcon } from './icons';

export interface TurnFooterProps {
  todoId: string;
  projectId: string | null;
  agentSettingsId: string | null;
  agents: Message[];
  forkPosition: number | null;
  commentButton: React.ReactNode;
  readOnly: boolean;
}

interface RunMeta {
  model?: string;
  provider?: string;
  elapsedMs?: number;
  outputTokens?: number;
}

const time = (v: unknown) => {
  const d = new Date(typeof v === 'number' ? v : String(v ?? ''));
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleString();
};

// The model's provider: as the run names it, else from the model's name.
const PROVIDERS: [RegExp, string][] = [
  [/claude|anthropic/i, 'Anthropic'],
  [/gpt|^o\d|openai|codex/i, 'OpenAI'],
  [/gemini|google/i, 'Google'],
  [/mistral|codestral/i, 'Mistral'],
  [/llama|meta/i, 'Meta'],
  [/deepseek/i, 'DeepSeek'],
  [/grok|xai/i, 'xAI'],
];
export function providerOf(provider: string | undefined, model: string | undefined): string | null {
  for (const name of [provider, model]) {
    if (!name) continue;
    const hit = PROVIDERS.find(([re]) => re.test(name));
    if (hit) return hit[1];
  }
  return provider?.trim() || null;
}

function ProviderIcon({ provider }: { provider: string }) {
  return (
    <span className="chat-provider-icon" role="img" aria-label={provider} title={provider} data-provider={provider.toLowerCase()}>
      {provider.charAt(0).toUpperCase()}
    </span>
  );
}

function Details({ agents }: { agents: Message[] }) {
  const last = agents[agents.length - 1];
  const metas = agents.map((m) => m.runMeta as RunMeta | RunMeta[] | undefined).flatMap((r) => (Array.isArray(r) ? r : r ? [r] : []));
  const meta = [...metas].reverse().find((r) => r.model);
  const model = meta?.model;
  const provider = providerOf(meta?.provider, model);
  const elapsed = metas.reduce((n, r) => n + (r.elapsedMs ?? 0), 0);
  const tokens = metas.reduce((n, r) => n + (r.outputTokens ?? 0), 0);
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button type="button" className="chat-icon-button" aria-label="Turn details" title="Details">
          <InfoIcon />
        </button>
      </PopoverTrigger>
      <PopoverContent className="chat-popover" aria-label="Turn details">
        <dl className="chat-details">
          <dt>Time</dt>
          <dd>{time(last?.createdAt)}</dd>
          {model ? (
            <>
              <dt>Model</dt>
              <dd className="chat-details-model">
                {provider ? <ProviderIcon provider={provider} /> : null}
                {model}
              </dd>
            </>
          ) : null}
          {elapsed > 0 ? (
            <>
              <dt>Elapsed</dt>
              <dd>{(elapsed / 1000).toFixed(1)} s</dd>
              <dt>Speed</dt>
              <dd>{(tokens / (elapsed / 1000)).toFixed(1)} tok/s</dd>
            </>
          ) : null}
        </dl>
      </PopoverContent>
    </Popover>
  );
}

export function TurnFooter({ todoId, projectId, agentSettingsId, agents, forkPosition, commentButton, readOnly }: TurnFooterProps) {
  return (
    <div className="chat-turn-footer" role="group" aria-label="Turn actions">
      <CopyButton label="Copy entire AI response" what="AI response" text={() => turnText(agents)} />
      {forkPosition !== null && projectId && !readOnly ? <ForkButton todoId={todoId} projectId={projectId} agentSettingsId={agentSettingsId} position={forkPosition} /> : null}
      {commentButton}
      <Details agents={agents} />
    </div>
  );
}
