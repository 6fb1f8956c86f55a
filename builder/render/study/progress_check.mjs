// What comes in from the store or from a file is checked here, field by field: a card's
// state is one of the four, its numbers finite and in range, its times no later than a day
// from now. Nothing that comes in is trusted, and nothing that comes in can stop the page.
import { DAY, NEW } from './fsrs.mjs';
import { MODES } from './drill_order.mjs';
import { DEFAULT_ROLLOVER } from './study_day.mjs';

export const FILE_FORMAT = 'zandel-study-progress';
export const FILE_VERSION = 2;
const MAXIMUM_DAYS = 36500;
const MAXIMUM_COUNT = 1e9;

export const defaultSettings = () => ({ retention: 0.9, newPerDay: 20, typeAnswer: false,
  rollover: DEFAULT_ROLLOVER, view: 'review' });

// The settings a learner can change, with the values each may take.
const SETTINGS = {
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
  if (![0, 1, 2, 3].includes(c.state)) return 'state';
  if (!count(c.reps)) return 'reps';
  if (!count(c.lapses)) return 'lapses';
  if (!Number.isInteger(c.step) || c.step < 0 || c.step > 1) return 'step';
  if (c.state === NEW) {
    if (!inRange(c.stability, 0, MAXIMUM_DAYS)) return 'stability';
    if (!inRange(c.difficulty, 0, 10)) return 'difficulty';
    if (!time(c.due, Infinity)) return 'due';
    if (!time(c.last, latest)) return 'last';
    return '';
  }
  if (!inRange(c.stability, 0.001, MAXIMUM_DAYS)) return 'stability';
  if (!inRange(c.difficulty, 1, 10)) return 'difficulty';
  if (!time(c.last, latest) || c.last === 0) return 'last';
  if (!time(c.due, c.last + (MAXIMUM_DAYS + 1) * DAY) || c.due < c.last) return 'due';
  if (c.first !== undefined && !time(c.first, c.last)) return 'first';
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

// A progress file, checked whole. `deck` tells this deck: its identifier, its former
// identifier (of pages that kept progress by the folder's name), and its cards' keys and
// former keys. Gives { refusal } with the reason, or what the file holds for this deck:
// cards by key, the days' counts, the settings and when the file was saved.
export function readProgressFile(raw, deck, now) {
  if (!isObject(raw) || raw.format !== FILE_FORMAT) return { refusal: 'not a progress file' };
  if (raw.version !== 1 && raw.version !== FILE_VERSION) {
    return { refusal: 'a progress file of another version (' + String(raw.version) + ')' };
  }
  const former = raw.version === 1;
  const ownDeck = former ? raw.deck === deck.formerId || raw.deck === deck.id : raw.deck === deck.id;
  const other = ownDeck ? '' : 'another deck (' + String(raw.name) + ')';
  if (!isObject(raw.cards)) return { refusal: 'no cards', other };
  if (raw.days !== undefined && !isObject(raw.days)) return { refusal: 'no days', other };
  const faults = [];
  const latest = now + DAY;
  // Keys of this deck as the file names them, and the key each stands for here.
  const keys = former ? deck.formerKeys : deck.keys;
  const known = new Map(keys.map((key, i) => [key, deck.keys[i]]));
  const cards = new Map();
  let others = 0;
  for (const key of Object.keys(raw.cards)) {
    const fault = cardFault(raw.cards[key], latest);
    if (fault) {
      faults.push(key + ': ' + fault);
      continue;
    }
    const own = known.get(key);
    if (own === undefined) others += 1;
    else cards.set(own, cardOf(raw.cards[key]));
  }
  const days = new Map();
  for (const label of Object.keys(raw.days || {})) {
    const fault = dayFault(label, raw.days[label]);
    if (fault) faults.push(label + ': ' + fault);
    else days.set(label, { reviews: raw.days[label].reviews, learned: raw.days[label].learned });
  }
  const settings = {};
  for (const [name, valid] of Object.entries(SETTINGS)) {
    if (name === 'view' || raw[name] === undefined) continue;
    if (valid(raw[name])) settings[name] = raw[name];
    else faults.push(name);
  }
  const saved = Date.parse(raw.saved);
  if (raw.saved !== undefined && !(saved <= latest)) faults.push('saved');
  if (faults.length > 0) return { refusal: 'invalid', faults, other };
  return { cards, days, settings, others, saved: Number.isNaN(saved) ? 0 : saved, other };
}

// What a checked file `read` changes in what is `kept` (cards and days by key, settings and
// when they last changed): a card takes the file's state only where the file's last review
// is the later, a day the larger counts, and the settings only where the file was saved
// after they last changed here. An older file takes nothing newer away.
export function mergeFile(kept, read) {
  const cards = new Map();
  let newerHere = 0;
  for (const [key, card] of read.cards) {
    const here = kept.cards.get(key);
    if (!here || card.last > here.last) cards.set(key, card); else newerHere += 1;
  }
  const days = new Map();
  for (const [label, counts] of read.days) {
    const here = kept.days.get(label);
    if (!here || counts.reviews > here.reviews) days.set(label, counts);
  }
  const settings = read.saved > kept.changed ? { ...kept.settings, ...read.settings } : null;
  return { cards, days, settings, newerHere };
}
