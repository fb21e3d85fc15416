// The stand-in keeps each byte of a session's output once, whatever an agent sends again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { transcripts } from '../channels/transcript.js';

const out = (offset, text, blockId = 'b') => ({ type: 'output', sessionId: 's', blockId, offset, data: Buffer.from(text).toString('base64') });
const text = (m) => (m ? Buffer.from(m.data, 'base64').toString() : null);

test('output sent again, whole or overlapping, is kept once; a hole is reported', () => {
  const t = transcripts();
  const cases = [
    { frame: out(0, 'L1\nL2\n'), fresh: 'L1\nL2\n' },
    { frame: out(6, 'L3\n'), fresh: 'L3\n' },
    // After a reconnect the agent starts again from the oldest frame not known to be read.
    { frame: out(0, 'L1\nL2\n'), fresh: null },
    { frame: out(6, 'L3\nL4\n'), fresh: 'L4\n', offset: 9 },
    { frame: out(9, 'L4\n'), fresh: null },
    { frame: out(15, 'L6\n'), fresh: 'L6\n' },
  ];
  for (const c of cases) {
    const got = t.take(c.frame);
    assert.equal(text(got), c.fresh, JSON.stringify(c.frame));
    if (c.offset !== undefined) assert.equal(got.offset, c.offset);
  }
  const [s] = t.report();
  assert.equal(Buffer.from(s.blocks.b, 'base64').toString(), 'L1\nL2\nL3\nL4\nL6\n');
  assert.deepEqual(s.gaps, [{ from: 12, to: 15 }]);
  assert.equal(s.repeatedBytes, 6 + 3 + 3);
  assert.equal(s.length, 18);
});

test('a status frame that arrives again is kept once, output of idle sessions per block', () => {
  const t = transcripts();
  const done = { type: 'step_done', sessionId: 's', blockId: 'b', exitCode: 0 };
  assert.ok(t.take({ type: 'run_started', sessionId: 's', blockId: 'b' }));
  assert.ok(t.take(out(0, 'x\n')));
  assert.ok(t.take({ ...done }));
  assert.equal(t.take({ ...done }), null);
  assert.ok(t.take({ type: 'output', sessionId: 's', offset: 2, data: Buffer.from('idle').toString('base64') }));
  // A message of no session passes.
  assert.deepEqual(t.take({ type: 'pong' }), { type: 'pong' });
  const [s] = t.report('s');
  assert.deepEqual(s.status.map((m) => m.type), ['run_started', 'step_done']);
  assert.equal(s.statusRepeats, 1);
  assert.equal(Buffer.from(s.blocks[''], 'base64').toString(), 'idle');
});
