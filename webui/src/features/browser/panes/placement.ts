// Keeps a pane's rectangle and visibility equal to what its placeholder shows. One
// `browser_place` is in flight at a time; changes meanwhile are measured again on the next
// animation frame, and a measurement equal to the last successful one sends nothing.
import { invoke } from '../../../lib/desktop/ipc';
import { nativeBrowserLog } from '../logs';
import { placeholderVisible } from './visibility';

const log = nativeBrowserLog;
const RETRY_MS = 500;
const ROOT_EVENTS = ['transitionrun', 'animationstart', 'transitionend', 'animationend'] as const;

// Compared as JSON text: the key order is part of it.
export interface Measured {
  x: number;
  y: number;
  width: number;
  height: number;
  visible: boolean;
}

export function measure(el: HTMLElement, wanted: boolean): Measured {
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height, visible: wanted && placeholderVisible(el, r) };
}

export function boundsOf(m: Measured) {
  return { x: m.x, y: m.y, width: m.width, height: m.height };
}

// Transitions and finite animations move the layout frame by frame; an endless spinner does not
// keep the pane polling.
function finiteAnimationRunning(): boolean {
  if (typeof document.getAnimations !== 'function') return false;
  return document.getAnimations().some((a) => {
    if (a.playState !== 'running') return false;
    const end = a.effect?.getComputedTiming().endTime;
    return typeof end === 'number' && Number.isFinite(end);
  });
}

export class Placement {
  private wanted = false;
  private last = '';
  private placing = false;
  private disposed = false;
  private retry: ReturnType<typeof setTimeout> | null = null;
  private frame = 0;
  private unwatch: (() => void) | null = null;

  constructor(
    private readonly id: string,
    private readonly el: HTMLElement,
  ) {}

  setWanted(flag: boolean): void {
    this.wanted = flag;
    this.place();
  }

  place(): void {
    if (this.disposed) return;
    if (this.placing) {
      this.schedule();
      return;
    }
    const m = measure(this.el, this.wanted);
    const text = JSON.stringify(m);
    if (text === this.last) return;
    this.placing = true;
    invoke('browser_place', { id: this.id, bounds: boundsOf(m), visible: m.visible }).then(
      () => {
        this.placing = false;
        this.last = text;
      },
      (e: unknown) => {
        this.placing = false;
        log.warn(`browser_place ${this.id} failed:`, e);
        if (this.disposed) return;
        if (this.retry) clearTimeout(this.retry);
        this.retry = setTimeout(() => {
          this.retry = null;
          this.place();
        }, RETRY_MS);
      },
    );
  }

  // At most one frame request is pending; it keeps renewing itself while finite animations run.
  schedule(): void {
    if (this.frame || this.disposed) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.place();
      if (finiteAnimationRunning()) this.schedule();
    });
  }

  // Every change that can move, resize, cover or uncover the placeholder schedules a placement.
  watch(): void {
    const schedule = () => this.schedule();
    const stops: (() => void)[] = [];
    if (typeof ResizeObserver !== 'undefined') {
      const resize = new ResizeObserver(schedule);
      resize.observe(this.el);
      resize.observe(document.documentElement);
      stops.push(() => resize.disconnect());
    }
    const mutations = new MutationObserver(schedule);
    mutations.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-state', 'class', 'style'] });
    stops.push(() => mutations.disconnect());
    const on = (target: EventTarget, type: string) => {
      target.addEventListener(type, schedule, true);
      stops.push(() => target.removeEventListener(type, schedule, true));
    };
    on(window, 'resize');
    on(window, 'scroll');
    for (const type of ROOT_EVENTS) on(document, type);
    this.unwatch = () => stops.forEach((stop) => stop());
  }

  // A placement in flight completes, but no retry follows it.
  dispose(): void {
    this.disposed = true;
    this.unwatch?.();
    this.unwatch = null;
    if (this.retry) clearTimeout(this.retry);
    this.retry = null;
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
  }
}
