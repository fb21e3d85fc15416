// The plainest approval row: what the tool call needs approved (from the permission patterns),
// and "Approve" / "Deny". Approving may keep the patterns as allow rules for this todo's agent.
// With its block focused in the active todo, the shortcuts for applying and rejecting changes
// approve and deny.
import { useMemo, useState } from 'react';
import type { Block } from '../../../lib/api/router';
import { emptyRules, pendingApprovals, useShellReader, type ToolBlock } from '../../../lib/permissions';
import { denyBlock, sendApprovalIntent } from '../../../lib/realtime';
import { useSurfaceStore } from '../../capabilities';
import { useShortcut } from '../../settings';
import { useWorkspaceStore } from '../../../entities/workspace';

export function ApprovalRow({ block, messageId, todoId }: { block: Block; messageId: string; todoId: string }) {
  const [sent, setSent] = useState<string | null>(null);
  const reader = useShellReader();
  // A command is listed only once the parser has read it: until then nothing can be approved.
  const reading = !reader && (block.type ?? '').toLowerCase() === 'bash' && typeof block.cmd === 'string';
  // Read once per command, not on every render.
  const { type, pattern, generalized_pattern: generalized, cmd } = block as ToolBlock;
  const pending = useMemo(() => pendingApprovals({ type, pattern, generalized_pattern: generalized, cmd }, emptyRules(), 'device:', {}, reader), [type, pattern, generalized, cmd, reader]);
  const patterns = [...pending.patterns, ...pending.alwaysAsk.flatMap((a) => (a.pattern ? [a.pattern] : []))];
  const ref = { todoId, messageId, blockId: block.id };
  const approve = () => {
    sendApprovalIntent(ref, { decision: 'approve', patterns, agentSettings: null });
    setSent('approve');
  };
  const deny = () => {
    denyBlock(ref);
    sendApprovalIntent(ref, { decision: 'deny', patterns, agentSettings: null });
    setSent('deny');
  };
  const onFocused = (decide: () => void) => () => {
    if (sent || reading || useSurfaceStore.getState().focusedBlockId !== block.id || useWorkspaceStore.getState().activeTodoId !== todoId) return false;
    decide();
  };
  useShortcut('applyChanges', onFocused(approve));
  useShortcut('rejectChanges', onFocused(deny));
  if (sent) return <p className="chat-approval chat-approval-sent" role="status">{sent === 'approve' ? 'Approved' : 'Denied'}</p>;
  return (
    <div className="chat-approval" role="group" aria-label="Approval">
      <span className="chat-approval-text">
        {reading ? 'Reading the command…' : patterns.length > 0 ? `Allow ${patterns.join(', ')}?` : 'Allow this tool call?'}
        {pending.notes?.map((note) => (
          <span key={note} className="chat-approval-note">
            {note}
          </span>
        ))}
      </span>
      <button type="button" className="chat-button chat-button-primary" onClick={approve} disabled={reading}>
        Approve
      </button>
      <button type="button" className="chat-button" onClick={deny} disabled={reading}>
        Deny
      </button>
    </div>
  );
}
