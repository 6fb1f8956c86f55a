// The only module that touches localStorage: one entry per deck, the whole progress as JSON.

// A store for the entry `key`, or one that keeps nothing where storage is missing or blocked.
export function openProgressStore(key) {
  let storage = null;
  try {
    storage = window.localStorage;
    const probe = key + ':probe';
    storage.setItem(probe, '1');
    storage.removeItem(probe);
  } catch (e) {
    storage = null;
  }
  return {
    available: storage !== null,
    // The parsed entry, null where there is none; throws on an entry that is not JSON.
    load() {
      const text = storage ? storage.getItem(key) : null;
      return text ? JSON.parse(text) : null;
    },
    // False when the browser refused to keep it.
    save(progress) {
      if (!storage) return true;
      try {
        storage.setItem(key, JSON.stringify(progress));
        return true;
      } catch (e) {
        return false;
      }
    },
  };
}
