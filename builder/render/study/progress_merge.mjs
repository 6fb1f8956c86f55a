// Progress from two devices made one: the union of their review logs, and every card's
// state worked out again from its merged history with the scheduler. A review is the same
// review on every device (the card, the moment, the grade), so merging is the same whatever
// the order, and merging a file twice changes nothing.
// Progress kept before the log existed (a card's state without its reviews: taken over from
// an earlier page, or from a file of an earlier version) is a card's base: its state at its
// last review, from which the reviews logged after that go on. Of two bases of one card the
// one with the later last review stands; reviews logged at or before it are taken to be in
// it. A day's counts kept without their reviews (base days) are added to those the log
// gives; of two devices' base days, the larger counts stand.
import * as Fsrs from './fsrs.mjs';
import { cardFault, cardOf, dayFault, defaultSettings, entryFault } from './progress_check.mjs';
import { countReview, dayLabel } from './study_day.mjs';

// What tells a log entry apart: a grade of a card at a moment, or an undo at one.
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

// Each card's grades in `log` (sorted here, oldest first) with the undone ones taken out:
// an undo takes back the grade of its card at the time it names (`undoes`), which stays
// right when another device graded the card in between; an undo that names none (logged
// by earlier pages) the card's last grade before it that is still standing.
export function standingGrades(log) {
  // Per card: its grades, which of them were undone, their order to undo the last, and
  // where each time's grades are; each grade leaves each list once, so that the work is in
  // proportion to the log whatever its undos.
  const cards = new Map();
  for (const entry of [...log].sort(compareEntries)) {
    let card = cards.get(entry.card);
    if (!card) cards.set(entry.card, card = { grades: [], undone: [], order: [], at: new Map() });
    const { grades, undone, order, at } = card;
    if (!entry.undone) {
      if (!at.has(entry.time)) at.set(entry.time, []);
      at.get(entry.time).push(grades.length);
      order.push(grades.length);
      grades.push(entry);
      undone.push(false);
      continue;
    }
    const list = entry.undoes === undefined ? order : at.get(entry.undoes) || [];
    while (list.length && undone[list[list.length - 1]]) list.pop();
    if (list.length) undone[list.pop()] = true;
  }
  return new Map([...cards].map(([key, card]) => [key, card.grades.filter((_, i) => !card.undone[i])]));
}

// The cards and the study days' counts that the grades of `log` give, replayed with the
// scheduler at their own times from each card's base (`bases`; none: a new card). `dayOf`
// numbers the study days; `retention` is the desired retention. `baseDays` are counts
// kept without their reviews.
export function replayLog(log, { retention, dayOf }, bases = new Map(), baseDays = new Map()) {
  const cards = new Map(bases);
  const counts = [];
  for (const [key, grades] of standingGrades(log)) {
    const base = bases.get(key) || null;
    let card = base;
    grades.forEach((entry, k) => {
      if (base && entry.time <= base.last) {
        // In the base already: counted on its day, as learned only where it came first.
        counts.push({ time: entry.time, before: k === 0 && entry.time <= base.first ? null : base });
        return;
      }
      const before = card || Fsrs.newCard();
      const after = Fsrs.review(before, entry.grade, entry.time, retention, dayOf);
      after.first = before.state === Fsrs.NEW ? entry.time : before.first;
      delete after.interval;
      counts.push({ time: entry.time, before: card });
      card = after;
    });
    if (card) cards.set(key, card);
  }
  const days = new Map();
  for (const { time, before } of counts) {
    const label = dayLabel(dayOf(time));
    days.set(label, countReview(days.get(label) || null, before));
  }
  for (const [label, kept] of baseDays) {
    const logged = days.get(label) || { reviews: 0, learned: 0 };
    days.set(label, { reviews: logged.reviews + kept.reviews, learned: logged.learned + kept.learned });
  }
  return { cards, days };
}

const largerCounts = (a, b) => (!a ? b : !b ? a : { reviews: Math.max(a.reviews, b.reviews),
  learned: Math.max(a.learned, b.learned) });

