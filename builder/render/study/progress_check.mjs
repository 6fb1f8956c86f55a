// What comes in from the store or from a file is checked here, field by field: a card's
// state is one of the four, its numbers finite and in range, its times no later than a day
// from now. Nothing that comes in is trusted, and nothing that comes in can stop the page.
import { DAY, NEW } from './fsrs.mjs';
import { MODES } from './drill_order.mjs';
import { DEFAULT_ROLLOVER } from './study_day.mjs';

export const FILE_FORMAT = 'zandel-study-progress';
export const FILE_VERSION = 3;
const MAXIMUM_DAYS = 36500;
const MAXIMUM_COUNT = 1e9;

export const defaultSettings = () => ({ retention: 0.9, newPerDay: 20, typeAnswer: false,
  rollover: DEFAULT_ROLLOVER, view: 'review' });

// The settings a learner can change, with the values each may take.
export const SETTINGS = {
  retention: (x) => typeof x === 'number' && x >= 0.7 && x <= 0.99,
  newPerDay: (x) => Number.isInteger(x) && x >= 0 && x <= 9999,
  typeAnswer: (x) => typeof x === 'boolean',
  rollover: (x) => Number.isInteger(x) && x >= 0 && x <= 23,
  view: (x) => x === 'review' || x === 'drill' || x === 'progress',
};

const isObject = (x) => x !== null && typeof x === 'object' && !Array.isArray(x);
const count = (x) => Number.isInteger(x) && x >= 0 && x <= MAXIMUM_COUNT;
const time = (x, latest) => typeof x === 'number' && Number.isFinite(x) && x >= 0 && x <= latest;
const inRange = (x, low, high) => typeof x === 'number' && x >= low && x <= high;

// The first field of `c` that is not a card's state, or '' when it is one. `latest` is the
// latest time a review may have.
export function cardFault(c, latest) {
  if (!isObject(c)) return 'not an object';
  return cardFieldsFault(c.state, c.stability, c.difficulty, c.due, c.last, c.reps, c.lapses,
    c.step, c.first, latest);
}
// The same for a card's fields one by one (`first` may be undefined): a table of thousands
// of cards is checked without an object a card.
export function cardFieldsFault(state, stability, difficulty, due, last, reps, lapses, step, first,
  latest) {
  if (!Number.isInteger(state) || state < 0 || state > 3) return 'state';
  if (!count(reps)) return 'reps';
  if (!count(lapses)) return 'lapses';
  if (!Number.isInteger(step) || step < 0 || step > 1) return 'step';
  if (state === NEW) {
    if (!inRange(stability, 0, MAXIMUM_DAYS)) return 'stability';
    if (!inRange(difficulty, 0, 10)) return 'difficulty';
    if (!time(due, Infinity)) return 'due';
    if (!time(last, latest)) return 'last';
    return '';
  }
  if (!inRange(stability, 0.001, MAXIMUM_DAYS)) return 'stability';
  if (!inRange(difficulty, 1, 10)) return 'difficulty';
  if (!time(last, latest) || last === 0) return 'last';
  if (!time(due, last + (MAXIMUM_DAYS + 1) * DAY) || due < last) return 'due';
  if (first !== undefined && !time(first, last)) return 'first';
  return '';
}

// The card's state in the page's own form (only its known fields).
export const cardOf = (c) => ({ state: c.state, stability: c.stability, difficulty: c.difficulty,
  due: c.due, last: c.last, reps: c.reps, lapses: c.lapses, step: c.step,
  first: c.first === undefined ? c.last : c.first });

const DAY_LABEL = /^\d{4}-\d{2}-\d{2}$/;
export const dayFault = (label, d) => !DAY_LABEL.test(label) ? 'day' :
  !isObject(d) || !count(d.reviews) || !count(d.learned) ? 'counts' : '';

// The stored settings that are well formed, over the defaults.
export function settingsOf(raw) {
  const out = defaultSettings();
  if (!isObject(raw)) return out;
  for (const [name, valid] of Object.entries(SETTINGS)) {
    if (valid(raw[name])) out[name] = raw[name];
  }
  return out;
}

// The drill's place in a deck of `count` cards, or null when `raw` is not one.
export function drillOf(raw, cards) {
  if (!isObject(raw) || !Number.isInteger(raw.position) || raw.position < 0 ||
    raw.position > cards || !Number.isInteger(raw.mode) || raw.mode < 0 ||
    raw.mode >= MODES.length || !Number.isInteger(raw.seed) || raw.seed < 0 ||
    raw.seed > 0xffffffff || (raw.qa !== 0 && raw.qa !== 1)) return null;
  return { position: raw.position, mode: raw.mode, seed: raw.seed, qa: raw.qa };
}

// The drill's order of `count` cards, or null: every card once.
export function drillOrderOf(raw, cards) {
  if (!Array.isArray(raw) || raw.length !== cards) return null;
  const seen = new Uint8Array(cards);
  for (const i of raw) {
    if (!Number.isInteger(i) || i < 0 || i >= cards || seen[i]) return null;
    seen[i] = 1;
  }
  return raw.slice();
}

// What one setting was set to and when (0: never changed, the default), or null.
const changeOf = (x, latest) => isObject(x) && time(x.time, latest) ? x : null;

