// Touch and keys, turned into the page's own actions.

// A swipe: a touch that moves mostly sideways by at least 48 px; a tap: one that moves
// less than 10 px. `tap(target)` and `swipe(dx)` get them.
export function watchTouches(element, { tap, swipe }) {
  let touchStart = null;
  element.addEventListener('touchstart', (event) => {
    const t = event.changedTouches[0];
    touchStart = { x: t.clientX, y: t.clientY };
  }, { passive: true });
  // A sideways move is a swipe, not a scroll: the page keeps it, so that no scroll or fling
  // starts and swallows the next tap.
  element.addEventListener('touchmove', (event) => {
    if (!touchStart) return;
    const t = event.changedTouches[0];
    const dx = t.clientX - touchStart.x, dy = t.clientY - touchStart.y;
    if (Math.abs(dx) > Math.abs(dy) && event.cancelable) event.preventDefault();
  }, { passive: false });
  element.addEventListener('touchend', (event) => {
    if (!touchStart) return;
    const t = event.changedTouches[0];
    const dx = t.clientX - touchStart.x, dy = t.clientY - touchStart.y;
    touchStart = null;
    // A tap on the card shows the answer here as well as by its click, which a phone may
    // swallow when the tap stops the movement of a swipe before it.
    if (Math.abs(dx) < 10 && Math.abs(dy) < 10) {
      tap(event.target);
      return;
    }
    if (Math.abs(dx) < 48 || Math.abs(dx) < 2 * Math.abs(dy)) return;
    if (event.cancelable) event.preventDefault();
    swipe(dx);
  });
}

// Keys pressed outside the form fields and without a modifier go to `pressed(key, onButton)`,
// which returns whether it used the key.
export function watchKeys(target, pressed) {
  target.addEventListener('keydown', (event) => {
    if (event.target.closest && event.target.closest('input, select, textarea')) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const onButton = Boolean(event.target.closest && event.target.closest('button'));
    if (pressed(event.key, onButton)) event.preventDefault();
  });
}
