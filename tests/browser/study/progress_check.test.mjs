import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardKeys, formerCardKeys } from '../../../builder/render/study/card_keys.mjs';
import { DAY, utcDay } from '../../../builder/render/study/fsrs.mjs';
import { cardOf, defaultSettings, drillOf, drillOrderOf, readProgressFile, settingsOf } from
  '../../../builder/render/study/progress_check.mjs';
import { mergeProgress, mergeSettings, stampSettings, storedHistory } from
  '../../../builder/render/study/progress_merge.mjs';

const NOW = Date.UTC(2026, 4, 1, 12, 0, 0);
const cards = [['la maison', 'the house'], ['le chat', 'the cat'], ['le chat', 'the cat']];
const deck = { id: 'urn:uuid:this', formerId: 'urn:uuid:name',
  keys: cardKeys(3, (i) => cards[i][0], (i) => cards[i][1]),
  formerKeys: formerCardKeys(3, (i) => cards[i][0]) };
const [house, cat] = deck.keys;
const good = { state: 2, stability: 3.2, difficulty: 5, due: NOW + 2 * DAY, last: NOW - DAY,
  reps: 2, lapses: 0, step: 0, first: NOW - 3 * DAY };
const file = (fields) => ({ format: 'zandel-study-progress', version: 2, deck: deck.id,
  name: 'vocab', saved: new Date(NOW).toISOString(), retention: 0.9, newPerDay: 20,
  cards: { [house]: good }, days: { '2026-05-01': { reviews: 3, learned: 1 } }, ...fields });
const withCard = (change) => file({ cards: { [house]: { ...good, ...change } } });

// Each case [name, file, refusal] is refused whole: with the reason, or as invalid with
// the faults listed; nothing of it is taken.
function assertRefusedWhole(cases) {
  for (const [name, raw, expected] of cases) {
    const read = readProgressFile(JSON.parse(JSON.stringify(raw)), deck, NOW);
    if (Array.isArray(expected)) {
      assert.equal(read.refusal, 'invalid', name);
      assert.deepEqual(read.faults, expected, name);
    } else {
      assert.equal(read.refusal, expected, name);
    }
    assert.equal(read.cards, undefined, name);
    assert.equal(read.log, undefined, name);
  }
}

// Each bad file is refused whole, with what is wrong; nothing of it is taken.
test('a progress file with anything out of type or range is refused whole', () => {
  const cases = [
    ['not an object', 3, 'not a progress file'],
    ['another format', file({ format: 'other' }), 'not a progress file'],
    ['a later version', file({ version: 4 }), 'a progress file of another version (4)'],
    ['cards as a string', file({ cards: 'many' }), 'no cards'],
    ['cards as an array', file({ cards: [good] }), 'no cards'],
    ['days as a string', file({ days: 'x' }), 'no days'],
    ['due as a string', withCard({ due: 'soon' }), [`${house}: due`]],
    ['a state of 1.5', withCard({ state: 1.5 }), [`${house}: state`]],
    ['a state of 4', withCard({ state: 4 }), [`${house}: state`]],
    ['stability 0', withCard({ stability: 0 }), [`${house}: stability`]],
    ['stability below zero', withCard({ stability: -1 }), [`${house}: stability`]],
    ['stability not finite', withCard({ stability: 1e400 }), [`${house}: stability`]],
    ['difficulty 11', withCard({ difficulty: 11 }), [`${house}: difficulty`]],
    ['reps 2.5', withCard({ reps: 2.5 }), [`${house}: reps`]],
    ['lapses below zero', withCard({ lapses: -1 }), [`${house}: lapses`]],
    ['step 7', withCard({ step: 7 }), [`${house}: step`]],
    ['a last review two days ahead', withCard({ last: NOW + 2 * DAY, due: NOW + 4 * DAY }),
      [`${house}: last`]],
    ['due before the last review', withCard({ due: NOW - 2 * DAY }), [`${house}: due`]],
    ['a first review after the last', withCard({ first: NOW }), [`${house}: first`]],
    ['a card as null', file({ cards: { [house]: null } }), [`${house}: not an object`]],
    ['newPerDay 1e300', file({ newPerDay: 1e300 }), ['newPerDay']],
    ['retention 2', file({ retention: 2 }), ['retention']],
    ['a rollover of 24', file({ rollover: 24 }), ['rollover']],
    ['a day of counts below zero', file({ days: { '2026-05-01': { reviews: -3, learned: 0 } } }),
      ['2026-05-01: counts']],
    ['a day that is not a date', file({ days: { yesterday: { reviews: 1, learned: 1 } } }),
      ['yesterday: day']],
    ['saved in the future', file({ saved: new Date(NOW + 3 * DAY).toISOString() }), ['saved']],
    ['three faults', file({ retention: 0, cards: { [house]: { ...good, state: 9 }, [cat]: 'x' } }),
      [`${house}: state`, `${cat}: not an object`, 'retention']],
  ];
  assertRefusedWhole(cases);
});

