// The review queue: cards due (learning steps first), then new cards for today.
import { MINUTE, NEW, REVIEW } from './fsrs.mjs';

// Learning cards due within this much of now are shown before the review waits for them.
export const LEARN_AHEAD = 20 * MINUTE;

// The cards as the queue reads them (card_table's CardTable): `cards.stateAt(i)` card i's
// scheduling state, or -1 for a card never graded; `cards.dueAt(i)` its due time;
// `cards.dueBy(i, day, dayOf, rollover)` whether, in review, it is due on study day `day`
// or before. `anyProgress` false lets a first visit skip the walk over every card. New
// cards come up to the day's budget less those learned today. A card in review is due on
// its study day (`dayOf` numbers them, from the `rollover` hour), whatever the hour; a
// learning step at its time.
export function reviewQueue({ count, cards, anyProgress, newPerDay, learnedToday, now, dayOf,
  rollover }) {
  const today = dayOf(now);
  const newLeft = Math.max(0, newPerDay - learnedToday);
  const due = [];
  const ahead = [];
  const fresh = [];
  if (!anyProgress) {
    for (let i = 0; i < Math.min(count, newLeft); i++) fresh.push(i);
    return { due, fresh, ahead, next: fresh.length ? 0 : -1 };
  }
  for (let i = 0; i < count; i++) {
    const state = cards.stateAt(i);
    if (state < 0 || state === NEW) {
      if (fresh.length < newLeft) fresh.push(i);
    } else if (state === REVIEW ? cards.dueBy(i, today, dayOf, rollover) : cards.dueAt(i) <= now) {
      due.push(i);
    } else if (state !== REVIEW && cards.dueAt(i) <= now + LEARN_AHEAD) {
      ahead.push(i);
    }
  }
  const byDue = (a, b) => cards.dueAt(a) - cards.dueAt(b) || a - b;
  due.sort(byDue);
  ahead.sort(byDue);
  return { due, fresh, ahead, next: due[0] ?? fresh[0] ?? ahead[0] ?? -1 };
}
