// Answers to a question that puts something in motion (run a command, approve a tool call) count
// only when the user meant them. A question appears when something else decides (an agent, a
// snippet), so a press already under way then was aimed at what stood there before: the second
// click of a double click, a key held down, Enter typed in the composer. A question therefore
// takes no answer for its first QUESTION_ARM_MS, and after that only one whose press (pointer
// down, or a key's first down, not its repeats) began once that time was over.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';

export const QUESTION_ARM_MS = 500;

const now = () => performance.now();

// When the last presses began, seen before any handler of the page (capture on the window).
let pointerDown = Number.NEGATIVE_INFINITY;
const keyDown = new Map<string, number>();
let watching = false;

function watchPresses(): void {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  const onPointer = () => {
    pointerDown = now();
  };
  window.addEventListener('pointerdown', onPointer, true);
  // Environments without pointer events still send the mouse's.
  window.addEventListener('mousedown', onPointer, true);
  window.addEventListener(
    'keydown',
    (e) => {
      if (!e.repeat) keyDown.set(e.code || e.key, now());
    },
    true,
  );
}

// The keys whose press activates a focused button.
const ACTIVATING = ['Enter', 'NumpadEnter', 'Space', ' '];

export interface Answer {
  type: string;
  // Clicks: 0 when a key (or a script) clicked, else the pointer's click count.
  detail?: number;
  repeat?: boolean;
}

// Whether `e`, a click on an answer or the key press of a shortcut, comes from a press that
// began at `armedAt` or later.
export function deliberate(e: Answer, armedAt: number): boolean {
  watchPresses();
  const t = now();
  if (t < armedAt) return false;
  if (e.type === 'keydown') return !e.repeat;
  if ((e.detail ?? 0) > 0) return pointerDown >= armedAt;
  return ACTIVATING.some((k) => (keyDown.get(k) ?? Number.NEGATIVE_INFINITY) >= armedAt);
}

export interface Question {
  // False during the first QUESTION_ARM_MS: the answers show as not yet available.
  armed: boolean;
  // Whether this click or key press answers the question.
  accepts(e: Answer): boolean;
}

// The clock of one question, started when `shown` becomes true (before the first paint, so no
// press can come earlier); `shown` false takes nothing.
export function useQuestion(shown = true): Question {
  const armedAt = useRef(Number.POSITIVE_INFINITY);
  const [armed, setArmed] = useState(false);
  useLayoutEffect(() => {
    watchPresses();
    armedAt.current = shown ? now() + QUESTION_ARM_MS : Number.POSITIVE_INFINITY;
    setArmed(false);
  }, [shown]);
  useEffect(() => {
    if (!shown) return;
    const timer = setTimeout(() => setArmed(true), QUESTION_ARM_MS);
    return () => clearTimeout(timer);
  }, [shown]);
  return { armed, accepts: (e) => deliberate(e, armedAt.current) };
}

// Whether the keyboard focus is on `el` or inside it: a shortcut that answers a question acts
// only where the user put the focus, never where an agent pointed.
export function focusIsOn(el: Element | null): boolean {
  const active = typeof document === 'undefined' ? null : document.activeElement;
  return Boolean(el && active && (el === active || el.contains(active)));
}
