// A card's key: a hash of its question and how often the same question came before it,
// so that editing one card leaves every other card's progress where it was.

export function hash53(text) {
  let h1 = 0xdeadbeef, h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

// The keys of `count` cards whose questions `questionOf(i)` gives, in card order.
export function cardKeys(count, questionOf) {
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

export const CARD_KEY = /^[0-9a-z]+\.\d+$/;
