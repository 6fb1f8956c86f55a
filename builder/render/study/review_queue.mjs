// The review queue: cards due (learning steps first), then new cards for today.
import { MINUTE, NEW, REVIEW } from './fsrs.mjs';
import { dueDay } from './study_day.mjs';

// Learning cards due within this much of now are shown before the review waits for them.
export const LEARN_AHEAD = 20 * MINUTE;

// `stateOf(i)` is card i's scheduling state, or null for a card never graded; `anyProgress`
// false lets a first visit skip the walk over every card. New cards come up to the day's
// budget less those learned today. A card in review is due on its study day (`dayOf`
// numbers them), whatever the hour; a learning step at its time.
// `dueDayOf(c)` may stand in for dueDay(c, dayOf), for a caller that remembers it.
export function reviewQueue({ count, stateOf, anyProgress, newPerDay, learnedToday, now, dayOf,
  dueDayOf = (c) => dueDay(c, dayOf) }) {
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
    const c = stateOf(i);
    if (!c || c.state === NEW) {
      if (fresh.length < newLeft) fresh.push(i);
    } else if (c.state === REVIEW ? dueDayOf(c) <= today : c.due <= now) {
      due.push(i);
    } else if (c.state !== REVIEW && c.due <= now + LEARN_AHEAD) {
      ahead.push(i);
    }
  }
  const byDue = (a, b) => stateOf(a).due - stateOf(b).due || a - b;
  due.sort(byDue);
  ahead.sort(byDue);
  return { due, fresh, ahead, next: due[0] ?? fresh[0] ?? ahead[0] ?? -1 };
}