// The settings' change records that are well formed: by name, the value and when it was
// set. A record whose value is not the setting's own is left out.
export function settingChangesOf(raw, latest = Infinity) {
  const out = {};
  if (!isObject(raw)) return out;
  for (const [name, valid] of Object.entries(SETTINGS)) {
    const change = name === 'view' ? null : changeOf(raw[name], latest);
    if (change && valid(change.value)) out[name] = { value: change.value, time: change.time };
  }
  return out;
}

// A card's key as this page makes them (card_keys.mjs): the question's and the answer's
// hashes and a repeat count.
const CARD_KEY = /^[0-9a-z]{1,16}\.[0-9a-z]{1,16}\.[0-9]{1,7}$/;
export const isCardKey = (x) => typeof x === 'string' && CARD_KEY.test(x);

// The first field of the log entry `e` that is not one, or ''. A grade (1 to 4) of a card
// at a time, or the undo of the card's grade at `undoes`.
export function entryFault(e, latest) {
  if (!isObject(e)) return 'not an object';
  if (!isCardKey(e.card)) return 'card';
  if (!time(e.time, latest) || e.time === 0) return 'time';
  if (e.undone === undefined) return [1, 2, 3, 4].includes(e.grade) ? '' : 'grade';
  if (e.undone !== true || e.grade !== undefined) return 'undone';
  if (e.undoes !== undefined && !time(e.undoes, e.time)) return 'undoes';
  return '';
}
// The entry in the page's own form (only its known fields).
export const entryOf = (e) => (e.undone ? (e.undoes === undefined
  ? { card: e.card, time: e.time, undone: true }
  : { card: e.card, time: e.time, undone: true, undoes: e.undoes })
  : { card: e.card, time: e.time, grade: e.grade });

// A progress file, checked whole. `deck` tells this deck: its identifier, its former
// identifier (of pages that kept progress by the folder's name), and its cards' keys and
// former keys. Gives { refusal } with the reason, or what the file holds: its review log
// (every entry, of this deck's cards or not), the cards' states and days' counts that it
// holds without their reviews (files before the log held only these), the settings with
// when each was set, and when the file was saved. `cards` are this deck's, `otherCards`
// those of cards no longer in it; `others` counts the cards of the file not in this deck
// and `known` this deck's cards that the file has progress of.
export function readProgressFile(raw, deck, now) {
  if (!isObject(raw) || raw.format !== FILE_FORMAT) return { refusal: 'not a progress file' };
  if (raw.version !== 1 && raw.version !== 2 && raw.version !== FILE_VERSION) {
    return { refusal: 'a progress file of another version (' + String(raw.version) + ')' };
  }
  const former = raw.version === 1;
  const logged = raw.version === FILE_VERSION;
  const ownDeck = former ? raw.deck === deck.formerId || raw.deck === deck.id : raw.deck === deck.id;
  const other = ownDeck ? '' : 'another deck (' + String(raw.name) + ')';
  if (!isObject(raw.cards)) return { refusal: 'no cards', other };
  if (raw.days !== undefined && !isObject(raw.days)) return { refusal: 'no days', other };
  if (logged && !Array.isArray(raw.log)) return { refusal: 'no log', other };
  if (logged && raw.settings !== undefined && !isObject(raw.settings)) {
    return { refusal: 'no settings', other };
  }
  const faults = [];
  const latest = now + DAY;
  // Keys of this deck as the file names them, and the key each stands for here.
  const keys = former ? deck.formerKeys : deck.keys;
  const known = new Map(keys.map((key, i) => [key, deck.keys[i]]));
  const cards = new Map();
  const otherCards = new Map();
  const fileKeys = new Set();
  for (const key of Object.keys(raw.cards)) {
    const fault = cardFault(raw.cards[key], latest);
    if (fault) {
      faults.push(key + ': ' + fault);
      continue;
    }
    const own = known.get(key);
    fileKeys.add(key);
    if (own !== undefined) cards.set(own, cardOf(raw.cards[key]));
    else if (!former && isCardKey(key)) otherCards.set(key, cardOf(raw.cards[key]));
  }
  const log = [];
  for (const [i, entry] of (logged ? raw.log : []).entries()) {
    const fault = entryFault(entry, latest);
    if (fault) faults.push('log ' + i + ': ' + fault);
    else log.push(entryOf(entry));
  }
  const days = new Map();
  for (const label of Object.keys(raw.days || {})) {
    const fault = dayFault(label, raw.days[label]);
    if (fault) faults.push(label + ': ' + fault);
    else days.set(label, { reviews: raw.days[label].reviews, learned: raw.days[label].learned });
  }
  const saved = Date.parse(raw.saved);
  const when = Number.isNaN(saved) ? 0 : saved;
  // Files before the log held the settings alone, set (at the latest) when it was saved.
  const settings = {};
  for (const [name, valid] of Object.entries(SETTINGS)) {
    const given = logged ? (raw.settings || {})[name] : raw[name];
    if (name === 'view' || given === undefined) continue;
    const change = logged ? changeOf(given, latest) : { value: given, time: when };
    if (change && valid(change.value)) settings[name] = { value: change.value, time: change.time };
    else faults.push(name);
  }
  if (raw.saved !== undefined && !(saved <= latest)) faults.push('saved');
  if (faults.length > 0) return { refusal: 'invalid', faults, other };
  for (const entry of log) fileKeys.add(entry.card);
  let ours = 0;
  for (const key of fileKeys) {
    if (known.has(key)) ours += 1;
  }
  return { cards, otherCards, days, log, settings, known: ours, others: fileKeys.size - ours,
    saved: when, other };
}

