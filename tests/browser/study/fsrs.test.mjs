// The page's scheduler against ts-fsrs 5.2.0 (test only), for the same grades at the same
// times. Each review comes when the card is due, or `late` days after that.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createEmptyCard, fsrs } from 'ts-fsrs';
import * as Fsrs from '../../../builder/render/study/fsrs.mjs';
import { FSRS_START, rows } from './shared_tables.mjs';

const START = FSRS_START;
const DAY = 86400000;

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
