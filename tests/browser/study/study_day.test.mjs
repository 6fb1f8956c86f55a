// The study day in several time zones, with a fixed clock: Node takes a new TZ at once.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { DAY, REVIEW, newCard, review, utcDay } from '../../../builder/render/study/fsrs.mjs';
import { CardTable } from '../../../builder/render/study/card_table.mjs';
import { KeyTable } from '../../../builder/render/study/card_keys.mjs';
import { reviewQueue } from '../../../builder/render/study/review_queue.mjs';
import { dayLabel, studyDay } from '../../../builder/render/study/study_day.mjs';

const zoneBefore = process.env.TZ;
afterEach(() => { if (zoneBefore === undefined) delete process.env.TZ; else process.env.TZ = zoneBefore; });

// Local wall-clock time in the zone now set, as a time.
const local = (y, m, d, h, min = 0) => new Date(y, m - 1, d, h, min).getTime();

test('the day starts at the rollover hour of the learner\'s own zone', () => {
  const cases = [
    // zone, local time, rollover, the study day's label
    ['UTC', [2026, 3, 10, 3, 59], 4, '2026-03-09'],
    ['UTC', [2026, 3, 10, 4, 0], 4, '2026-03-10'],
    ['UTC', [2026, 3, 10, 0, 0], 0, '2026-03-10'],
    ['Asia/Tokyo', [2026, 3, 10, 8, 59], 4, '2026-03-10'],
    ['Asia/Tokyo', [2026, 3, 10, 2, 0], 4, '2026-03-09'],
    ['America/Los_Angeles', [2026, 3, 10, 23, 30], 4, '2026-03-10'],
    ['America/Los_Angeles', [2026, 3, 11, 3, 30], 4, '2026-03-10'],
    // The night summer time starts (2:00 becomes 3:00): 3:30 is still the day before.
    ['America/Los_Angeles', [2026, 3, 8, 3, 30], 4, '2026-03-07'],
    ['Europe/Berlin', [2026, 10, 25, 4, 0], 4, '2026-10-25'],
    ['Asia/Kolkata', [2026, 1, 1, 5, 29], 6, '2025-12-31'],
  ];
  for (const [zone, wall, rollover, label] of cases) {
    process.env.TZ = zone;
    assert.equal(dayLabel(studyDay(local(...wall), rollover)), label, `${zone} ${wall} ${rollover}`);
  }
});

test('with the rollover at 0:00 in UTC the study days are the reference\'s UTC days', () => {
  process.env.TZ = 'UTC';
  for (let t = Date.UTC(2026, 0, 1); t < Date.UTC(2026, 0, 3); t += 3600000 * 7 + 13) {
    assert.equal(studyDay(t, 0), utcDay(t));
  }
});

// A card given 1 d at 21:10 is due all of the next study day: at 20:00 as well, and at
// 3:00 the night after (before the rollover), but not at 3:00 the same night.
test('a review card is due by study day, not by the minute', () => {
  for (const zone of ['Asia/Tokyo', 'America/Los_Angeles', 'UTC']) {
    process.env.TZ = zone;
    const dayOf = (time) => studyDay(time, 4);
    const reviewed = local(2026, 5, 4, 21, 10);
    const card = { state: REVIEW, last: reviewed, due: reviewed + DAY };
    const table = new CardTable(1, new KeyTable(new Uint32Array(5)));
    table.setAt(0, { ...newCard(), ...card });
    const dueAt = (now) => reviewQueue({ count: 1, cards: table, anyProgress: true, newPerDay: 0,
      learnedToday: 0, now, dayOf, rollover: 4 }).due.length === 1;
    assert.equal(dueAt(local(2026, 5, 5, 3, 0)), false, zone);
    assert.equal(dueAt(local(2026, 5, 5, 20, 0)), true, zone);
    assert.equal(dueAt(local(2026, 5, 6, 3, 0)), true, zone);
  }
});

// FSRS is given elapsed study days: late at night and early the next morning are one day.
test('the elapsed days FSRS is given are study days', () => {
  process.env.TZ = 'Europe/Berlin';
  const dayOf = (time) => studyDay(time, 4);
  let card = newCard();
  let now = local(2026, 5, 1, 9, 0);
  for (const grade of [3, 3]) {
    card = review(card, grade, now, 0.9, dayOf);
    now = card.due;
  }
  // Reviewed at 23:30, then at 2:00 (one calendar day later, the same study day) and at 4:00.
  const late = review(card, 3, local(2026, 5, 10, 23, 30), 0.9, dayOf);
  const sameDay = review(late, 3, local(2026, 5, 11, 2, 0), 0.9, dayOf);
  const nextDay = review(late, 3, local(2026, 5, 11, 4, 0), 0.9, dayOf);
  assert.notEqual(sameDay.stability, nextDay.stability);
  assert.equal(sameDay.stability, review(late, 3, local(2026, 5, 10, 23, 45), 0.9, dayOf).stability);
  // A last review that seems later than now (a clock set wrong) gives numbers, not NaN.
  const wrongClock = review(late, 3, late.last - 5 * DAY, 0.9, dayOf);
  assert.ok(Number.isFinite(wrongClock.stability) && Number.isFinite(wrongClock.due));
});
