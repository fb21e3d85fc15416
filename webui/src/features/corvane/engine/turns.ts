// Turn-taking: when the user's turn ends, when the user talks over the assistant, and when what
// was heard is only the assistant's own voice coming back through the microphone.
//
// A recogniser's final words end the turn when its end-of-turn confidence reaches the threshold,
// or, where it gives none, once the voice-activity detector says the speaker stopped (words that
// come while the speaker still talks wait for that). While the assistant speaks, heard words
// that are part of what it says are an echo and dropped; others of at least `bargeInMinChars`
// characters interrupt it.

export interface TurnOptions {
  eotThreshold: number;
  bargeInMinChars: number;
  // How long after the assistant stops its voice may still come back.
  echoTailMs?: number;
  now?: () => number;
}

export interface TurnOutput {
  // The turn so far; `settled` when none of its words may still change.
  interim(text: string, settled: boolean): void;
  endTurn(text: string): void;
  bargeIn(text: string): void;
  echo(text: string): void;
}

const ECHO_TAIL_MS = 1500;

const normalize = (t: string) =>
  t
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s]/gu, ' ')
    .replace(/\s+/g, ' ')
    .trim();

// Whether `heard` is part of what the assistant said.
export function isEcho(heard: string, spoken: string): boolean {
  const h = normalize(heard);
  return h.length > 0 && normalize(spoken).includes(h);
}

export class TurnTaker {
  private pending = '';
  private speechActive = false;
  private spoken: string | null = null;
  private lastSpoken = '';
  private spokenUntil = 0;
  private interrupted = false;
  private readonly now: () => number;

  constructor(
    private readonly opts: TurnOptions,
    private readonly out: TurnOutput,
  ) {
    this.now = opts.now ?? (() => Date.now());
  }

  // The assistant starts speaking `text`, or stops (null).
  speaking(text: string | null): void {
    if (text === null) {
      if (this.spoken !== null) this.spokenUntil = this.now() + (this.opts.echoTailMs ?? ECHO_TAIL_MS);
      this.spoken = null;
      return;
    }
    this.spoken = text;
    this.lastSpoken = text;
    this.interrupted = false;
  }

  get assistantSpeaking(): boolean {
    return this.spoken !== null;
  }

  // The voice-activity detector's view of the speaker.
  vad(active: boolean): void {
    this.speechActive = active;
    if (!active) this.flush();
  }

  private echoOf(text: string): boolean {
    const against = this.spoken ?? (this.now() < this.spokenUntil ? this.lastSpoken : null);
    return against !== null && isEcho(text, against);
  }

  // Words from the recogniser: partial (final false) or settled, with the recogniser's own
  // end-of-turn confidence where it has one.
  heard(text: string, final: boolean, eot?: number): void {
    const t = text.trim();
    if (!t) return;
    if (this.echoOf(t)) {
      this.out.echo(t);
      return;
    }
    this.interruptWith(t);
    if (!final) {
      this.out.interim(this.pending ? `${this.pending} ${t}` : t, false);
      return;
    }
    this.pending = this.pending ? `${this.pending} ${t}` : t;
    if (eot !== undefined ? eot >= this.opts.eotThreshold : !this.speechActive) this.flush();
    else this.out.interim(this.pending, true);
  }

  // Words from a recogniser that keeps the turn itself and decides where it ends (a cloud
  // provider): the whole turn so far, whether all of it is settled, and whether it ended.
  turn(text: string, settled: boolean, ended: boolean): void {
    const t = text.trim();
    if (!t) return;
    if (this.echoOf(t)) {
      this.out.echo(t);
      return;
    }
    this.interruptWith(t);
    if (ended) this.out.endTurn(t);
    else this.out.interim(t, settled);
  }

  private interruptWith(t: string): void {
    if (this.spoken !== null && !this.interrupted && t.length >= this.opts.bargeInMinChars) {
      this.interrupted = true;
      this.out.bargeIn(t);
    }
  }

  private flush(): void {
    const text = this.pending;
    this.pending = '';
    if (text) this.out.endTurn(text);
  }
}
