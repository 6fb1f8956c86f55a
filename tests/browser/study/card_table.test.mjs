// The page's table of card states: what a snapshot brings back, the due days it works out
// without the clock's zone, and cards by key.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { CardTable } from '../../../builder/render/study/card_table.mjs';
import { KeyTable, cardKeys, keyTableOf } from '../../../builder/render/study/card_keys.mjs';
import { DAY, REVIEW, newCard, review } from '../../../builder/render/study/fsrs.mjs';
import { cardOf } from '../../../builder/render/study/progress_check.mjs';
import { dueDay, studyDay } from '../../../builder/render/study/study_day.mjs';

const zoneBefore = process.env.TZ;
afterEach(() => { if (zoneBefore === undefined) delete process.env.TZ; else process.env.TZ = zoneBefore; });

const NOW = Date.UTC(2026, 9, 25, 1, 30);  // a night when Europe's clocks go back
// A card as the page keeps it (progress_check's cardOf: the fields it knows, and when it
// was first reviewed).
const reviewed = cardOf(review(review(newCard(), 3, NOW - 20 * DAY, 0.9), 3, NOW - 9 * DAY, 0.9));
const keysOf = (texts) => new KeyTable(keyTableOf(texts.length, (k, side) =>
  [texts[k][side], 0, texts[k][side].length]));

// The span of days a card can be due on in any zone decides most cards; it must never
// decide one otherwise than the card's own due day in the zone it is in.
test('a review card is due by the same day with and without its zone', () => {
  let random = 7;
  const next = () => (random = (Math.imul(random, 1103515245) + 12345) >>> 0) / 4294967296;
  // The zones at both ends of the span (UTC+14, UTC−12), and between them odd offsets and
  // a night the clocks go back.
  for (const zone of ['Pacific/Kiritimati', 'Etc/GMT+12', 'Asia/Kathmandu', 'Europe/Berlin',
    'America/St_Johns', 'Pacific/Pago_Pago', 'UTC']) {
    process.env.TZ = zone;
    for (const rollover of [0, 4, 23]) {
      const dayOf = (time) => studyDay(time, rollover);
      const table = new CardTable(400, keysOf([]));
      for (let i = 0; i < 400; i++) {
        const last = NOW - Math.floor(next() * 40 * DAY);
        table.setAt(i, { ...reviewed, last, due: last + Math.floor(next() * 30 * DAY) });
      }
      const today = dayOf(NOW);
      for (let i = 0; i < 400; i++) {
        const card = table.at(i);
        assert.equal(table.dueBy(i, today, dayOf, rollover), dueDay(card, dayOf) <= today,
          `${zone}, rollover ${rollover}, last ${new Date(card.last).toISOString()}, due ` +
          new Date(card.due).toISOString());
      }
    }
  }
});

// A snapshot's columns come from the store: one row that is not a card's state, or columns
// of another shape, and the snapshot is no table at all (the page reads the cards' records).
test('a snapshot\'s rows are checked one by one, and its columns as a whole', () => {
  const keys = keysOf([['q0', 'a0'], ['q1', 'a1'], ['q2', 'a2'], ['q3', 'a3'], ['q4', 'a4']]);
  const good = new CardTable(5, keys);
  for (let i = 0; i < 5; i++) good.setAt(i, reviewed);
  const columnsWith = (change) => {
    const columns = good.copyOfColumns();
    change(columns);
    return columns;
  };
  const damaged = [
    { name: 'a state that is none of the four', change: (c) => { c.state[1] = 7; } },
    { name: 'a stability of zero', change: (c) => { c.stability[1] = 0; } },
    { name: 'a difficulty that is not a number', change: (c) => { c.difficulty[1] = NaN; } },
    { name: 'a due time before the last review', change: (c) => { c.due[1] = c.last[1] - 1; } },
    { name: 'a first review after the last', change: (c) => { c.first[1] = c.last[1] + 1; } },
    { name: 'a step out of range', change: (c) => { c.step[1] = 2; } },
    { name: 'a column too short', change: (c) => { c.due = c.due.slice(1); } },
    { name: 'a column of another type', change: (c) => { c.reps = new Float64Array(5); } },
    { name: 'a column missing', change: (c) => { delete c.last; } },
    { name: 'an array instead of a column', change: (c) => { c.state = Array.from(c.state); } },
  ];
  for (const { name, change } of damaged) {
    assert.equal(CardTable.fromColumns(5, keys, columnsWith(change), Infinity), null, name);
  }
  // A card never graded is no damage.
  const kept = CardTable.fromColumns(5, keys, columnsWith((c) => { c.state[3] = 255; }), Infinity);
  assert.deepEqual([0, 1, 2, 3, 4].map((i) => kept.has(i)), [true, true, true, false, true]);
  assert.equal(kept.size, 4);
  assert.deepEqual(kept.at(2), reviewed);
  assert.equal(CardTable.fromColumns(5, keys, null, Infinity), null);
});

// By key: a card of the deck goes to its row, a card no longer in it is kept beside them;
// both come back out with their keys.
test('cards by key: the deck\'s rows and the cards no longer in it', () => {
  const texts = [['Same', 'one'], ['Same', 'one'], ['Other', 'two']];
  const keys = keysOf(texts);
  const names = cardKeys(3, (i) => texts[i][0], (i) => texts[i][1]);
  assert.deepEqual([0, 1, 2].map((i) => keys.keyOf(i)), names);
  const table = new CardTable(3, keys);
  table.set(names[1], reviewed);
  table.set('0000000000000000.0000000000000000.0', { ...reviewed, reps: 9 });
  assert.deepEqual([table.has(0), table.has(1), table.has(2)], [false, true, false]);
  assert.equal(table.size, 2);
  assert.deepEqual(new Map(table.entries()), new Map([[names[1], reviewed],
    ['0000000000000000.0000000000000000.0', { ...reviewed, reps: 9 }]]));
  table.set(names[1], null);
  assert.equal(table.stateAt(1), -1);
  assert.equal(table.size, 1);
  assert.equal(REVIEW, reviewed.state);
});

// A key is found the same way in the table itself and in the lookup made after a few;
// what is not a key of the deck is no card.
test('a card by its key, before and after the lookup is made', () => {
  const texts = Array.from({ length: 50 }, (_, i) => [i % 7 ? 'q' + i : 'same', i % 7 ? 'a' + i : 'same']);
  const keys = keysOf(texts);
  const names = cardKeys(50, (i) => texts[i][0], (i) => texts[i][1]);
  const strangers = ['', 'x', names[3].toUpperCase(), names[3] + '0', names[3].replace(/\.\d+$/, '.01'),
    names[0].replace(/\.0$/, '.99'), '0000000000000000.0000000000000000.0'];
  for (let round = 0; round < 3; round++) {
    names.forEach((name, i) => assert.equal(keys.indexOf(name), i, `round ${round}, card ${i}`));
    for (const stranger of strangers) assert.equal(keys.indexOf(stranger), -1, `round ${round}: ${stranger}`);
  }
  assert.notEqual(keys.index, null);
});
