import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardKeys } from '../../../builder/render/study/card_keys.mjs';
import { LEARNING, NEW, RELEARNING, REVIEW } from '../../../builder/render/study/fsrs.mjs';
import { LEARN_AHEAD, reviewQueue } from '../../../builder/render/study/review_queue.mjs';

const NOW = Date.UTC(2026, 2, 1, 12, 0, 0);
const queueOf = (states, newLeft = 20) => reviewQueue({ count: states.length,
  stateOf: (i) => states[i], anyProgress: states.some(Boolean), newLeft, now: NOW });
const card = (state, due) => ({ state, due });

test('due cards by due time, then the new cards of today, then learning steps ahead', () => {
  const cases = [
    { name: 'a first visit: the new cards up to the day\'s budget',
      states: [null, null, null], newLeft: 2, due: [], fresh: [0, 1], ahead: [], next: 0 },
    { name: 'no budget left: nothing new',
      states: [null, null], newLeft: 0, due: [], fresh: [], ahead: [], next: -1 },
    { name: 'the earliest due first, whatever its state',
      states: [card(REVIEW, NOW - 5), card(LEARNING, NOW - 9), null, card(RELEARNING, NOW)],
      due: [1, 0, 3], fresh: [2], ahead: [], next: 1 },
    { name: 'a learning step within the look-ahead waits behind the new cards',
      states: [card(LEARNING, NOW + LEARN_AHEAD), null], due: [], fresh: [1], ahead: [0], next: 1 },
    { name: 'a review card is never taken ahead, nor a step past the look-ahead',
      states: [card(REVIEW, NOW + 1), card(LEARNING, NOW + LEARN_AHEAD + 1)],
      due: [], fresh: [], ahead: [], next: -1 },
    { name: 'a card kept as new counts as new',
      states: [card(NEW, 0), card(REVIEW, NOW - 1)], newLeft: 1, due: [1], fresh: [0], ahead: [],
      next: 1 },
    { name: 'equal due times keep card order',
      states: [card(REVIEW, NOW - 1), card(REVIEW, NOW - 1)], due: [0, 1], fresh: [], ahead: [],
      next: 0 },
  ];
  for (const { name, states, newLeft, ...expected } of cases) {
    assert.deepEqual(queueOf(states, newLeft), expected, name);
  }
});

// Cards with the same question are told apart by how many came before them.
test('repeated questions get keys of their own', () => {
  const questions = ['Same', 'Same', 'Other', 'Same'];
  const keys = cardKeys(questions.length, (i) => questions[i]);
  assert.equal(new Set(keys).size, 4);
  assert.deepEqual(keys.map((k) => k.split('.')[1]), ['0', '1', '0', '2']);
  assert.equal(keys[0].split('.')[0], keys[1].split('.')[0]);
});
