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

// The keys of `count` cards, in card order: a hash of the question, one of the answer, and
// how many cards with the same question and answer come before it. Removing a card of a
// repeated question moves nobody's progress to the card left, and adding one takes none.
export function cardKeys(count, questionOf, answerOf) {
  const seen = new Map();
  const keys = new Array(count);
  for (let k = 0; k < count; k++) {
    const card = hash53(questionOf(k)) + '.' + hash53(answerOf(k));
    const repeat = seen.get(card) || 0;
    seen.set(card, repeat + 1);
    keys[k] = card + '.' + repeat;
  }
  return keys;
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
