// Two devices' review logs merged: the union, in any order, gives the state that ts-fsrs
// gives for the union of the reviews; a file merged twice changes nothing; undone grades
// stay undone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createEmptyCard, fsrs } from 'ts-fsrs';
import { mergeLogs, replayLog, standingGrades } from '../../../builder/render/study/progress_merge.mjs';
import { utcDay } from '../../../builder/render/study/fsrs.mjs';

const START = Date.UTC(2026, 2, 2, 7, 30, 0);
const MINUTE = 60000;
const DAY = 86400000;
const settings = { retention: 0.9, dayOf: utcDay };

// Reviews on the phone and on the laptop of the same cards: interleaved, some on the same
// day, one card seen only on one device.
const phone = [
  { card: 'a', time: START, grade: 3 },
  { card: 'b', time: START + MINUTE, grade: 1 },
  { card: 'a', time: START + 10 * MINUTE, grade: 3 },
  { card: 'b', time: START + 12 * MINUTE, grade: 3 },
  { card: 'a', time: START + 3 * DAY, grade: 4 },
];
const laptop = [
  { card: 'b', time: START + 20 * MINUTE, grade: 3 },
  { card: 'c', time: START + DAY, grade: 2 },
  { card: 'a', time: START + DAY + 5 * MINUTE, grade: 2 },
  { card: 'c', time: START + DAY + 6 * MINUTE, grade: 3 },
  { card: 'b', time: START + 4 * DAY, grade: 1 },
];

function oracle(entries) {
  const scheduler = fsrs({ request_retention: 0.9, enable_fuzz: false });
  const cards = new Map();
  for (const { card, time, grade } of [...entries].sort((x, y) => x.time - y.time)) {
    const before = cards.get(card) ?? createEmptyCard(new Date(time));
    cards.set(card, scheduler.next(before, new Date(time), grade).card);
  }
  return cards;
}

test('both devices end with the same state, the one ts-fsrs gives for the union', () => {
  const onPhone = replayLog(mergeLogs(phone, laptop).log, settings);
  const onLaptop = replayLog(mergeLogs(laptop, phone).log, settings);
  assert.deepEqual(onPhone, onLaptop);
  const expected = oracle([...phone, ...laptop]);
  assert.deepEqual([...onPhone.cards.keys()].sort(), ['a', 'b', 'c']);
  for (const [key, card] of onPhone.cards) {
    const want = expected.get(key);
    assert.equal(card.state, want.state, key);
    assert.equal(card.reps, want.reps, key);
    assert.equal(card.lapses, want.lapses, key);
    assert.ok(Math.abs(card.stability - want.stability) < 1e-8, `${key} stability`);
    assert.ok(Math.abs(card.difficulty - want.difficulty) < 1e-8, `${key} difficulty`);
    assert.equal(card.due, want.due.getTime(), `${key} due`);
  }
  const total = [...onPhone.days.values()].reduce((n, d) => n + d.reviews, 0);
  assert.equal(total, phone.length + laptop.length);
  const learned = [...onPhone.days.values()].reduce((n, d) => n + d.learned, 0);
  assert.equal(learned, 3, 'each card is learned once, on the day of its first review');
});

test('merging the same file twice, or a file into itself, changes nothing', () => {
  const once = mergeLogs(phone, laptop);
  const twice = mergeLogs(once.log, laptop);
  assert.deepEqual(twice.log, once.log);
  assert.deepEqual(twice.added, []);
  assert.deepEqual(mergeLogs(phone, phone).added, []);
  assert.equal(once.added.length, laptop.length);
});

test('an undo takes back the grade before it on its own device, and stays undone merged', () => {
  const undone = [
    { card: 'a', time: START, grade: 3 },
    { card: 'a', time: START + MINUTE, grade: 1 },
    { card: 'a', time: START + 2 * MINUTE, undone: true },
  ];
  const grades = standingGrades(mergeLogs(undone, phone).log).get('a').map((e) => e.grade);
  assert.deepEqual(grades, [3, 3, 4]);
  assert.deepEqual(replayLog(undone, settings).cards.get('a').reps, 1);
});
