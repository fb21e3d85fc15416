// Answers to a question that puts something in motion (run a command, approve a tool call) count
// only when the user meant them. A question appears when something else decides (an agent, a
// snippet), so a press already under way then was aimed at what stood there before: the second
// click of a double click, a key held down, Enter typed in the composer. A question therefore
// takes no answer for its first QUESTION_ARM_MS, and after that only one whose press (pointer
// down, or a key's first down, not its repeats) began once that time was over; assistive
// technology, which clicks without a press, is answered once that time is over.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';

export const QUESTION_ARM_MS = 500;

const now = () => performance.now();

// When the last presses began, seen before any handler of the page (capture on the window).
let pointerDown = Number.NEGATIVE_INFINITY;
// The keys down now, by when their press began (a key found down only by its repeats began
// before anyone watched), and the keys being let go: the click a key's release makes (Space on a
// button) comes in the same task as the release, so they are forgotten at the next one.
const held = new Map<string, number>();
const releasing = new Map<string, number>();
let watching = false;

const keyOf = (e: KeyboardEvent) => e.code || e.key;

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
      if (!e.repeat) held.set(keyOf(e), now());
      else if (!held.has(keyOf(e))) held.set(keyOf(e), Number.NEGATIVE_INFINITY);
    },
    true,
  );
  window.addEventListener(
    'keyup',
    (e) => {
      const key = keyOf(e);
      releasing.set(key, held.get(key) ?? Number.NEGATIVE_INFINITY);
      held.delete(key);
      setTimeout(() => releasing.delete(key), 0);
    },
    true,
  );
}

// Watched from the start, so that a key held before any question is known as such.
watchPresses();

// The keys whose press or release activates a focused button.
const ACTIVATING = ['Enter', 'NumpadEnter', 'Space', ' '];

// When the presses began of the activating keys behind a click that no pointer made: the keys
// down now and one being let go.
function keyPressesBehind(): number[] {
  const starts: number[] = [];
  for (const k of ACTIVATING) {
    const down = held.get(k) ?? releasing.get(k);
    if (down !== undefined) starts.push(down);
  }
  return starts;
}

export interface Answer {
  type: string;
  // Clicks: 0 when a key (or assistive technology) clicked, else the pointer's click count.
  detail?: number;
  repeat?: boolean;
}

// Whether `e`, a click on an answer or the key press of a shortcut, comes from a press that
// began at `armedAt` or later. A click with no press behind it at all (assistive technology
// activating the button) counts once the question is armed: nothing of an agent can make one.
export function deliberate(e: Answer, armedAt: number): boolean {
  watchPresses();
  const t = now();
  if (t < armedAt) return false;
  if (e.type === 'keydown') return !e.repeat;
  if ((e.detail ?? 0) > 0) return pointerDown >= armedAt;
  return keyPressesBehind().every((down) => down >= armedAt);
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
