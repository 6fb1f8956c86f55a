// The page's scheduler against ts-fsrs 5.2.0 (test only), for the same grades at the same
// times. Each review comes when the card is due, or `late` days after that.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createEmptyCard, fsrs } from 'ts-fsrs';
import * as Fsrs from '../../../builder/render/study/fsrs.mjs';

const START = Date.UTC(2026, 0, 5, 8, 0, 0);
const DAY = 86400000;
const rows = [
  { grades: [3, 3, 3, 3, 3] },
  { grades: [1, 1, 3, 3, 2, 3] },
  { grades: [4, 3, 1, 3, 3, 4] },
  { grades: [2, 2, 3, 1, 1, 3, 3] },
  { grades: [3, 3, 2, 2, 4, 1, 3], late: 3 },
  { grades: [4, 4, 4, 4], late: 10 },
  { grades: [3, 3, 3, 1, 2, 3], retention: 0.8 },
  { grades: [3, 3, 4, 3], retention: 0.95, late: 1 },
  // Lapses are counted, and only a forgotten review card is one.
  { grades: [3, 3, 3, 1, 3, 1, 1, 3] },
  // No review is a fraction of a day late: the days between reviews are whole days.
  { grades: [3, 3, 3, 3], late: 0.6 },
  { grades: [3, 3, 4, 2, 3], late: 2.9 },
  // A card forgotten after a long absence keeps the bounded stability of a forgotten card.
  { grades: [1, 1, 1, 3, 1], late: 40 },
  { grades: [4, 1, 3, 3, 1], late: 3650 },
  { grades: [3, 3, 3, 3, 3, 3, 3, 3, 3, 3], late: 400, retention: 0.7 },
  { grades: [2, 2, 2, 2, 2, 2], retention: 0.99 },
];

const view = (card, now, due) => ({ state: card.state, stability: card.stability,
  difficulty: card.difficulty, due: due - now, reps: card.reps, lapses: card.lapses });

function oracle({ grades, late = 0, retention = 0.9 }) {
  const scheduler = fsrs({ request_retention: retention, enable_fuzz: false });
  let card = createEmptyCard(new Date(START));
  let now = START;
  return grades.map((grade) => {
    card = scheduler.next(card, new Date(now), grade).card;
    const step = view(card, now, card.due.getTime());
    now = card.due.getTime() + (card.scheduled_days > 0 ? late * DAY : 0);
    return step;
  });
}

function ours({ grades, late = 0, retention = 0.9 }) {
  let card = Fsrs.newCard();
  let now = START;
  return grades.map((grade) => {
    card = Fsrs.review(card, grade, now, retention);
    const step = view(card, now, card.due);
    now = card.due + (card.interval > 0 ? late * DAY : 0);
    return step;
  });
}

test('the same state, stability, difficulty, next review, reps and lapses after each grade', () => {
  for (const row of rows) assert.deepEqual(ours(row), oracle(row), JSON.stringify(row));
});