test('a file of this deck gives its cards by this deck\'s keys, and counts only those', () => {
  const others = Object.fromEntries(Array.from({ length: 400 }, (_, k) => [`gone${k}.x.0`, good]));
  const read = readProgressFile(file({ cards: { [house]: good, ...others } }), deck, NOW);
  assert.equal(read.refusal, undefined);
  assert.equal(read.other, '');
  assert.deepEqual([...read.cards.keys()], [house]);
  assert.equal(read.others, 400);
  // A file before the log holds settings without when each was set: when it was saved.
  assert.deepEqual(read.settings, { retention: { value: 0.9, time: NOW },
    newPerDay: { value: 20, time: NOW } });
  // A key of "__proto__" is only a key of no card here.
  const proto = JSON.parse('{"cards":{"__proto__":' + JSON.stringify(good) + '}}');
  const protoRead = readProgressFile(file(proto), deck, NOW);
  assert.equal(protoRead.cards.size, 0);
  assert.equal(protoRead.others, 1);
});

test('a file of another deck says whose it is; an earlier page\'s file of this folder name maps its keys', () => {
  const other = readProgressFile(file({ deck: 'urn:uuid:other', name: 'french' }), deck, NOW);
  assert.equal(other.other, 'another deck (french)');
  const former = readProgressFile(file({ version: 1, deck: deck.formerId,
    cards: { [deck.formerKeys[1]]: good, [deck.formerKeys[2]]: { ...good, reps: 5 } } }), deck, NOW);
  assert.equal(former.other, '');
  assert.deepEqual(former.cards.get(deck.keys[1]).reps, 2);
  assert.deepEqual(former.cards.get(deck.keys[2]).reps, 5);
  // A file of the former format by another name is another deck's.
  assert.equal(readProgressFile(file({ version: 1, deck: 'urn:uuid:else', name: 'x' }), deck, NOW)
    .other, 'another deck (x)');
});

test('stored settings and drill places out of range fall back, and never throw', () => {
  assert.deepEqual(settingsOf({ retention: 0.5, newPerDay: 1e300, rollover: 3, typeAnswer: 'yes',
    view: 'drill' }), { retention: 0.9, newPerDay: 20, typeAnswer: false, rollover: 3, view: 'drill' });
  for (const raw of [null, 3, 'x', [], { cards: 'x' }]) assert.doesNotThrow(() => settingsOf(raw));
  // The end of the cards is a place of its own.
  assert.deepEqual(drillOf({ position: 3, mode: 1, seed: 7, qa: 1 }, 3),
    { position: 3, mode: 1, seed: 7, qa: 1 });
  assert.equal(drillOf({ position: 4, mode: 1, seed: 7, qa: 1 }, 3), null);
  assert.equal(drillOf({ position: 0, mode: 4, seed: 7, qa: 1 }, 3), null);
  assert.deepEqual(drillOrderOf([2, 0, 1], 3), [2, 0, 1]);
  for (const order of [[0, 0, 1], [0, 1], [0, 1, 3], 'x']) assert.equal(drillOrderOf(order, 3), null);
});

// An older file loaded over newer progress (both kept as states without their reviews):
// ten reviews and a changed setting stay; a newer file's state, day and setting come in.
test('a file merges in only what is newer than what is kept', () => {
  const here = { cards: new Map([[house, { ...good, last: NOW - 1000, reps: 10 }]]),
    days: new Map([['2026-05-01', { reviews: 10, learned: 1 }]]), log: [], before: null };
  const scheduling = { retention: 0.85, dayOf: utcDay };
  const ours = { ...storedHistory(here, scheduling),
    changes: stampSettings({}, { ...defaultSettings(), retention: 0.85, newPerDay: 7 }, NOW - 500) };
  const loaded = (raw) => {
    const read = readProgressFile(raw, deck, NOW);
    const settings = mergeSettings(ours.changes, read.settings);
    return { ...mergeProgress(ours, { log: read.log, bases: read.cards, baseDays: read.days }, scheduling),
      settings: Object.fromEntries(Object.entries(settings).map(([name, c]) => [name, c.value])) };
  };
  const older = loaded(file({ saved: new Date(NOW - 5 * DAY).toISOString(),
    cards: { [house]: good, [cat]: good } }));
  assert.equal(older.cards.get(house).reps, 10);
  assert.deepEqual(older.cards.get(cat), cardOf(good));
  assert.deepEqual(older.days.get('2026-05-01'), { reviews: 10, learned: 1 });
  assert.deepEqual(older.settings, { retention: 0.85, newPerDay: 7 });
  const newer = loaded(file({ saved: new Date(NOW).toISOString(), newPerDay: 30,
    cards: { [house]: { ...good, last: NOW - 10, due: NOW + DAY } },
    days: { '2026-05-01': { reviews: 12, learned: 2 } } }));
  assert.equal(newer.cards.get(house).last, NOW - 10);
  assert.deepEqual(newer.days.get('2026-05-01'), { reviews: 12, learned: 2 });
  assert.deepEqual(newer.settings, { retention: 0.9, newPerDay: 30 });
});

