// A card's key, under which its progress is kept: made from its own texts, so that editing
// one card leaves every other card's progress where it was.

// Two 32-bit halves of the hash of text[start, end).
function mix(text, start = 0, end = text.length) {
  let h1 = 0xdeadbeef, h2 = 0x41c6ce57;
  for (let i = start; i < end; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return [h1 >>> 0, h2 >>> 0];
}

// The hash as earlier pages wrote it: 53 bits in base 36.
export function hash53(text) {
  const [h1, h2] = mix(text);
  return (4294967296 * (2097151 & h2) + h1).toString(36);
}
const hex8 = (x) => x.toString(16).padStart(8, '0');
// The hash as 64 bits in hex: quick to write, which matters at 12,000 texts a page.
function hash64(text) {
  const [h1, h2] = mix(text);
  return hex8(h2) + hex8(h1);
}

// A fingerprint of all the cards' texts, quick to take: while it is the same, so are the
// keys, and a page may use the keys it kept instead of working them out again.
export const textsFingerprint = (texts) => hash64(texts);

// A card's key is a hash of its question, one of its answer, and how many cards with the
// same question and answer come before it: removing a card of a repeated question moves
// nobody's progress to the card left, and adding one takes none. The keys of a deck are
// kept as numbers, five a card (the two halves of each hash, then the repeat), in a table
// of a few bytes a card instead of a string each; `KeyTable` writes them out as text
// where a key is kept or sent.
const ROW = 5;

// The table of `count` cards whose question and answer `rangeOf(k, side)` gives as
// [text, start, end] (side 0 the question, 1 the answer).
export function keyTableOf(count, rangeOf) {
  const table = new Uint32Array(count * ROW);
  const seen = new Map();
  for (let k = 0; k < count; k++) {
    const [qh1, qh2] = mix(...rangeOf(k, 0));
    const [ah1, ah2] = mix(...rangeOf(k, 1));
    table.set([qh2, qh1, ah2, ah1], k * ROW);
    const card = qh2 + ' ' + qh1 + ' ' + ah2 + ' ' + ah1;
    const repeat = seen.get(card) || 0;
    seen.set(card, repeat + 1);
    table[k * ROW + 4] = repeat;
  }
  return table;
}

// The keys of `table` as text, and the card of a key (-1 for none: a card no longer in the
// deck, or no key at all). A few keys are looked up in the table itself (the reviews since
// the last snapshot, another tab's grade); after that, in a lookup made once.
const KEY = /^([0-9a-f]{8})([0-9a-f]{8})\.([0-9a-f]{8})([0-9a-f]{8})\.(0|[1-9][0-9]{0,9})$/;
const SCANS_BEFORE_INDEX = 32;
export class KeyTable {
  constructor(table) {
    this.table = table;
    this.count = Math.floor(table.length / ROW);
    this.index = null;
    this.scans = 0;
  }
  keyOf(k) {
    const t = this.table;
    const at = k * ROW;
    return hex8(t[at]) + hex8(t[at + 1]) + '.' + hex8(t[at + 2]) + hex8(t[at + 3]) + '.' + t[at + 4];
  }
  indexOf(key) {
    if (!this.index && this.scans < SCANS_BEFORE_INDEX) {
      this.scans += 1;
      return this.scanFor(key);
    }
    if (!this.index) {
      this.index = new Map();
      for (let k = 0; k < this.count; k++) this.index.set(this.keyOf(k), k);
    }
    const k = this.index.get(key);
    return k === undefined ? -1 : k;
  }
  scanFor(key) {
    const parts = typeof key === 'string' ? KEY.exec(key) : null;
    if (!parts) return -1;
    const [a, b, c, d, repeat] = parts.slice(1).map((part, i) => (i < 4 ? parseInt(part, 16) : Number(part)));
    const t = this.table;
    for (let at = 0; at < t.length; at += ROW) {
      if (t[at] === a && t[at + 1] === b && t[at + 2] === c && t[at + 3] === d && t[at + 4] === repeat) {
        return at / ROW;
      }
    }
    return -1;
  }
}

// The keys of `count` cards, in card order, as text.
export function cardKeys(count, questionOf, answerOf) {
  const keys = new KeyTable(keyTableOf(count, (k, side) => {
    const text = side === 0 ? questionOf(k) : answerOf(k);
    return [text, 0, text.length];
  }));
  return Array.from({ length: count }, (_, k) => keys.keyOf(k));
}

// The keys that earlier pages gave the same cards: the question's hash and how many cards
// with that question came before. Only to take over what they kept.
export function formerCardKeys(count, questionOf) {
  const seen = new Map();
  const keys = new Array(count);
  for (let k = 0; k < count; k++) {
    const h = hash53(questionOf(k));
    const repeat = seen.get(h) || 0;
    seen.set(h, repeat + 1);
    keys[k] = h + '.' + repeat;
  }
  return keys;
}
