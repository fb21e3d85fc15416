// The side panel of the narrow layout, stacked above the chat: closed, half or full height, with
// the actions that move it, which an embedding that draws them itself receives. Something in the
// panel's place always takes half.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { narrowActions, type NarrowState } from '../logic/panel';
import type { Replacement } from '../logic/replacement';

interface NarrowPanel {
  panelShown: boolean;
  replacement: Replacement;
  openDefault(): void;
  closePanel(): void;
  // Called with the actions whenever they change.
  report?: (panel: { actions: { label: string; run(): void }[] }) => void;
}

export function useNarrowPanel({ panelShown, replacement, openDefault, closePanel, report }: NarrowPanel) {
  const [narrowState, setNarrowState] = useState<NarrowState>('closed');
  const effectiveNarrow: NarrowState = replacement ? 'half' : panelShown ? (narrowState === 'closed' ? 'half' : narrowState) : 'closed';
  useEffect(() => {
    if (!panelShown) setNarrowState('closed');
  }, [panelShown]);
  const moveNarrow = useCallback(
    (to: NarrowState) => {
      if (to === 'closed') {
        if (panelShown) closePanel();
      } else if (!panelShown) openDefault();
      setNarrowState(to);
    },
    [panelShown, closePanel, openDefault],
  );
  const actions = useMemo(() => (replacement ? [] : narrowActions(effectiveNarrow).map((a) => ({ label: a.label, run: () => moveNarrow(a.to) }))), [effectiveNarrow, moveNarrow, replacement]);
  useEffect(() => {
    if (report) report({ actions });
  }, [report, actions]);
  return { effectiveNarrow, moveNarrow, actions };
}
