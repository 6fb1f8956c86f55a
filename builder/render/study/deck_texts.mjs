// The cards' texts as the page holds them: the one string of its text block, question and
// answer of each card in turn between DEL characters, read where they stand. A deck of
// thousands of cards costs the page a bound a text, not a string each.

export const SEPARATOR = '\x7f';

// The texts of at most `declared` cards in `raw`: `count` whole cards, `text(k)` the k-th
// text (2i the question of card i, 2i + 1 its answer), and `range(k)` where it stands as
// [raw, start, end].
export function deckTexts(raw, declared) {
  const most = 2 * Math.max(0, Math.floor(declared) || 0);
  // Text k is raw[bounds[k], bounds[k + 1] - 1): each bound is one past a separator.
  const bounds = new Int32Array(most + 1);
  let found = 0;
  let at = 0;
  while (found < most) {
    bounds[found++] = at;
    const next = raw.indexOf(SEPARATOR, at);
    if (next < 0) {
      at = raw.length + 1;
      break;
    }
    at = next + 1;
  }
  bounds[found] = at;
  const count = found >> 1;
  return {
    count,
    text: (k) => raw.slice(bounds[k], bounds[k + 1] - 1),
    range: (k) => [raw, bounds[k], bounds[k + 1] - 1],
  };
}
