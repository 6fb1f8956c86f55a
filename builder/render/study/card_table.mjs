// What the page holds of each card's schedule, in columns by card: a deck of thousands
// holds its states in a few typed arrays, a few dozen bytes a card, that the store keeps
// and reads back whole in one copy, instead of an object a card. Cards whose keys are no
// longer in the deck (a card removed since) are kept beside them by key.
import { cardFieldsFault } from './progress_check.mjs';
import { dueDay, earliestDueDay, latestDueDay } from './study_day.mjs';

const NONE = 255;  // in `state`: a card never graded
const COLUMNS = { state: Uint8Array, step: Uint8Array, reps: Uint32Array, lapses: Uint32Array,
  stability: Float64Array, difficulty: Float64Array, due: Float64Array, last: Float64Array,
  first: Float64Array };
const UNKNOWN_DAY = -0x80000000;

export class CardTable {
  // `count` cards, whose keys `keys` gives (keyOf, indexOf: a KeyTable of card_keys.mjs, or
  // what stands for one until it is needed); `columns`, where given, are taken as they are,
  // with `held` cards graded in them (see fromColumns).
  constructor(count, keys, columns = null, held = 0) {
    this.keys = keys;
    this.count = count;
    this.columns = columns || Object.fromEntries(Object.entries(COLUMNS)
      .map(([name, Type]) => [name, new Type(this.count)]));
    if (!columns) this.columns.state.fill(NONE);
    this.others = new Map();
    this.held = held;
    this.dueDays = new Int32Array(this.count).fill(UNKNOWN_DAY);
    this.dueDayRollover = NaN;
  }

  // The table of columns as a snapshot kept them, each row checked as a stored card is;
  // null where they are not a table of `count` rows of cards' states. A snapshot only
  // stands for the cards' own records: where it is damaged, the page reads those.
  static fromColumns(count, keys, columns, latest) {
    if (!columns || typeof columns !== 'object') return null;
    for (const [name, Type] of Object.entries(COLUMNS)) {
      if (!(columns[name] instanceof Type) || columns[name].length !== count) return null;
    }
    const { state, step, reps, lapses, stability, difficulty, due, last, first } = columns;
    let held = 0;
    for (let i = 0; i < count; i++) {
      if (state[i] === NONE) continue;
      if (cardFieldsFault(state[i], stability[i], difficulty[i], due[i], last[i], reps[i], lapses[i],
        step[i], first[i], latest)) return null;
      held += 1;
    }
    return new CardTable(count, keys, { state, step, reps, lapses, stability, difficulty, due,
      last, first }, held);
  }

  get size() { return this.held + this.others.size; }
  has(i) { return this.columns.state[i] !== NONE; }
  // Card i's state, or -1 for a card never graded; its due time; the study day it is due.
  stateAt(i) {
    const state = this.columns.state[i];
    return state === NONE ? -1 : state;
  }
  dueAt(i) { return this.columns.due[i]; }
  // Remembered by card until its state changes, and forgotten when the rollover does.
  dueDayAt(i, dayOf, rollover) {
    if (rollover !== this.dueDayRollover) {
      this.dueDays.fill(UNKNOWN_DAY);
      this.dueDayRollover = rollover;
    }
    if (this.dueDays[i] === UNKNOWN_DAY) {
      this.dueDays[i] = dueDay({ due: this.columns.due[i], last: this.columns.last[i] }, dayOf);
    }
    return this.dueDays[i];
  }
  // Whether card i, in review, is due on study day `today` or before. Most cards are
  // decided by the days their due time can fall on in any time zone at all, without
  // asking the clock for this one's.
  dueBy(i, today, dayOf, rollover) {
    const due = this.columns.due[i];
    const last = this.columns.last[i];
    if (earliestDueDay(due, last, rollover) > today) return false;
    if (latestDueDay(due, last, rollover) <= today) return true;
    return this.dueDayAt(i, dayOf, rollover) <= today;
  }
  // Card i's state as an object of its own, or null.
  at(i) {
    if (!this.has(i)) return null;
    const c = this.columns;
    return { state: c.state[i], stability: c.stability[i], difficulty: c.difficulty[i],
      due: c.due[i], last: c.last[i], reps: c.reps[i], lapses: c.lapses[i], step: c.step[i],
      first: c.first[i] };
  }
  // `card` is a card's state (progress_check's cardFault finds none in it); null clears.
  setAt(i, card) {
    const c = this.columns;
    if (this.has(i)) this.held -= 1;
    this.dueDays[i] = UNKNOWN_DAY;
    if (!card) {
      c.state[i] = NONE;
      return;
    }
    for (const name of Object.keys(COLUMNS)) c[name][i] = card[name];
    // A state kept before cards knew their first review counts it from the last.
    if (card.first === undefined) c.first[i] = card.last;
    this.held += 1;
  }

  // By key, for what comes keyed: another tab, the store's records, a loaded file.
  get(key) {
    const i = this.keys.indexOf(key);
    return i >= 0 ? this.at(i) : this.others.get(key) || null;
  }
  set(key, card) {
    const i = this.keys.indexOf(key);
    if (i >= 0) this.setAt(i, card);
    else if (card) this.others.set(key, card);
    else this.others.delete(key);
  }
  // The columns as they are now, for a snapshot: a copy, which later grades leave as it is.
  copyOfColumns() {
    return Object.fromEntries(Object.entries(this.columns).map(([name, column]) => [name, column.slice()]));
  }
  // Every card held, as [key, state].
  * entries() {
    for (let i = 0; i < this.count; i++) if (this.has(i)) yield [this.keys.keyOf(i), this.at(i)];
    yield* this.others;
  }
}
