import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sanitizeProgress } from '../../../builder/render/study/progress_check.mjs';

const good = { state: 2, stability: 3.2, difficulty: 5, due: 1e12, last: 9e11, reps: 2,
  lapses: 0, step: 0 };

test('only well-formed cards, days, settings and drill positions are kept', () => {
  const raw = JSON.parse(JSON.stringify({ retention: 2, newPerDay: -4, view: 'elsewhere',
    cards: { 'abc.0': good, 'abd.1': { ...good, state: 9 }, 'abe.0': { ...good, due: 'soon' },
      'not a key': good, 'abf.0': null },
    days: { '2026-01-05': { reviews: 3, learned: 1 }, yesterday: { reviews: 1, learned: 1 } },
    drill: { position: 4, mode: 1, seed: 7, qa: 0, order: [0, 1, 2] } }).replace('"abf.0"',
    '"__proto__":' + JSON.stringify(good) + ',"abf.0"'));
  const out = sanitizeProgress(raw, 3);
  assert.deepEqual(Object.keys(out.cards), ['abc.0']);
  assert.deepEqual(out.cards['abc.0'], { ...good, first: good.last });
  assert.deepEqual(Object.keys(out.days), ['2026-01-05']);
  assert.equal(out.retention, undefined);
  assert.equal(out.newPerDay, undefined);
  assert.equal(out.view, undefined);
  assert.equal(out.drill, undefined); // position past the end of three cards
  assert.equal(Object.getPrototypeOf(out.cards), null);
});

test('what is not an object gives nothing', () => {
  for (const raw of [null, 3, 'text', undefined]) assert.deepEqual(sanitizeProgress(raw, 1), {});
});
