// A card's key, under which its progress is kept: made from its own texts, so that editing
// one card leaves every other card's progress where it was.

// Two 32-bit halves of the text's hash.
function mix(text) {
  let h1 = 0xdeadbeef, h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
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
// The hash as 64 bits in hex: quick to write, which matters at 12,000 texts a page.
function hash64(text) {
  const [h1, h2] = mix(text);
  return h2.toString(16).padStart(8, '0') + h1.toString(16).padStart(8, '0');
}

// A fingerprint of all the cards' texts, quick to take: while it is the same, so are the
// keys, and a page may use the keys it kept instead of working them out again.
export const textsFingerprint = (texts) => hash64(texts);

// The keys of `count` cards, in card order: a hash of the question, one of the answer, and
// how many cards with the same question and answer come before it. Removing a card of a
// repeated question moves nobody's progress to the card left, and adding one takes none.
export function cardKeys(count, questionOf, answerOf) {
  const seen = new Map();
  const keys = new Array(count);
  for (let k = 0; k < count; k++) {
    const card = hash64(questionOf(k)) + '.' + hash64(answerOf(k));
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
