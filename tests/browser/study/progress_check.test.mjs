import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardKeys, formerCardKeys } from '../../../builder/render/study/card_keys.mjs';
import { DAY } from '../../../builder/render/study/fsrs.mjs';
import { drillOf, drillOrderOf, readProgressFile, settingsOf } from
  '../../../builder/render/study/progress_check.mjs';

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
  for (const [name, raw, expected] of cases) {
    const read = readProgressFile(JSON.parse(JSON.stringify(raw)), deck, NOW);
    if (Array.isArray(expected)) {
      assert.equal(read.refusal, 'invalid', name);
      assert.deepEqual(read.faults, expected, name);
    } else {
      assert.equal(read.refusal, expected, name);
    }
    assert.equal(read.cards, undefined, name);
  }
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
