// The only module that touches localStorage: earlier pages kept a deck's progress there,
// under one entry per folder name. It is read once, to take the progress over; never written.

// The parsed entry `key`, or null where there is none or it cannot be read.
export function readFormerProgress(key) {
  try {
    const text = window.localStorage.getItem(key);
    return text ? JSON.parse(text) : null;
  } catch (e) {
    return null;
  }
}
