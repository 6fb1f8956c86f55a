// Progress from two devices made one: the union of their review logs, and every card's
// state worked out again from its merged history with the scheduler. A review is the same
// review on every device (the card, the moment, the grade), so merging is the same whatever
// the order, and merging a file twice changes nothing.
import * as Fsrs from './fsrs.mjs';
import { countReview, dayLabel } from './study_day.mjs';

// What tells a log entry apart: a grade, or the undo of the grade before it.
export const entryIdentity = (entry) =>
  `${entry.card}\u0000${entry.time}\u0000${entry.undone ? 'undo' : entry.grade}`;

// Orders entries by time, then by card and by what they are, so that both devices sort a
// union alike.
function compareEntries(a, b) {
  if (a.time !== b.time) return a.time - b.time;
  if (a.card !== b.card) return a.card < b.card ? -1 : 1;
  const kind = (e) => (e.undone ? 9 : e.grade);
  return kind(a) - kind(b);
}

// The entries of `ours` and `theirs`, each once, oldest first; and those of `theirs` that
// `ours` did not have.
export function mergeLogs(ours, theirs) {
  const seen = new Set(ours.map(entryIdentity));
  const added = [];
  for (const entry of theirs) {
    const identity = entryIdentity(entry);
    if (seen.has(identity)) continue;
    seen.add(identity);
    added.push(entry);
  }
  return { log: [...ours, ...added].sort(compareEntries), added };
}

// Each card's grades in `log` (oldest first) with the undone ones taken out: an undo takes
// back the card's last grade before it that is still standing.
export function standingGrades(log) {
  const grades = new Map();
  for (const entry of log) {
    const list = grades.get(entry.card) || [];
    if (entry.undone) list.pop();
    else list.push(entry);
    grades.set(entry.card, list);
  }
  return grades;
}

// The cards and the study days' counts that the grades of `log` give, replayed with the
// scheduler at their own times. `dayOf` numbers the study days; `retention` is the
// desired retention.
export function replayLog(log, { retention, dayOf }) {
  const cards = new Map();
  const counts = [];
  for (const [key, grades] of standingGrades(log)) {
    let card = null;
    for (const entry of grades) {
      const before = card || Fsrs.newCard();
      const after = Fsrs.review(before, entry.grade, entry.time, retention, dayOf);
      after.first = before.state === Fsrs.NEW ? entry.time : before.first;
      delete after.interval;
      counts.push({ time: entry.time, before: card });
      card = after;
    }
    if (card) cards.set(key, card);
  }
  const days = new Map();
  for (const { time, before } of counts) {
    const label = dayLabel(dayOf(time));
    days.set(label, countReview(days.get(label) || null, before));
  }
  return { cards, days };
}