// Of two bases of one card, the one with the later last review; at one time, the one with
// more reviews, and then either by its fields, so that every device picks the same.
function laterBase(a, b) {
  if (!a || !b) return a || b;
  if (a.last !== b.last) return a.last > b.last ? a : b;
  if (a.reps !== b.reps) return a.reps > b.reps ? a : b;
  return JSON.stringify(a) >= JSON.stringify(b) ? a : b;
}

// What a store holds, as history: its log; the bases it recorded (`before`: { cards, days },
// or null for a store that recorded none), and as a base also every card whose state holds
// other reviews than the log and its base give (its count of reviews or its last review
// differ): such a state was kept before the log, or by a page that logged no base, and is
// never lost to a merge. Without a record, the base days are what the days' counts kept
// hold beyond what the log gives with the store's `settings`. Records that are not well
// formed are left out, as at opening.
export function storedHistory({ cards, log, days, before }, settings) {
  const wellFormed = (records, fault) => [...(records instanceof Map ? records : [])]
    .filter(([key, value]) => typeof key === 'string' && !fault(value, key));
  const record = before && typeof before === 'object' ? before : null;
  const bases = new Map(wellFormed(record && record.cards, (card) => cardFault(card, Infinity))
    .map(([key, card]) => [key, cardOf(card)]));
  const baseDays = new Map(wellFormed(record ? record.days : days, (counts, label) => dayFault(label, counts)));
  log = log.filter((entry) => !entryFault(entry, Infinity));
  const standing = standingGrades(log);
  for (const [key, card] of wellFormed(cards, (c) => cardFault(c, Infinity))) {
    const base = bases.get(key) || null;
    const after = (standing.get(key) || []).filter((e) => !base || e.time > base.last);
    const reps = (base ? base.reps : 0) + after.length;
    const last = after.length ? after[after.length - 1].time : base ? base.last : 0;
    if (card.reps !== reps || card.last !== last) bases.set(key, cardOf(card));
  }
  if (!record) {
    const logged = replayLog(log, settings, bases).days;
    for (const [label, kept] of baseDays) {
      const counts = logged.get(label) || { reviews: 0, learned: 0 };
      const beyond = { reviews: Math.max(0, kept.reviews - counts.reviews),
        learned: Math.max(0, kept.learned - counts.learned) };
      if (beyond.reviews || beyond.learned) baseDays.set(label, beyond); else baseDays.delete(label);
    }
  }
  return { log, bases, baseDays };
}

// Two histories ({ log, bases, baseDays }) made one, and the cards and days it gives with
// the settings `retention` and `dayOf`. `added` are the entries new to `ours`.
export function mergeProgress(ours, theirs, settings) {
  const { log, added } = mergeLogs(ours.log, theirs.log);
  const bases = new Map(ours.bases);
  for (const [key, base] of theirs.bases) bases.set(key, laterBase(bases.get(key), base));
  const baseDays = new Map(ours.baseDays);
  for (const [label, counts] of theirs.baseDays) baseDays.set(label, largerCounts(baseDays.get(label), counts));
  return { log, added, bases, baseDays, ...replayLog(log, settings, bases, baseDays) };
}

// The settings' change records after a change at `now` to `settings`: a setting whose value
// is not the one recorded was set now. A setting at its default with no record was never
// set (time 0), so that a device that never changed it takes another's change.
export function stampSettings(changes, settings, now) {
  const out = {};
  for (const [name, value] of Object.entries(settings)) {
    if (name === 'view') continue;
    const was = changes[name];
    if (was && was.value === value) out[name] = was;
    else if (was || value !== defaultSettings()[name]) out[name] = { value, time: now };
  }
  return out;
}

// Settings merged one by one: the later change of each stands (at one time, either by
// its value, so that every device picks the same).
export function mergeSettings(ours, theirs) {
  const out = { ...ours };
  for (const [name, change] of Object.entries(theirs)) {
    const here = out[name];
    if (!here || change.time > here.time ||
      (change.time === here.time && String(change.value) > String(here.value))) out[name] = change;
  }
  return out;
}
