// The plainest approval row: what the tool call needs approved (from the permission patterns),
// and "Approve" / "Deny". Approving may keep the patterns as allow rules for this todo's agent.
// With the keyboard focus on the row, or on its block by the keys that move between blocks, in
// the active todo, the shortcuts for applying and rejecting changes approve and deny; an agent's
// focus on the block only highlights it. The row appears when the agent decides, so it takes
// only deliberate answers.
import { useMemo, useRef, useState } from 'react';
import type { Block } from '../../../lib/api/router';
import { emptyRules, pendingApprovals, useShellReader, type ToolBlock } from '../../../lib/permissions';
import { denyBlock, sendApprovalIntent } from '../../../lib/realtime';
import { useShortcut } from '../../../entities/settings';
import { useWorkspaceStore } from '../../../entities/workspace';
import { focusIsOn, useQuestion, type Answer } from '../../../lib/deliberate';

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
  const row = useRef<HTMLDivElement>(null);
  const question = useQuestion(!sent && !reading);
  const onFocused = (decide: () => void) => (e: KeyboardEvent) => {
    const el = row.current;
    const onRow = el && (focusIsOn(el) || document.activeElement === el.closest('[data-block-id]'));
    if (sent || reading || !onRow || useWorkspaceStore.getState().activeTodoId !== todoId || !question.accepts(e)) return false;
    decide();
  };
  const click = (decide: () => void) => (e: Answer) => {
    if (question.accepts(e)) decide();
  };
  const waiting = !reading && !question.armed ? true : undefined;
  useShortcut('applyChanges', onFocused(approve));
  useShortcut('rejectChanges', onFocused(deny));
  if (sent) return <p className="chat-approval chat-approval-sent" role="status">{sent === 'approve' ? 'Approved' : 'Denied'}</p>;
  return (
    <div className="chat-approval" role="group" aria-label="Approval" ref={row}>
      <span className="chat-approval-text">
        {reading ? 'Reading the command…' : patterns.length > 0 ? `Allow ${patterns.join(', ')}?` : 'Allow this tool call?'}
        {pending.notes?.map((note) => (
          <span key={note} className="chat-approval-note">
            {note}
          </span>
        ))}
      </span>
      <button type="button" className="chat-button chat-button-primary" onClick={click(approve)} disabled={reading} aria-disabled={waiting}>
        Approve
      </button>
      <button type="button" className="chat-button" onClick={click(deny)} disabled={reading} aria-disabled={waiting}>
        Deny
      </button>
    </div>
  );
}
