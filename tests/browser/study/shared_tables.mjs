// Tables that the module tests in Node and the page's tests in Chromium both check.

// Grade sequences for the scheduler against ts-fsrs, from this time on: each review comes
// when the card is due, or `late` days after that.
export const FSRS_START = Date.UTC(2026, 0, 5, 8, 0, 0);
export const rows = [
  { grades: [3, 3, 3, 3, 3] },
  { grades: [1, 1, 3, 3, 2, 3] },
  { grades: [4, 3, 1, 3, 3, 4] },
  { grades: [2, 2, 3, 1, 1, 3, 3] },
  { grades: [3, 3, 2, 2, 4, 1, 3], late: 3 },
  { grades: [4, 4, 4, 4], late: 10 },
  { grades: [3, 3, 3, 1, 2, 3], retention: 0.8 },
  { grades: [3, 3, 4, 3], retention: 0.95, late: 1 },
  // Lapses are counted, and only a forgotten review card is one.
  { grades: [3, 3, 3, 1, 3, 1, 1, 3] },
  // No review is a fraction of a day late: the days between reviews are whole days.
  { grades: [3, 3, 3, 3], late: 0.6 },
  { grades: [3, 3, 4, 2, 3], late: 2.9 },
  // A card forgotten after a long absence keeps the bounded stability of a forgotten card.
  { grades: [1, 1, 1, 3, 1], late: 40 },
  { grades: [4, 1, 3, 3, 1], late: 3650 },
  { grades: [3, 3, 3, 3, 3, 3, 3, 3, 3, 3], late: 400, retention: 0.7 },
  { grades: [2, 2, 2, 2, 2, 2], retention: 0.99 },
];

// The viewer's orders from seed 1 on 45 cards, one press after the other (its own test's
// table).
export const presses = [
  ['R10', [3, 7, 0, 1, 2, 9, 8, 6, 4, 5, 15, 11, 13, 17, 12, 16, 19, 18, 10, 14, 21, 26, 25, 23,
    22, 29, 27, 24, 28, 20, 37, 32, 35, 38, 31, 33, 30, 34, 36, 39, 43, 41, 42, 44, 40]],
  ['R40', [13, 26, 12, 11, 5, 21, 0, 25, 23, 2, 20, 17, 7, 4, 10, 30, 33, 37, 32, 34, 27, 35, 6,
    16, 15, 28, 24, 14, 31, 19, 18, 29, 22, 38, 36, 9, 39, 8, 1, 3, 43, 44, 41, 40, 42]],
  ['RALL', [15, 30, 12, 33, 16, 11, 38, 7, 13, 24, 32, 37, 21, 31, 6, 29, 42, 36, 1, 35, 2, 19, 0,
    8, 28, 44, 20, 4, 17, 41, 39, 10, 5, 23, 40, 43, 3, 26, 22, 25, 27, 18, 9, 34, 14]],
  ['N', Array.from({ length: 45 }, (_, k) => k)],
];
