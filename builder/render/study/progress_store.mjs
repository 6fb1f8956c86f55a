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
const SNAPSHOT = 'snapshot';
const GENERATION = 'generation';  // counts the bulk changes, which log no review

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
  let made = false;
  request.onupgradeneeded = (event) => {
    made = event.oldVersion === 0;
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
  return progressStore(db, made);
}

// Asks the browser to keep what the page stores when it runs short of space (and Safari,
// past seven days without a visit): once the page is ready, as it need not wait for it.
export function askToKeepStorage() {
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
}

// A change of many cards at once: the snapshot goes (the cards are read from their records
// until the next one), and the count of bulk changes goes up; `generation` is the new count
// once the transaction has read it.
function bulkChange(meta) {
  const change = { generation: 0 };
  meta.delete(SNAPSHOT);
  meta.get(GENERATION).onsuccess = (event) => {
    change.generation = (event.target.result || 0) + 1;
    meta.put(change.generation, GENERATION);
  };
  return change;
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

// `made`: the database was made just now, empty (a first visit), so its first read needs no
// round to the database.
function progressStore(db, made) {
  let empty = made;
  const write = (stores, durability = 'strict') =>
    db.transaction(stores, 'readwrite', { durability });
  return {
    // Everything kept, in one transaction (what it reads is one moment's): days and meta
    // records by key, the last review logged, the count of bulk changes. The cards: where
    // `fromSnapshot(snapshot)` makes something of the snapshot kept (not null), that
    // (`fromSnapshot`) and, by key, the records of the cards reviewed after the snapshot
    // (`tail`; undefined for a record gone); else every card's record (`cards`). In the
    // usual case (a snapshot that takes in every review) that is one round to the
    // database and one record of cards.
    async readAll(fromSnapshot) {
      if (empty) {
        empty = false;
        return { days: new Map(), meta: {}, generation: 0, cards: new Map(), logId: 0,
          current: false };
      }
      const transaction = db.transaction([CARDS, LOG, DAYS, META], 'readonly');
      const read = (store, range) => Promise.all([
        done(transaction.objectStore(store).getAllKeys(range)),
        done(transaction.objectStore(store).getAll(range))]);
      const zip = ([keys, values]) => new Map(keys.map((key, i) => [key, values[i]]));
      const log = transaction.objectStore(LOG);
      const [days, meta, last] = await Promise.all([read(DAYS).then(zip), read(META).then(zip),
        done(log.openKeyCursor(null, 'prev'))]);
      const lastId = last ? last.key : 0;
      const snapshot = meta.get(SNAPSHOT);
      const generation = meta.get(GENERATION) || 0;
      meta.delete(SNAPSHOT);
      meta.delete(GENERATION);
      const kept = { days, meta: Object.fromEntries(meta), generation };
      const taken = snapshot && typeof snapshot === 'object' && Number.isInteger(snapshot.logId)
        ? fromSnapshot(snapshot) : null;
      if (taken) {
        const tail = new Map();
        if (lastId > snapshot.logId) {
          const entries = await done(log.getAll(IDBKeyRange.lowerBound(snapshot.logId, true)));
          const touched = [...new Set(entries.map((entry) => entry && entry.card))]
            .filter((key) => typeof key === 'string');
          const states = await Promise.all(touched.map((key) =>
            done(transaction.objectStore(CARDS).get(key))));
          touched.forEach((key, i) => tail.set(key, states[i]));
        }
        return { ...kept, fromSnapshot: taken, tail, logId: Math.max(lastId, snapshot.logId),
          current: lastId <= snapshot.logId };
      }
      return { ...kept, cards: zip(await read(CARDS)), logId: lastId, current: false };
    },
    // What readAll starts from: `snapshot` holds the cards as this tab holds them, which
    // take in every review logged up to its `logId`. Written now and then, never at a
    // grade; kept only while no bulk change (a loaded file) came after the read the copy
    // is based on: `generation` is what readAll gave.
    putSnapshot(snapshot, generation) {
      const transaction = write([META], 'relaxed');
      const meta = transaction.objectStore(META);
      meta.get(GENERATION).onsuccess = (event) => {
        if ((event.target.result || 0) === generation) meta.put(snapshot, SNAPSHOT);
      };
      return committed(transaction);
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
      let logId = 0;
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
        transaction.objectStore(LOG).add(entry).onsuccess = (added) => { logId = added.target.result; };
        days.get(label).onsuccess = guarded((dayEvent) => {
          const counts = count(dayEvent.target.result || null, before);
          days.put(counts, label);
          result = { before, after, counts, get logId() { return logId; } };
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
      let logId = 0;
      transaction.objectStore(LOG).add(entry).onsuccess = (added) => { logId = added.target.result; };
      return committed(transaction).then(() => logId);
    },
    // Many cards, days and meta records in one transaction (a loaded file, a move of
    // earlier progress).
    // The snapshot goes with it: the cards are read from their records until the next.
    // They are states without their reviews: the bases' record takes them in too.
    putAll({ cards = new Map(), days = new Map(), meta = {} }) {
      const transaction = write([CARDS, DAYS, META, BASES]);
      const metaStore = transaction.objectStore(META);
      const change = bulkChange(metaStore);
      for (const [key, card] of cards) transaction.objectStore(CARDS).put(card, key);
      for (const [label, counts] of days) transaction.objectStore(DAYS).put(counts, label);
      for (const [name, value] of Object.entries(meta)) metaStore.put(value, name);
      const bases = transaction.objectStore(BASES);
      bases.get(BASES).onsuccess = (event) => {
        const record = event.target.result;
        const kept = (name) => (record && record[name] instanceof Map ? record[name] : []);
        bases.put({ cards: new Map([...kept('cards'), ...cards]),
          days: new Map([...kept('days'), ...days]) }, BASES);
      };
      return committed(transaction).then(() => change.generation);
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
    // `merge` gave and the count of bulk changes, once committed.
    async merge(merge) {
      const transaction = write([CARDS, LOG, DAYS, META, BASES]);
      const kept = committed(transaction);
      kept.catch(() => {});
      const change = bulkChange(transaction.objectStore(META));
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
      return { ...result, generation: change.generation };
    },
    // The reviews logged, oldest first.
    log() { return done(db.transaction(LOG, 'readonly').objectStore(LOG).getAll()); },
  };
}
