// What comes in from storage or a file is checked here: only well-formed values pass,
// whatever the rest holds.
import { CARD_KEY } from './card_keys.mjs';
import { MODES } from './drill_order.mjs';

export const defaults = () => ({ version: 1, retention: 0.9, newPerDay: 20, typeAnswer: false,
  view: 'review', cards: Object.create(null), days: Object.create(null), drill: null });

const finite = (x) => typeof x === 'number' && Number.isFinite(x);

// The well-formed parts of `raw` for a deck of `count` cards.
export function sanitizeProgress(raw, count) {
  const out = {};
  if (!raw || typeof raw !== 'object') return out;
  if (finite(raw.retention) && raw.retention >= 0.7 && raw.retention <= 0.99) {
    out.retention = raw.retention;
  }
  if (finite(raw.newPerDay) && raw.newPerDay >= 0) out.newPerDay = Math.floor(raw.newPerDay);
  if (typeof raw.typeAnswer === 'boolean') out.typeAnswer = raw.typeAnswer;
  if (raw.view === 'review' || raw.view === 'drill' || raw.view === 'progress') {
    out.view = raw.view;
  }
  // Objects without a prototype: a key such as "__proto__" is only a key.
  out.cards = Object.create(null);
  if (raw.cards && typeof raw.cards === 'object') {
    for (const [key, c] of Object.entries(raw.cards)) {
      if (CARD_KEY.test(key) && c && [c.state, c.stability, c.difficulty, c.due, c.last, c.reps, c.lapses, c.step]
        .every(finite) && c.state >= 0 && c.state <= 3) {
        out.cards[key] = { state: c.state, stability: c.stability, difficulty: c.difficulty,
          due: c.due, last: c.last, reps: c.reps, lapses: c.lapses, step: c.step,
          first: finite(c.first) ? c.first : c.last };
      }
    }
  }
  out.days = Object.create(null);
  if (raw.days && typeof raw.days === 'object') {
    for (const [day, d] of Object.entries(raw.days)) {
      if (/^\d{4}-\d{2}-\d{2}$/.test(day) && d && finite(d.reviews) && finite(d.learned)) {
        out.days[day] = { reviews: d.reviews, learned: d.learned };
      }
    }
  }
  const drill = raw.drill;
  if (drill && Number.isInteger(drill.position) && drill.position >= 0 &&
    drill.position <= count && Number.isInteger(drill.mode) && drill.mode >= 0 &&
    drill.mode < MODES.length && finite(drill.seed) &&
    (drill.qa === 0 || drill.qa === 1) && Array.isArray(drill.order) &&
    drill.order.length === count && drill.order.every((i) => Number.isInteger(i) && i >= 0 &&
      i < count)) {
    out.drill = { position: drill.position, mode: drill.mode, seed: drill.seed, qa: drill.qa,
      order: drill.order };
  }
  return out;
}
