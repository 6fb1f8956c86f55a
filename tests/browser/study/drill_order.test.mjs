import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MODES, crtRandom, nextMode } from '../../../builder/render/study/drill_order.mjs';
import { presses } from './shared_tables.mjs';


test('N, R10, R40 and RALL give the viewer\'s orders for the same presses', () => {
  let mode = 0;
  let order = Array.from({ length: 45 }, (_, k) => k);
  const random = crtRandom(1);
  for (const [label, expected] of presses) {
    ({ mode, order } = nextMode(mode, order, random));
    assert.equal(MODES[mode].label, label);
    assert.deepEqual(order, expected, label);
  }
});

// The seed kept with the drill goes on where it left off: R10, a reload from the kept
// seed and order, then R40 gives what R40 gives without the reload.
test('R10, a reload, then R40 gives the order that it gives without the reload', () => {
  const start = () => Array.from({ length: 45 }, (_, k) => k);
  const random = crtRandom(1);
  const r10 = nextMode(0, start(), random);
  const kept = { seed: random.state, order: r10.order.slice(), mode: r10.mode };
  const straight = nextMode(r10.mode, r10.order, random);
  const reloaded = nextMode(kept.mode, kept.order, crtRandom(kept.seed));
  assert.deepEqual(reloaded, straight);
  assert.equal(MODES[reloaded.mode].label, 'R40');
});
