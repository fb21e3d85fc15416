// Following the agent's output: while pinned, the list glides to its bottom whenever its content
// grows. Only scrolls inside a window opened by the user's own input (wheel, touch, keys, the
// scroll bar) may unpin or pin it again; scrolls the glide itself causes are not the user's.
import { SCROLL_INTENT_EVENT } from '../../../lib/scrollIntent';

export const FOLLOW_STEP = 0.18;
export const PIN_DISTANCE_PX = 64;
const WHEEL_MS = 250;
const TOUCH_MS = 1_000;
const KEY_MS = 500;
const PAUSE_AFTER_USER_MS = 120;
const HOLD_QUIET_MS = 600;
const HOLD_MAX_MS = 5_000;
const NAV_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ']);

export interface FollowState {
  pinned: boolean;
  settled: boolean;
}

const editable = (el: Element | null) =>
  !!el && (el.closest('input, textarea, select, button, [contenteditable=""], [contenteditable="true"]') !== null);

export class ChatFollower {
  private pinned = true;
  private buttonScroll = false;
  private intentUntil = 0;
  private dragging = false;
  private pauseUntil = 0;
  private lastTop = 0;
  private frame = 0;
  private holdUntil = 0;
  private holdEnd = 0;
  private pointerInside = false;
  private readonly observer: ResizeObserver;
  private readonly undo: (() => void)[] = [];

  constructor(
    private readonly list: HTMLElement,
    content: HTMLElement,
    private readonly onState: (s: FollowState) => void,
    private readonly now: () => number = () => performance.now(),
  ) {
    const start = this.now();
    this.holdEnd = start + HOLD_MAX_MS;
    this.holdUntil = start + HOLD_QUIET_MS;
    this.observer = new ResizeObserver(() => this.grew());
    this.observer.observe(content);
    this.observer.observe(list);
    const on = <K extends keyof HTMLElementEventMap>(target: HTMLElement | Window, type: K | string, fn: (e: Event) => void, opts?: AddEventListenerOptions) => {
      target.addEventListener(type, fn, opts);
      this.undo.push(() => target.removeEventListener(type, fn, opts));
    };
    on(list, 'wheel', () => this.intent(WHEEL_MS), { passive: true });
    on(list, SCROLL_INTENT_EVENT, () => this.intent(WHEEL_MS));
    on(list, 'touchstart', () => this.intent(TOUCH_MS), { passive: true });
    on(list, 'touchmove', () => this.intent(TOUCH_MS), { passive: true });
    on(list, 'pointerenter', () => (this.pointerInside = true));
    on(list, 'pointerleave', () => (this.pointerInside = false));
    on(list, 'pointerdown', (e) => {
      const p = e as PointerEvent;
      // A press right of the content box is on the scroll bar.
      if (p.target === list && p.offsetX >= list.clientWidth) this.dragging = true;
    });
    on(window, 'pointerup', () => (this.dragging = false));
    on(window, 'keydown', (e) => this.key(e as KeyboardEvent));
    on(list, 'scroll', () => this.scrolled(), { passive: true });
    list.style.overflowAnchor = 'none';
    this.jump();
    this.emit();
  }

  dispose(): void {
    cancelAnimationFrame(this.frame);
    this.observer.disconnect();
    for (const u of this.undo) u();
  }

  get state(): FollowState {
    return { pinned: this.pinned, settled: this.pinned && !this.buttonScroll };
  }

  scrollToBottom(): void {
    this.pinned = true;
    this.buttonScroll = true;
    this.list.style.overflowAnchor = 'none';
    this.emit();
    this.follow();
  }

  unpin(): void {
    if (!this.pinned) return;
    this.pinned = false;
    this.buttonScroll = false;
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.list.style.overflowAnchor = '';
    this.emit();
  }

  private emit() {
    this.onState(this.state);
  }

  private distance() {
    return this.list.scrollHeight - this.list.clientHeight - this.list.scrollTop;
  }

  private jump() {
    this.list.scrollTop = this.list.scrollHeight;
    this.lastTop = this.list.scrollTop;
  }

  private intent(ms: number) {
    this.intentUntil = Math.max(this.intentUntil, this.now() + ms);
  }

  private key(e: KeyboardEvent) {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'f') {
      this.unpin();
      return;
    }
    if (!NAV_KEYS.has(e.key)) return;
    const active = document.activeElement;
    if (editable(active) && active !== this.list) return;
    if (this.pointerInside || (active && this.list.contains(active))) this.intent(KEY_MS);
  }

  private grew() {
    if (!this.pinned) return;
    const t = this.now();
    // When the todo is first shown its height settles in steps (images, fonts): stay at the bottom.
    if (t < this.holdEnd && t < this.holdUntil + HOLD_QUIET_MS) {
      this.holdUntil = t;
      this.jump();
      return;
    }
    this.follow();
  }

  private follow() {
    if (this.frame) return;
    const step = () => {
      this.frame = 0;
      if (!this.pinned) return;
      if (this.now() < this.pauseUntil) {
        this.frame = requestAnimationFrame(step);
        return;
      }
      const d = this.distance();
      if (d <= 0.5) {
        this.jump();
        if (this.buttonScroll) {
          this.buttonScroll = false;
          this.emit();
        }
        return;
      }
      const before = this.list.scrollTop;
      this.list.scrollTop = before + d * FOLLOW_STEP;
      // A step smaller than the screen can show leaves the position as it was: finish instead.
      if (this.list.scrollTop === before) this.jump();
      this.lastTop = this.list.scrollTop;
      this.frame = requestAnimationFrame(step);
    };
    this.frame = requestAnimationFrame(step);
  }

  private scrolled() {
    const top = this.list.scrollTop;
    const delta = top - this.lastTop;
    this.lastTop = top;
    if (!this.dragging && this.now() > this.intentUntil) return;
    this.pauseUntil = this.now() + PAUSE_AFTER_USER_MS;
    const d = this.distance();
    if (delta < -1 && d > PIN_DISTANCE_PX) this.unpin();
    else if (d <= PIN_DISTANCE_PX && !this.pinned) {
      this.pinned = true;
      this.list.style.overflowAnchor = 'none';
      this.emit();
    }
  }
}
