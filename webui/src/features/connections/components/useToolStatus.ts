// What a card knows of one tool on one machine: the machine's own reports of its tools, and the
// card's status checks where there is no report yet.
import { useEffect, useState } from 'react';
import { checkToolStatus, useMachineTools, type ToolEntry, type ToolState, type ToolStatus } from '../../../entities/tools';
import type { PanelMachine } from '../../../entities/connections';

export const STATUS_RETRIES = 3;
export const STATUS_RETRY_MS = 2_000;

export interface ToolStatusState {
  // The last check's answer; null before any, and after a removal.
  status: ToolStatus | null;
  // What the machine reported of the tool (or what was recorded of it), undefined when nothing.
  live: ToolState | undefined;
  // The last check went unanswered.
  checkFailed: boolean;
  // Checks now; resolves with the answer, or null when the machine did not give one.
  check(): Promise<ToolStatus | null>;
  // Forgets the checks' answers (the tool was removed): the reports decide again.
  forget(): void;
}

export function useToolStatus(machine: PanelMachine, toolKey: string, entry: ToolEntry, projectId: string | undefined, recorded: ToolState | undefined): ToolStatusState {
  const [status, setStatus] = useState<ToolStatus | null>(null);
  const [checkFailed, setCheckFailed] = useState(false);
  const live = useMachineTools(machine)?.[toolKey] ?? recorded;

  const check = async (): Promise<ToolStatus | null> => {
    const s = await checkToolStatus(machine, toolKey, entry, projectId).catch(() => null);
    setCheckFailed(!s);
    if (s) setStatus(s);
    return s;
  };
  // Checked once per machine and tool, and again when the machine comes back online; later
  // reports come with the machine's tools. A check the machine did not answer (the page's
  // connection still opening, the agent between two connections) is tried again a few times
  // rather than leaving the card waiting for a host that is online.
  const [retry, setRetry] = useState(0);
  useEffect(() => {
    if (live || !machine.online) return;
    let gone = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    void check().then((s) => {
      if (!s && !gone && retry < STATUS_RETRIES) timer = setTimeout(() => setRetry((n) => n + 1), STATUS_RETRY_MS);
    });
    return () => {
      gone = true;
      clearTimeout(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the machine, the tool, the machine's presence and the retry decide; the tools' reports come through `live`
  }, [machine.id, toolKey, machine.online, retry]);

  const forget = () => {
    setStatus(null);
    setCheckFailed(false);
  };
  return { status, live, checkFailed, check, forget };
}
