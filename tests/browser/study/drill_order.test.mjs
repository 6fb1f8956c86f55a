import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MODES, crtRandom, nextMode } from '../../../builder/render/study/drill_order.mjs';

// The viewer's orders from seed 1 on 45 cards, one press after the other (its own test's
// table).
const presses = [
  ['R10', [3, 7, 0, 1, 2, 9, 8, 6, 4, 5, 15, 11, 13, 17, 12, 16, 19, 18, 10, 14, 21, 26, 25, 23,
    22, 29, 27, 24, 28, 20, 37, 32, 35, 38, 31, 33, 30, 34, 36, 39, 43, 41, 42, 44, 40]],
  ['R40', [13, 26, 12, 11, 5, 21, 0, 25, 23, 2, 20, 17, 7, 4, 10, 30, 33, 37, 32, 34, 27, 35, 6,
    16, 15, 28, 24, 14, 31, 19, 18, 29, 22, 38, 36, 9, 39, 8, 1, 3, 43, 44, 41, 40, 42]],
  ['RALL', [15, 30, 12, 33, 16, 11, 38, 7, 13, 24, 32, 37, 21, 31, 6, 29, 42, 36, 1, 35, 2, 19, 0,
    8, 28, 44, 20, 4, 17, 41, 39, 10, 5, 23, 40, 43, 3, 26, 22, 25, 27, 18, 9, 34, 14]],
  ['N', Array.from({ length: 45 }, (_, k) => k)],
];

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
