// The study day: the one clock of the page. A day starts at the rollover hour of the
// learner's own time zone (4:00 unless changed), not at midnight, so that a late evening
// belongs to the day before it; reviews are due by study day, FSRS is given elapsed study
// days, and the new-card budget and "Learned today" follow the same day.
import { DAY, NEW } from './fsrs.mjs';

const HOUR = 3600000;
export const DEFAULT_ROLLOVER = 4;

// The local time zone's offset east of UTC at `time`, in milliseconds.
const localOffset = (time) => -new Date(time).getTimezoneOffset() * 60000;

// The study day of `time` as a whole number: 0 is the day that starts at the rollover hour
// of 1 January 1970 local time. With the rollover at 0 in UTC these are UTC calendar days.
export function studyDay(time, rollover = DEFAULT_ROLLOVER, offset = localOffset(time)) {
  return Math.floor((time + offset - rollover * HOUR) / DAY);
}

// A study day as the YYYY-MM-DD of the calendar day it starts on.
export function dayLabel(day) {
  return new Date(day * DAY).toISOString().slice(0, 10);
}

// The `count` study days that end with `today`, oldest first, as labels.
export function lastDays(today, count) {
  const days = [];
  for (let k = count - 1; k >= 0; k--) days.push(dayLabel(today - k));
  return days;
}

// The day a review card is due: its interval in whole days after the day of its last
// review (a time-zone change between them moves neither).
export function dueDay(card, dayOf) {
  return dayOf(card.last) + Math.round((card.due - card.last) / DAY);
}

// The earliest and the latest day dueDay can give for a card due at `due` after a review at
// `last`, in any time zone: local time is at most 12 hours behind UTC and 14 ahead.
const EARLIEST_OFFSET = -12 * HOUR;
const LATEST_OFFSET = 14 * HOUR;
export const earliestDueDay = (due, last, rollover) =>
  studyDay(last, rollover, EARLIEST_OFFSET) + Math.round((due - last) / DAY);
export const latestDueDay = (due, last, rollover) =>
  studyDay(last, rollover, LATEST_OFFSET) + Math.round((due - last) / DAY);

// A day's counts after one more review of a card that was `before` (null: never graded):
// only a card's first review counts as learned.
export function countReview(counts, before) {
  return { reviews: (counts ? counts.reviews : 0) + 1,
    learned: (counts ? counts.learned : 0) + (!before || before.state === NEW ? 1 : 0) };
}
