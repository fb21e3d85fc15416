// The plainest approval row: what the tool call needs approved (from the permission patterns),
// and "Approve" / "Deny". Approving may keep the patterns as allow rules for this todo's agent.
import { useState } from 'react';
import type { Block } from '../../../lib/api/router';
import { emptyRules, pendingApprovals } from '../../../lib/permissions';
import { denyBlock, sendApprovalIntent } from '../../../lib/realtime';

export function ApprovalRow({ block, messageId, todoId }: { block: Block; messageId: string; todoId: string }) {
  const [sent, setSent] = useState<string | null>(null);
  const pending = pendingApprovals(block, emptyRules(), 'device:');
  const patterns = [...pending.patterns, ...pending.alwaysAsk.map((a) => a.pattern)];
  const ref = { todoId, messageId, blockId: block.id };
  if (sent) return <p className="chat-approval chat-approval-sent" role="status">{sent === 'approve' ? 'Approved' : 'Denied'}</p>;
  return (
    <div className="chat-approval" role="group" aria-label="Approval">
      <span className="chat-approval-text">{patterns.length > 0 ? `Allow ${patterns.join(', ')}?` : 'Allow this tool call?'}</span>
      <button
        type="button"
        className="chat-button chat-button-primary"
        onClick={() => {
          sendApprovalIntent(ref, { decision: 'approve', patterns, agentSettings: null });
          setSent('approve');
        }}
      >
        Approve
      </button>
      <button
        type="button"
        className="chat-button"
        onClick={() => {
          denyBlock(ref);
          sendApprovalIntent(ref, { decision: 'deny', patterns, agentSettings: null });
          setSent('deny');
        }}
      >
        Deny
      </button>
    </div>
  );
}
