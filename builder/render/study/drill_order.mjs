// The drill's orders, as the viewer makes them: the C runtime's rand() (state × 214013 +
// 2531011, bits 16 to 30 of the new state), seeded 1 when the page opens, so that the same
// presses give the same orders as in the viewer.
export const MODES = [
  { label: 'N', size: 1 }, { label: 'R10', size: 10 }, { label: 'R40', size: 40 },
  { label: 'RALL', size: 0 }];

export function crtRandom(seed) {
  let state = seed >>> 0;
  return {
    next() {
      state = (Math.imul(state, 214013) + 2531011) >>> 0;
      return (state >>> 16) & 0x7fff;
    },
    get state() { return state; },
  };
}
export function fileOrder(count) {
  const order = new Array(count);
  for (let i = 0; i < count; i++) order[i] = i;
  return order;
}
// Each position of a block swaps with a position of the same block that rand() % length
// draws, itself included; the last block may be short. The order is shuffled in place,
// from where the last press left it.
export function shuffleBlocks(order, blockSize, random) {
  for (let start = 0; start < order.length;) {
    const length = Math.min(blockSize, order.length - start);
    for (let i = 0; i < length; i++) {
      const j = random.next() % length;
      const held = order[start + i];
      order[start + i] = order[start + j];
      order[start + j] = held;
    }
    start += length;
  }
}
// The next mode of N → R10 → R40 → RALL → N, and the order it gives.
export function nextMode(mode, order, random) {
  const next = (mode + 1) % MODES.length;
  if (MODES[next].size === 1) return { mode: next, order: fileOrder(order.length) };
  shuffleBlocks(order, MODES[next].size || order.length, random);
  return { mode: next, order };
}
