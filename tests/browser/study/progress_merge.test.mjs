// Two devices' review logs merged: the union, in any order, gives the state that ts-fsrs
// gives for the union of the reviews; a file merged twice changes nothing; undone grades
// stay undone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeLogs, mergeProgress, mergeSettings, replayLog, stampSettings, standingGrades,
  storedHistory } from '../../../builder/render/study/progress_merge.mjs';
import { utcDay } from '../../../builder/render/study/fsrs.mjs';
import { assertSameCards, tsFsrsReplay } from './ts_fsrs_replay.mjs';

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

const history = (log, bases = [], baseDays = []) => ({ log, bases: new Map(bases), baseDays: new Map(baseDays) });

test('both devices end with the same state, the one ts-fsrs gives for the union', () => {
  const onPhone = replayLog(mergeLogs(phone, laptop).log, settings);
  const onLaptop = replayLog(mergeLogs(laptop, phone).log, settings);
  assert.deepEqual(onPhone, onLaptop);
  assert.deepEqual([...onPhone.cards.keys()].sort(), ['a', 'b', 'c']);
  assertSameCards(onPhone.cards, tsFsrsReplay([...phone, ...laptop]));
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

// A card's state kept before the log (taken over from an earlier page): a review at 5 days
// before START, graded twice since on the phone, and seen on the laptop too.
const base = { state: 2, stability: 8.5, difficulty: 4.2, due: START + 3 * DAY, last: START - 5 * DAY,
  reps: 4, lapses: 1, step: 0, first: START - 30 * DAY };

test('merges in any order give one state: bases by their later review, the log by its union', () => {
  const devices = [
    history(phone, [['a', base]], [['2026-02-20', { reviews: 9, learned: 2 }]]),
    history(laptop, [['a', { ...base, last: START - 8 * DAY, reps: 3 }]],
      [['2026-02-20', { reviews: 4, learned: 5 }]]),
    history([{ card: 'a', time: START + 5 * DAY, grade: 3 }, { card: 'd', time: START + 6 * DAY, grade: 1 }]),
  ];
  const merged = (order) => order.reduce((ours, k) => mergeProgress(ours, devices[k], settings), history([]));
  const orders = [[0, 1, 2], [2, 1, 0], [1, 0, 2], [2, 0, 1, 0, 2]];
  const results = orders.map(merged);
  const strip = ({ cards, days, bases, baseDays }) => ({ cards, days, bases, baseDays });
  for (const result of results.slice(1)) assert.deepEqual(strip(result), strip(results[0]));
  assert.deepEqual(results[0].log, results[1].log);
  const all = [...phone, ...laptop, ...devices[2].log];
  assertSameCards(results[0].cards, tsFsrsReplay(all, new Map([['a', base]])));
  // The base is never lost: its reviews go on from it.
  assert.equal(results[0].cards.get('a').reps, base.reps + 5);
  assert.deepEqual(results[0].days.get('2026-02-20'), { reviews: 9, learned: 5 });
});

test('a store before the log: a state its log does not give is its base, and no merge loses it', () => {
  // Keys as the page makes them: a store's entries of another form are left out.
  const [a, b, c] = ['ka.qa.0', 'kb.qb.0', 'kc.qc.0'];
  const later = { card: a, time: START, grade: 3 };
  const moved = { ...base };
  const graded = replayLog([later], settings, new Map([[a, moved]])).cards.get(a);
  const fresh = replayLog([{ card: b, time: START, grade: 3 }], settings).cards.get(b);
  const stored = storedHistory({ cards: new Map([[a, graded], [b, fresh], [c, moved]]),
    log: [later, { card: b, time: START, grade: 3 }, { card: 'x', time: 'bad' }],
    days: new Map([['2026-02-01', { reviews: 3, learned: 1 }], ['2026-03-02', { reviews: 3, learned: 1 }]]),
    before: null }, settings);
  // The card graded since it was taken over keeps that state as its base; the one its log
  // gives has none; a moved card never graded is its own base; a bad entry is left out.
  assert.deepEqual([...stored.bases.keys()].sort(), [a, c]);
  assert.equal(stored.bases.get(a).reps, base.reps + 1);
  assert.equal(stored.log.length, 2);
  // A day's counts beyond what the log gives were kept before it.
  assert.deepEqual([...stored.baseDays], [['2026-02-01', { reviews: 3, learned: 1 }],
    ['2026-03-02', { reviews: 1, learned: 0 }]]);
  const laptopLog = [{ card: a, time: START - DAY, grade: 1 }, { card: a, time: START + DAY, grade: 3 },
    { card: c, time: START + DAY, grade: 2 }];
  const merged = mergeProgress(stored, history(laptopLog), settings);
  // Of the laptop's reviews, those after the base's last go on from it; the one before is
  // taken to be in it (this store did not record what its state held before the log).
  assert.equal(merged.cards.get(a).reps, base.reps + 2);
  assertSameCards(new Map([[a, merged.cards.get(a)], [c, merged.cards.get(c)]]),
    tsFsrsReplay(laptopLog, new Map([[a, graded], [c, moved]])));
  // With its bases recorded, the store's cards are what its history gives.
  const again = storedHistory({ cards: merged.cards, log: merged.log, days: merged.days,
    before: { cards: merged.bases, days: merged.baseDays } }, settings);
  assert.deepEqual([...again.bases.keys()].sort(), [a, c]);
  assert.deepEqual(replayLog(again.log, settings, again.bases, again.baseDays).cards, merged.cards);
});

test('an undo on one device takes back its own grade when the other graded the card in between', () => {
  const phoneLog = [{ card: 'a', time: START, grade: 1 },
    { card: 'a', time: START + 3 * MINUTE, undone: true, undoes: START }];
  const laptopLog = [{ card: 'a', time: START + MINUTE, grade: 4 }];
  const merged = mergeProgress(history(phoneLog), history(laptopLog), settings);
  assert.deepEqual(standingGrades(merged.log).get('a').map((e) => e.grade), [4]);
  assertSameCards(merged.cards, tsFsrsReplay(laptopLog));
  assert.deepEqual(merged.days.get('2026-03-02'), { reviews: 1, learned: 1 });
});

test('undos: one naming no grade takes nothing back, and one naming none the last still standing', () => {
  const t = (m) => START + m * MINUTE;
  const cases = [
    [[{ card: 'a', time: t(0), grade: 3 }, { card: 'a', time: t(1), undone: true, undoes: t(9) }], [3]],
    [[{ card: 'a', time: t(0), grade: 1 }, { card: 'a', time: t(1), grade: 2 },
      { card: 'a', time: t(2), grade: 3 }, { card: 'a', time: t(3), undone: true, undoes: t(2) },
      { card: 'a', time: t(4), undone: true }], [1]],
    [[{ card: 'a', time: t(0), grade: 4 }, { card: 'a', time: t(1), undone: true },
      { card: 'a', time: t(2), undone: true }, { card: 'a', time: t(3), grade: 2 }], [2]],
  ];
  for (const [log, grades] of cases) {
    assert.deepEqual(standingGrades(log).get('a').map((e) => e.grade), grades);
  }
});

test('settings: each by its later change, the same on both devices; one never set takes the other\'s', () => {
  const phoneSet = { retention: { value: 0.85, time: START + DAY }, newPerDay: { value: 10, time: START } };
  const laptopSet = { newPerDay: { value: 30, time: START + 2 * DAY }, rollover: { value: 0, time: START },
    retention: { value: 0.95, time: START + DAY } };
  const both = [mergeSettings(phoneSet, laptopSet), mergeSettings(laptopSet, phoneSet)];
  assert.deepEqual(both[0], both[1]);
  assert.deepEqual(both[0], { retention: { value: 0.95, time: START + DAY },
    newPerDay: { value: 30, time: START + 2 * DAY }, rollover: { value: 0, time: START } });
  // A change is stamped when made; a default never changed is not a change.
  const defaults = { retention: 0.9, newPerDay: 20, typeAnswer: false, rollover: 4, view: 'drill' };
  assert.deepEqual(stampSettings({}, defaults, START), {});
  const stamped = stampSettings({}, { ...defaults, newPerDay: 5 }, START);
  assert.deepEqual(stamped, { newPerDay: { value: 5, time: START } });
  assert.deepEqual(stampSettings(stamped, { ...defaults, newPerDay: 5, retention: 0.8 }, START + DAY),
    { newPerDay: { value: 5, time: START }, retention: { value: 0.8, time: START + DAY } });
  // Set back to its default, it is a change of its own.
  assert.deepEqual(stampSettings(stamped, defaults, START + DAY), { newPerDay: { value: 20, time: START + DAY } });
});
