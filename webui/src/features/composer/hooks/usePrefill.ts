// A new-todo composer takes the request another screen prepared (a link's prompt, a template,
// "Fix with AI"): into the field once, typed in visibly when the prefill asks for it. Only the
// composer that takes it shows it; the text replaces what the field held.
import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { takePrefill, usePrefillStore } from '../../../entities/todos';

// About half a second whatever the length: a long template must not keep the field busy.
const STEPS = 30;
const STEP_MS = 16;

const reducedMotion = () => typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

// True while the text is being typed in.
export function usePrefill(enabled: boolean, setText: Dispatch<SetStateAction<string>>): boolean {
  const waiting = usePrefillStore((s) => s.prefill !== null);
  const [typing, setTyping] = useState(false);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  const stop = () => {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
  };
  useEffect(() => stop, []);
  useEffect(() => {
    if (!enabled || !waiting) return;
    const p = takePrefill();
    if (!p) return;
    stop();
    if (!p.animate || reducedMotion() || p.text.length <= STEPS) {
      setTyping(false);
      setText(p.text);
      return;
    }
    const step = Math.ceil(p.text.length / STEPS);
    let shown = 0;
    setTyping(true);
    timer.current = setInterval(() => {
      shown = Math.min(p.text.length, shown + step);
      setText(p.text.slice(0, shown));
      if (shown < p.text.length) return;
      stop();
      setTyping(false);
    }, STEP_MS);
  }, [enabled, waiting, setText]);
  return typing;
}
