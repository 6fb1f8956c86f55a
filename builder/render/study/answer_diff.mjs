// The typed text against the answer: the longest common subsequence of their characters,
// as runs that are the same in both, missing from the typed text, or extra in it.
export function answerDiff(typed, expected) {
  const a = Array.from(typed), b = Array.from(expected);
  const rows = a.length + 1, cols = b.length + 1;
  const table = new Uint16Array(rows * cols);
  for (let i = a.length - 1; i >= 0; i--) {
    for (let j = b.length - 1; j >= 0; j--) {
      table[i * cols + j] = a[i] === b[j] ? table[(i + 1) * cols + j + 1] + 1
        : Math.max(table[(i + 1) * cols + j], table[i * cols + j + 1]);
    }
  }
  const parts = [];
  const push = (kind, ch) => {
    const last = parts[parts.length - 1];
    if (last && last.kind === kind) last.text += ch; else parts.push({ kind, text: ch });
  };
  let i = 0, j = 0;
  while (i < a.length || j < b.length) {
    if (i < a.length && j < b.length && a[i] === b[j]) { push('same', a[i]); i++; j++; }
    else if (j < b.length && (i === a.length || table[i * cols + j + 1] >= table[(i + 1) * cols + j])) {
      push('missing', b[j]); j++;
    } else { push('extra', a[i]); i++; }
  }
  return parts;
}

// Typed and expected texts are compared without their outer spaces, any run of spaces
// counting as one.
export const normalisedAnswer = (text) => text.trim().replace(/\s+/g, ' ');