// Files with the review log: each entry is checked as a card's state is, and one bad entry
// refuses the whole file with a count of what is wrong.
const logFile = (fields) => ({ format: 'zandel-study-progress', version: 3, deck: deck.id,
  name: 'vocab', saved: new Date(NOW).toISOString(),
  settings: { retention: { value: 0.85, time: NOW - DAY } },
  log: [{ card: house, time: NOW - DAY, grade: 3 }], cards: {}, days: {}, ...fields });
const withEntry = (entry) => logFile({ log: [{ card: house, time: NOW - DAY, grade: 3 }, entry] });

test('a progress file with a review log that is not well formed is refused whole', () => {
  const cases = [
    ['no log', logFile({ log: undefined }), 'no log'],
    ['a log as an object', logFile({ log: { 0: {} } }), 'no log'],
    ['settings as a number', logFile({ settings: 3 }), 'no settings'],
    ['an entry as a string', withEntry('x'), ['log 1: not an object']],
    ['a card key of another form', withEntry({ card: '__proto__', time: NOW, grade: 3 }), ['log 1: card']],
    ['a card key as a number', withEntry({ card: 7, time: NOW, grade: 3 }), ['log 1: card']],
    ['a time as a string', withEntry({ card: cat, time: 'now', grade: 3 }), ['log 1: time']],
    ['a time of 0', withEntry({ card: cat, time: 0, grade: 3 }), ['log 1: time']],
    ['a time two days ahead', withEntry({ card: cat, time: NOW + 2 * DAY, grade: 3 }), ['log 1: time']],
    ['a grade of 5', withEntry({ card: cat, time: NOW, grade: 5 }), ['log 1: grade']],
    ['a grade of 2.5', withEntry({ card: cat, time: NOW, grade: 2.5 }), ['log 1: grade']],
    ['a grade as a string', withEntry({ card: cat, time: NOW, grade: '3' }), ['log 1: grade']],
    ['an undo with a grade', withEntry({ card: cat, time: NOW, undone: true, grade: 3 }), ['log 1: undone']],
    ['an undo as a string', withEntry({ card: cat, time: NOW, undone: 'yes' }), ['log 1: undone']],
    ['an undo of a later grade', withEntry({ card: cat, time: NOW, undone: true, undoes: NOW + 1 }),
      ['log 1: undoes']],
    ['a setting out of range', logFile({ settings: { newPerDay: { value: 1e300, time: NOW } } }), ['newPerDay']],
    ['a setting without its time', logFile({ settings: { retention: 0.9 } }), ['retention']],
    ['a setting set in the future', logFile({ settings: { rollover: { value: 3, time: NOW + 3 * DAY } } }),
      ['rollover']],
    ['faults of both kinds', logFile({ cards: { [house]: { ...good, state: 9 } },
      log: [{ card: house, time: NOW, grade: 0 }, null] }),
    [`${house}: state`, 'log 0: grade', 'log 1: not an object']],
  ];
  assertRefusedWhole(cases);
});

test('a file with the log gives every entry, counts the cards no longer in the deck apart, and the settings with their times', () => {
  const gone = ['a1.b1.0', 'a2.b2.0', 'a3.b3.0'];
  const read = readProgressFile(logFile({
    log: [{ card: house, time: NOW - DAY, grade: 3 }, { card: house, time: NOW - DAY + 1, undone: true,
      undoes: NOW - DAY, extra: 'dropped' }, ...gone.map((card) => ({ card, time: NOW, grade: 1 }))],
    cards: { [cat]: good, [gone[0]]: good } }), deck, NOW);
  assert.equal(read.refusal, undefined);
  assert.equal(read.log.length, 5);
  assert.deepEqual(read.log[1], { card: house, time: NOW - DAY + 1, undone: true, undoes: NOW - DAY });
  assert.equal(read.known, 2);
  assert.equal(read.others, 3);
  assert.deepEqual([...read.cards.keys()], [cat]);
  assert.deepEqual([...read.otherCards.keys()], [gone[0]]);
  assert.deepEqual(read.settings, { retention: { value: 0.85, time: NOW - DAY } });
});
