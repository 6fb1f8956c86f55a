// ts-fsrs (5.2.0, no fuzz, UTC days) replaying reviews, for the merge's tests in Node and
// in Chromium: what the page's cards must be after a merge.
import assert from 'node:assert/strict';
import { createEmptyCard, fsrs } from 'ts-fsrs';

const DAY = 86400000;

// The cards ts-fsrs gives for `reviews` ({ card, time, grade }) in time order, by card key;
// each card from its base in `bases` (the page's form) where it has one, with the reviews
// at or before the base's last review left out.
export function tsFsrsReplay(reviews, bases = new Map()) {
  const scheduler = fsrs({ request_retention: 0.9, enable_fuzz: false });
  const cards = new Map([...bases].map(([key, b]) => [key, { state: b.state, stability: b.stability,
    difficulty: b.difficulty, due: new Date(b.due), last_review: new Date(b.last), reps: b.reps,
    lapses: b.lapses, learning_steps: b.step, elapsed_days: 0,
    scheduled_days: Math.round((b.due - b.last) / DAY) }]));
  for (const { card, time, grade } of [...reviews].sort((x, y) => x.time - y.time)) {
    if (bases.has(card) && time <= bases.get(card).last) continue;
    const before = cards.get(card) ?? createEmptyCard(new Date(time));
    cards.set(card, scheduler.next(before, new Date(time), grade).card);
  }
  return cards;
}

// The page's `cards` (a Map by key) are those of `expected` (tsFsrsReplay's), field by field.
export function assertSameCards(cards, expected) {
  assert.deepEqual([...cards.keys()].sort(), [...expected.keys()].sort());
  for (const [key, card] of cards) {
    const want = expected.get(key);
    assert.equal(card.state, want.state, key);
    assert.equal(card.reps, want.reps, key);
    assert.equal(card.lapses, want.lapses, key);
    assert.ok(Math.abs(card.stability - want.stability) < 1e-8, `${key} stability`);
    assert.ok(Math.abs(card.difficulty - want.difficulty) < 1e-8, `${key} difficulty`);
    assert.equal(card.due, want.due.getTime(), `${key} due`);
    assert.equal(card.last, want.last_review.getTime(), `${key} last`);
  }
}
