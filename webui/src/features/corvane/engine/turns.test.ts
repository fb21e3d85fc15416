// Turn-taking from scripted detector and recogniser events: where a turn ends, what interrupts
// the assistant, and what is only its own voice heard back.
import { describe, expect, it } from 'vitest';
import { TurnTaker } from './turns';

type Step = ['vad', boolean] | ['heard', string, boolean, number?] | ['turn', string, boolean, boolean] | ['say', string | null] | ['wait', number];

function run(steps: Step[]) {
  let t = 0;
  const out: string[] = [];
  const taker = new TurnTaker(
    { eotThreshold: 0.7, bargeInMinChars: 6, echoTailMs: 1000, now: () => t },
    {
      interim: (x, settled) => out.push(`${settled ? 'settled' : 'interim'}:${x}`),
      endTurn: (x) => out.push(`end:${x}`),
      bargeIn: (x) => out.push(`barge:${x}`),
      echo: (x) => out.push(`echo:${x}`),
    },
  );
  for (const s of steps) {
    if (s[0] === 'vad') taker.vad(s[1]);
    else if (s[0] === 'heard') taker.heard(s[1], s[2], s[3]);
    else if (s[0] === 'turn') taker.turn(s[1], s[2], s[3]);
    else if (s[0] === 'say') taker.speaking(s[1]);
    else t += s[1];
  }
  return out;
}

describe('turn-taking', () => {
  it.each<[string, Step[], string[]]>([
    ['final words without a detector end the turn at once', [['heard', 'start the tests', true]], ['end:start the tests']],
    [
      'final words while the speaker still talks wait for the detector, and join the next ones',
      [['vad', true], ['heard', 'start the', true], ['heard', 'tests', true], ['vad', false]],
      ['settled:start the', 'settled:start the tests', 'end:start the tests'],
    ],
    ['a confident end of turn ends it while the detector still hears sound', [['vad', true], ['heard', 'stop it', true, 0.9]], ['end:stop it']],
    ['an unsure end of turn waits for silence', [['vad', true], ['heard', 'and then', true, 0.3], ['vad', false]], ['settled:and then', 'end:and then']],
    [
      'a provider that keeps the turn ends it itself, whatever the detector says',
      [['vad', true], ['turn', 'open the', false, false], ['vad', false], ['turn', 'open the board', true, false], ['turn', 'open the board', true, true]],
      ['interim:open the', 'settled:open the board', 'end:open the board'],
    ],
    [
      'a provider\u2019s turn over the assistant interrupts it; one that is the assistant\u2019s own words is dropped whole',
      [['say', 'Here is the plan for today.'], ['turn', 'the plan for today', true, true], ['turn', 'no, stop', false, false], ['turn', 'no, stop', true, true]],
      ['echo:the plan for today', 'barge:no, stop', 'interim:no, stop', 'end:no, stop'],
    ],
    ['silence with nothing heard ends no turn', [['vad', true], ['vad', false]], []],
    [
      'words over the assistant interrupt it once, from the minimum length on',
      [['say', 'Here is the plan for today.'], ['heard', 'wait', false], ['heard', 'wait, no', false], ['heard', 'wait, no stop', false]],
      ['interim:wait', 'barge:wait, no', 'interim:wait, no', 'interim:wait, no stop'],
    ],
    [
      'the assistant’s own words heard back are an echo, also just after it stopped, not later',
      [['say', 'Here is the plan for today.'], ['heard', 'the plan for', false], ['say', null], ['wait', 500], ['heard', 'for today', true], ['wait', 1000], ['heard', 'for today', true]],
      ['echo:the plan for', 'echo:for today', 'end:for today'],
    ],
  ])('%s', (_name, steps, expected) => {
    expect(run(steps)).toEqual(expected);
  });
});
