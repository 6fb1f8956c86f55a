// The only module that touches IndexedDB. One database per deck and page address; in it a
// record per card, an append-only log of reviews (card key, time, grade), the counts of
// each study day, and the settings and the drill's place. A grade is one transaction that
// the page waits for before it shows the next card: it is kept once the page moves on.
// Beside them, what the cards held before the log (bases), read only to save or merge.

const VERSION = 2;
const CARDS = 'cards';
const LOG = 'log';
const DAYS = 'days';
const META = 'meta';
const BASES = 'bases';  // one record: { cards, days } kept without their reviews

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
// Settles when the transaction has committed, or failed with its reason: the browser's,
// or what `failure()` holds (a write that threw in one of its callbacks).
const committed = (transaction, failure = () => null) => new Promise((resolve, reject) => {
  transaction.oncomplete = () => resolve();
  transaction.onabort = () => reject(failure() || transaction.error ||
    new DOMException('aborted', 'AbortError'));
});

// Opens the database `name`; rejects where the browser keeps nothing for the page (no
// IndexedDB, storage blocked, a private window that refuses it).
export async function openProgressStore(name) {
  if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
  const request = indexedDB.open(name, VERSION);
  request.onupgradeneeded = () => {
    const db = request.result;
    const make = (name, options) => {
      if (!db.objectStoreNames.contains(name)) db.createObjectStore(name, options);
    };
    make(CARDS);
    make(LOG, { autoIncrement: true });
    make(DAYS);
    make(META);
    make(BASES);
  };
  const db = await done(request);
  // Another tab of a newer page wants the database: this one lets go.
  db.onversionchange = () => db.close();
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  return progressStore(db);
}

async function readHistoryIn(transaction) {
  const read = (store) => Promise.all([done(transaction.objectStore(store).getAllKeys()),
    done(transaction.objectStore(store).getAll())]);
  const zip = ([keys, values]) => new Map(keys.map((key, i) => [key, values[i]]));
  const [cards, days, log, settings, bases] = await Promise.all([read(CARDS).then(zip),
    read(DAYS).then(zip), done(transaction.objectStore(LOG).getAll()),
    done(transaction.objectStore(META).get('settings')),
    done(transaction.objectStore(BASES).get(BASES))]);
  return { cards, days, log, settings: settings || null, bases: bases || null };
}

function progressStore(db) {
  const write = (stores, durability = 'strict') =>
    db.transaction(stores, 'readwrite', { durability });
  return {
    // Everything kept: cards and days as Maps by key, and the meta records by name.
    async readAll() {
      const transaction = db.transaction([CARDS, DAYS, META], 'readonly');
      const read = (store) => Promise.all([done(transaction.objectStore(store).getAllKeys()),
        done(transaction.objectStore(store).getAll())]);
      const [[cardKeys, cards], [dayKeys, days], [metaKeys, metas]] =
        await Promise.all([read(CARDS), read(DAYS), read(META)]);
      const zip = (keys, values) => new Map(keys.map((key, i) => [key, values[i]]));
      return { cards: zip(cardKeys, cards), days: zip(dayKeys, days),
        meta: Object.fromEntries(zip(metaKeys, metas)) };
    },
    // One grade: the card as it is kept now goes through `next` (null for a card never
    // graded), and the day's counts through `count`; both and the log entry are written
    // together. Resolves with the card before and after once committed.
    grade(key, label, entry, next, count) {
      const transaction = write([CARDS, LOG, DAYS]);
      const cards = transaction.objectStore(CARDS);
      const days = transaction.objectStore(DAYS);
      let result = null;
      let failure = null;
      // A write that throws (a full store may refuse it at once) ends the transaction.
      const guarded = (step) => (event) => {
        try {
          step(event);
        } catch (e) {
          failure = e;
          transaction.abort();
        }
      };
      cards.get(key).onsuccess = guarded((event) => {
        const before = event.target.result || null;
        const after = next(before);
        cards.put(after, key);
        transaction.objectStore(LOG).add(entry);
        days.get(label).onsuccess = guarded((dayEvent) => {
          const counts = count(dayEvent.target.result || null, before);
          days.put(counts, label);
          result = { before, after, counts };
        });
      });
      return committed(transaction, () => failure).then(() => result);
    },
    // Puts back `card` (or removes it, for a card that was new), with the day's counts,
    // and logs that the last grade was undone.
    undo(key, card, label, counts, entry) {
      const transaction = write([CARDS, LOG, DAYS]);
      if (card) transaction.objectStore(CARDS).put(card, key);
      else transaction.objectStore(CARDS).delete(key);
      transaction.objectStore(DAYS).put(counts, label);
      transaction.objectStore(LOG).add(entry);
      return committed(transaction);
    },
    // Many cards, days and meta records in one transaction (a loaded file, a move of
    // earlier progress).
    putAll({ cards = new Map(), days = new Map(), meta = {} }) {
      const transaction = write([CARDS, DAYS, META]);
      for (const [key, card] of cards) transaction.objectStore(CARDS).put(card, key);
      for (const [label, counts] of days) transaction.objectStore(DAYS).put(counts, label);
      for (const [name, value] of Object.entries(meta)) transaction.objectStore(META).put(value, name);
      return committed(transaction);
    },
    // A meta record: settings, the drill's place. Small, and not worth a flush to disk.
    putMeta(name, value) {
      const transaction = write([META], 'relaxed');
      transaction.objectStore(META).put(value, name);
      return committed(transaction);
    },
    // The whole history, for a progress file: cards and days as Maps, the log, the
    // settings record, and the bases' record (null where none was written yet).
    readHistory() {
      return readHistoryIn(db.transaction([CARDS, LOG, DAYS, META, BASES], 'readonly'));
    },
    // A progress file merged in: in one transaction, so that no grade of another tab
    // comes between, the history is read, `merge(history)` gives what follows from it
    // ({ added, cards, days, bases, settings }), and that is written: the entries added to
    // the log, every card and day replaced, the bases and the settings. Resolves with what
    // `merge` gave, once committed.
    async merge(merge) {
      const transaction = write([CARDS, LOG, DAYS, META, BASES]);
      const kept = committed(transaction);
      kept.catch(() => {});
      let result;
      try {
        result = merge(await readHistoryIn(transaction));
        const log = transaction.objectStore(LOG);
        for (const entry of result.added) log.add(entry);
        const replace = (name, records) => {
          const store = transaction.objectStore(name);
          store.clear();
          for (const [key, value] of records) store.put(value, key);
        };
        replace(CARDS, result.cards);
        replace(DAYS, result.days);
        transaction.objectStore(BASES).put({ cards: result.bases, days: result.baseDays }, BASES);
        transaction.objectStore(META).put(result.settings, 'settings');
      } catch (e) {
        transaction.abort();
        throw e;
      }
      await kept;
      return result;
    },
    // The reviews logged, oldest first.
    log() { return done(db.transaction(LOG, 'readonly').objectStore(LOG).getAll()); },
  };
}
