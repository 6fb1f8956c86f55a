import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CardTable } from '../../../builder/render/study/card_table.mjs';
import { KeyTable, cardKeys, formerCardKeys } from '../../../builder/render/study/card_keys.mjs';
import { DAY, LEARNING, NEW, RELEARNING, REVIEW, newCard, review, utcDay } from
  '../../../builder/render/study/fsrs.mjs';
import { LEARN_AHEAD, reviewQueue } from '../../../builder/render/study/review_queue.mjs';
import { countReview } from '../../../builder/render/study/study_day.mjs';

const NOW = Date.UTC(2026, 2, 1, 12, 0, 0);
// The cards as the page holds them, in its table (null: never graded).
function tableOf(states) {
  const table = new CardTable(states.length, new KeyTable(new Uint32Array(states.length * 5)));
  states.forEach((state, i) => table.setAt(i, state && { ...newCard(), ...state }));
  return table;
}
const queueOf = (states, newPerDay = 20, learnedToday = 0, table = tableOf(states)) =>
  reviewQueue({ count: states.length, cards: table, anyProgress: table.size > 0, newPerDay,
    learnedToday, now: NOW, dayOf: utcDay, rollover: 0 });
const card = (state, due, last = due - DAY) => ({ state, due, last });

test('due cards by due time, then the new cards of today, then learning steps ahead', () => {
  const cases = [
    { name: 'a first visit: the new cards up to the day\'s budget',
      states: [null, null, null], newPerDay: 2, due: [], fresh: [0, 1], ahead: [], next: 0 },
    { name: 'the budget less what was learned today',
      states: [null, null, null], newPerDay: 2, learned: 1, due: [], fresh: [0], ahead: [], next: 0 },
    { name: 'no budget left: nothing new',
      states: [null, null], newPerDay: 1, learned: 3, due: [], fresh: [], ahead: [], next: -1 },
    { name: 'the earliest due first, whatever its state',
      states: [card(REVIEW, NOW - 5), card(LEARNING, NOW - 9), null, card(RELEARNING, NOW)],
      due: [1, 0, 3], fresh: [2], ahead: [], next: 1 },
    { name: 'a learning step within the look-ahead waits behind the new cards',
      states: [card(LEARNING, NOW + LEARN_AHEAD), null], due: [], fresh: [1], ahead: [0], next: 1 },
    { name: 'a learning step past the look-ahead waits',
      states: [card(LEARNING, NOW + LEARN_AHEAD + 1)], due: [], fresh: [], ahead: [], next: -1 },
    { name: 'a review card is due all of its day, and not the day before',
      states: [card(REVIEW, NOW + 11 * 3600000, NOW - DAY + 11 * 3600000),
        card(REVIEW, NOW + 12 * 3600000, NOW - 2 * DAY)],
      due: [0], fresh: [], ahead: [], next: 0 },
    { name: 'a card kept as new counts as new',
      states: [card(NEW, 0, 0), card(REVIEW, NOW - 1)], newPerDay: 1, due: [1], fresh: [0], ahead: [],
      next: 1 },
    { name: 'equal due times keep card order',
      states: [card(REVIEW, NOW - 1), card(REVIEW, NOW - 1)], due: [0, 1], fresh: [], ahead: [],
      next: 0 },
  ];
  for (const { name, states, newPerDay, learned = 0, ...expected } of cases) {
    assert.deepEqual(queueOf(states, newPerDay, learned), expected, name);
  }
});

// The faults a learner sees in the header: each review counted as learned, one new card
// too many, repeated questions sharing one card's progress.
test('after one Good at 20 a day, 19 new cards are left and one is learned', () => {
  const states = Array(30).fill(null);
  const counts = countReview(null, null);
  states[0] = review(newCard(), 3, NOW, 0.9);
  assert.deepEqual(counts, { reviews: 1, learned: 1 });
  assert.equal(queueOf(states, 20, counts.learned).fresh.length, 19);
  // A second review of the same card is a review, not a card learned.
  assert.deepEqual(countReview(counts, states[0]), { reviews: 2, learned: 1 });
});

test('cards of one question each have their own progress', () => {
  const cards = [['Same', 'one'], ['Same', 'two'], ['Other', 'three']];
  const keys = cardKeys(cards.length, (i) => cards[i][0], (i) => cards[i][1]);
  assert.equal(new Set(keys).size, 3);
  const kept = new Map([[keys[0], review(newCard(), 3, NOW, 0.9)]]);
  const queue = queueOf(keys.map((key) => kept.get(key) || null), 20, 1);
  assert.deepEqual(queue.fresh, [1, 2]);
});

// Removing the first of two cards with the same question leaves the other its own key:
// "die Bank / the bank" does not inherit "the bench".
test('removing a card of a repeated question moves no progress to another card', () => {
  const before = [['die Bank', 'the bench'], ['die Bank', 'the bank'], ['die Bank', 'the bank']];
  const after = before.slice(1);
  const keysBefore = cardKeys(3, (i) => before[i][0], (i) => before[i][1]);
  const keysAfter = cardKeys(2, (i) => after[i][0], (i) => after[i][1]);
  assert.deepEqual(keysAfter, keysBefore.slice(1));
  assert.ok(!keysAfter.includes(keysBefore[0]));
});

// What earlier pages kept is found under the keys they gave: these are theirs.
test('the former keys are those that earlier pages gave', () => {
  const questions = ['question 0', 'die Bank', 'die Bank', '漢字 😀'];
  assert.deepEqual(formerCardKeys(4, (i) => questions[i]),
    ['20d196atafr.0', '6q9hxftxzb.0', '6q9hxftxzb.1', 'i4kclbi6ry.0']);
});
