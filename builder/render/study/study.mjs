// The study page: a review that schedules (fsrs) by study days (study_day), the viewer's
// drill (drill_order), progress kept per deck and per card (progress_store), shared with
// the deck's other tabs (tab_channel) and moved between devices as a file. This entry holds
// what the page shows and wires the other modules to its elements.
import * as Fsrs from './fsrs.mjs';
import * as DrillOrder from './drill_order.mjs';
import { answerDiff, normalisedAnswer } from './answer_diff.mjs';
import { startAppUpdates } from './app_updates.mjs';
import { CardTable } from './card_table.mjs';
import { KeyTable, formerCardKeys, keyTableOf, textsFingerprint } from './card_keys.mjs';
import { deckTexts } from './deck_texts.mjs';
import { readFormerProgress } from './former_store.mjs';
import { watchKeys, watchTouches } from './gestures.mjs';
import { FILE_FORMAT, FILE_VERSION, cardFault, cardOf, dayFault, drillOf, drillOrderOf,
  readProgressFile, settingChangesOf, settingsOf } from './progress_check.mjs';
import { mergeProgress, mergeSettings, stampSettings, storedHistory } from './progress_merge.mjs';
import { downloadJson, readJson } from './progress_file.mjs';
import { askToKeepStorage, openProgressStore } from './progress_store.mjs';
import { reviewQueue } from './review_queue.mjs';
import { openSpeech } from './speech.mjs';
import { countReview, dayLabel, lastDays, studyDay } from './study_day.mjs';
import { openTabChannel } from './tab_channel.mjs';
import { $, dayChart, diffLine, fillSections, note, plainText, spanText, stateChart }
  from './view.mjs';

// The bundle's exports: the scheduler, under the name the page has always given it, so that
// a test can run it where the page runs.
export const { newCard, review, retrievability, NEW, LEARNING, REVIEW, RELEARNING, DAY,
  MINUTE } = Fsrs;

// The page's script runs in its head, where the deck's data stands before it: it opens the
// deck's store at once, while the browser reads the rest of the page (the card texts
// last), and starts once the page is read.
const data = JSON.parse($('deck-data').textContent);
const language = { question: data.questionLanguage || data.language,
  answer: data.answerLanguage || data.language };
const SECTION = 10;
const HINT_STEP = 4;
// The deck's store: its identifier and the page's own address, so that neither two
// folders of one name nor two copies of one page in two places share one.
const storeName = 'zandel-study ' + data.deck + ' ' + location.href.split(/[?#]/)[0];
const opening = openProgressStore(storeName);
opening.catch(() => {});

// The card texts, read where they stand in the page's text block once it is read: as many
// cards as the data says, unless the block holds fewer.
let texts = deckTexts('', 0);
let count = Math.max(0, Math.floor(data.count) || 0);
const question = (i) => texts.text(2 * i);
const answer = (i) => texts.text(2 * i + 1);
// The builder names the texts it wrote; a page without the name takes their fingerprint.
const namedTexts = typeof data.textsId === 'string' && data.textsId !== '';
let textsId = namedTexts ? data.textsId : '';

// The cards' keys: worked out when first needed (a first visit, with no progress yet,
// needs none), or taken from the snapshot while the texts are the same.
let keyTable = null;
function keysNow() {
  if (!keyTable) keyTable = new KeyTable(keyTableOf(count, (k, side) => texts.range(2 * k + side)));
  return keyTable;
}
const deckKeys = { keyOf: (i) => keysNow().keyOf(i), indexOf: (key) => keysNow().indexOf(key) };
const keyOf = (i) => deckKeys.keyOf(i);

// ---- what is kept: in memory as the store holds it
let store = null;
// `changes`: when each setting was set (progress_merge's stampSettings).
const kept = { cards: new CardTable(0, deckKeys), days: new Map(), settings: settingsOf(null),
  changed: 0, changes: {} };
let lastGrade = null;  // what one undo puts back
// The reviews logged that this tab's copy takes in: all up to `logBase`, and those after it
// that are `logSeen`. A snapshot of the copy stands for the log up to logBase.
let logBase = 0;
const logSeen = new Set();
let snapshotBase = -1;
let generation = 0;  // of the store's bulk changes, that this copy takes in
const applied = new Map();  // card key → the log entry of the state this copy holds
function sawLog(id) {
  if (!Number.isInteger(id) || id <= logBase) return;
  logSeen.add(id);
  while (logSeen.delete(logBase + 1)) logBase += 1;
  snapshotSoon();
}
// The snapshot: the cards' states and keys in columns, for the texts they were made from.
// Written when the page is hidden or after a while, so that the next opening reads one
// record and the reviews since, not every card's record.
// Also when the learner moves to another view, and half a minute after the first change
// since the last one: a tab that is closed or killed may never get to write it on hiding,
// and the next opening would read every review since. Never at a grade itself: its cost
// grows with the deck.
const SNAPSHOT_FORM = 2;
const SNAPSHOT_AFTER_CHANGE_MS = 30000;
let snapshotTimer = 0;
function snapshotSoon() {
  if (!snapshotTimer) snapshotTimer = setTimeout(keepSnapshot, SNAPSHOT_AFTER_CHANGE_MS);
}
function keepSnapshot() {
  clearTimeout(snapshotTimer);
  snapshotTimer = 0;
  if (!store || snapshotBase === logBase) return;
  snapshotBase = logBase;
  store.putSnapshot({ form: SNAPSHOT_FORM, texts: textsId, count, logId: logBase,
    keys: keysNow().table, columns: kept.cards.copyOfColumns(), others: new Map(kept.cards.others) },
  generation).catch(() => { snapshotBase = -1; });
}
// The cards of a snapshot of this page's texts, each checked; null for any other.
function cardsOfSnapshot(snapshot) {
  if (snapshot.form !== SNAPSHOT_FORM || snapshot.texts !== textsId || snapshot.count !== count ||
    !(snapshot.keys instanceof Uint32Array) || snapshot.keys.length !== count * 5) return null;
  const cards = CardTable.fromColumns(count, deckKeys, snapshot.columns, Infinity);
  if (!cards) return null;
  if (!keyTable) keyTable = new KeyTable(snapshot.keys);
  if (snapshot.others instanceof Map) {
    for (const [key, card] of snapshot.others) {
      if (typeof key === 'string' && keyTable.indexOf(key) < 0 && !cardFault(card, Infinity)) {
        cards.others.set(key, cardOf(card));
      }
    }
  }
  return cards;
}
const dayOf = (time) => studyDay(time, kept.settings.rollover);
const todayLabel = () => dayLabel(dayOf(Date.now()));
const today = () => kept.days.get(todayLabel()) || { reviews: 0, learned: 0 };
const stateOf = (i) => kept.cards.at(i);
const queueAt = (now) => reviewQueue({ count, cards: kept.cards, anyProgress: kept.cards.held > 0,
  newPerDay: kept.settings.newPerDay, learnedToday: today().learned, now, dayOf,
  rollover: kept.settings.rollover });
const channel = openTabChannel(storeName, heard);
// With the texts named, what the store holds is asked for as soon as it is open, while the
// browser still reads the page.
let earlyRead = null;
if (namedTexts) {
  earlyRead = opening.then((opened) => opened.readAll(cardsOfSnapshot));
  earlyRead.catch(() => {});
}

const NOT_KEPT = 'This browser keeps no progress for this page (its storage is missing or ' +
  'blocked). Use Save progress on the Progress tab to keep it in a file.';
let lost = 0;
function notKept(what, error) {
  lost += 1;
  note($('storage-note'), what + ' was not kept' + (error && error.name === 'QuotaExceededError'
    ? ': the browser\u2019s storage is full' : store ? ': the browser refused to store it' :
      ': this browser keeps no progress for this page') + ' (' + lost + ' not kept since the ' +
    'page opened). Use Save progress on the Progress tab to keep it in a file.');
}

// Reads what the store holds; each record is checked, and one that is not well formed is
// left out, so that nothing stored can stop the page.
async function openStorage(early) {
  try {
    store = await opening;
  } catch (e) {
    store = null;
    kept.cards = new CardTable(count, deckKeys);
    note($('storage-note'), NOT_KEPT);
    return;
  }
  let all;
  try {
    all = await (early || store.readAll(cardsOfSnapshot));
  } catch (e) {
    kept.cards = new CardTable(count, deckKeys);
    note($('storage-note'), 'The progress kept for this page could not be read.');
    return;
  }
  takeRecords(all);
  if (!all.meta.moved) takeOverFormer(all);
}
function takeRecords(all) {
  logBase = Number.isInteger(all.logId) ? all.logId : 0;
  // A snapshot that holds all this copy holds need not be written again.
  snapshotBase = all.fromSnapshot && all.current ? logBase : -1;
  logSeen.clear();
  applied.clear();
  generation = all.generation || 0;
  const cards = all.fromSnapshot || new CardTable(count, deckKeys);
  for (const [key, card] of all.fromSnapshot ? all.tail : all.cards) {
    if (typeof key !== 'string') continue;
    if (card === undefined) cards.set(key, null);
    else if (!cardFault(card, Infinity)) cards.set(key, cardOf(card));
  }
  kept.cards = cards;
  kept.days = new Map();
  for (const [label, counts] of all.days) {
    if (!dayFault(label, counts)) kept.days.set(label, { reviews: counts.reviews, learned: counts.learned });
  }
  kept.settings = settingsOf(all.meta.settings);
  kept.changed = all.meta.settings && Number.isFinite(all.meta.settings.changed)
    ? all.meta.settings.changed : 0;
  kept.changes = settingChangesOf(all.meta.settings && all.meta.settings.changes);
  const place = drillOf(all.meta.drill, count);
  const order = drillOrderOf(all.meta.drillOrder, count);
  if (place) {
    Object.assign(drill, { position: place.position, mode: place.mode, qa: place.qa,
      random: DrillOrder.crtRandom(place.seed) });
    drill.order = order || DrillOrder.fileOrder(count);
    if (!order) drill.mode = 0;
  }
}

// Earlier pages kept a deck's progress in localStorage under the folder's name alone: the
// cards of this deck found there (by the keys those pages gave them) are moved in once.
// The entry stays, for another folder of the same name to take its own cards from.
function takeOverFormer(all) {
  const former = data.formerDeck ? readFormerProgress('zandel-study:' + data.formerDeck) : null;
  const moved = { cards: new Map(), days: new Map(), meta: { moved: Date.now() } };
  if (former && typeof former === 'object') {
    const formerKeys = formerCardKeys(count, question);
    const cards = former.cards && typeof former.cards === 'object' ? former.cards : {};
    for (let i = 0; i < count; i++) {
      const card = Object.prototype.hasOwnProperty.call(cards, formerKeys[i]) ? cards[formerKeys[i]] : null;
      if (card && !cardFault(card, Infinity) && !kept.cards.has(i)) {
        moved.cards.set(keyOf(i), cardOf(card));
      }
    }
    const days = former.days && typeof former.days === 'object' ? former.days : {};
    for (const label of Object.keys(days)) {
      if (!dayFault(label, days[label]) && !kept.days.has(label)) {
        moved.days.set(label, { reviews: days[label].reviews, learned: days[label].learned });
      }
    }
    if (!all.meta.settings) moved.meta.settings = { ...settingsOf(former), changed: Date.now() };
    const place = drillOf(former.drill, count);
    const order = former.drill && drillOrderOf(former.drill.order, count);
    if (!all.meta.drill && place && order) {
      moved.meta.drill = place;
      moved.meta.drillOrder = order;
    }
  }
  takeRecords({ cards: new Map([...kept.cards.entries(), ...moved.cards]),
    days: new Map([...kept.days, ...moved.days]),
    meta: { settings: moved.meta.settings || all.meta.settings,
      drill: moved.meta.drill || all.meta.drill,
      drillOrder: moved.meta.drillOrder || all.meta.drillOrder },
    logId: all.logId, generation: all.generation });
  // Written while the page starts; it shows what it moved in at once. Where there was
  // nothing to move, only that it looked.
  const write = former ? store.putAll(moved).then((bulk) => { generation = bulk; })
    : store.putMeta('moved', moved.meta.moved);
  write.catch((e) => notKept('The progress of the earlier page', e));
}

function keepSettings() {
  kept.changed = Date.now();
  kept.changes = stampSettings(kept.changes, kept.settings, kept.changed);
  const settings = { ...kept.settings, changed: kept.changed, changes: kept.changes };
  channel.post({ type: 'settings', settings });
  if (store) store.putMeta('settings', settings).catch((e) => notKept('The setting', e));
}

// What another tab says before this page has read its store waits for it; what the store
// already held by then is not taken twice.
let started = false;
const early = [];
// What another tab of this deck kept: taken in at once, so that this tab neither shows
// old counts nor undoes it.
function heard(message) {
  if (!message || typeof message !== 'object') return;
  if (!started) {
    early.push(message);
    return;
  }
  if (message.type === 'card' && message.logId > 0 && message.logId <= logBase) return;
  if (message.type === 'card' && typeof message.key === 'string') {
    // A state older than the one held came late: the later one stands.
    if ((applied.get(message.key) || 0) > message.logId) return;
    applied.set(message.key, message.logId);
    if (message.card && !cardFault(message.card, Infinity)) kept.cards.set(message.key, cardOf(message.card));
    else if (message.card === null) kept.cards.set(message.key, null);
    if (!dayFault(message.label, message.counts)) kept.days.set(message.label, message.counts);
    if (lastGrade && lastGrade.key === message.key) lastGrade = null;
    sawLog(message.logId);
  } else if (message.type === 'settings') {
    kept.settings = settingsOf(message.settings);
    kept.changes = settingChangesOf(message.settings && message.settings.changes);
    kept.settings.view = view;
    applySettings();
  } else if (message.type === 'loaded' && store) {
    store.readAll(cardsOfSnapshot).then((all) => { takeRecords(all); refresh(); }).catch(() => {});
    return;
  } else {
    return;
  }
  refresh();
}
function refresh() {
  if (view === 'progress') { drawProgress(); updateCounts(); } else if (!revealed) showCard();
  else updateCounts();
}

// ---- what the page shows
let view = 'review';
let current = -1;   // the card shown
let shownAgain = -1; // a card put back by an undo, shown next
let revealed = false;
let hintLength = 0;
let grading = false;  // a grade or an undo is being written: no other starts
function busy(on) {
  grading = on;
  if (on) $('study').setAttribute('aria-busy', 'true'); else $('study').removeAttribute('aria-busy');
}
const drill = { position: 0, mode: 0, qa: 0, order: [],
  random: DrillOrder.crtRandom(1) };
// Found once the page has started: a device may list its voices only later.
let speech = { ready: () => false, speak() {} };

function setLanguage(element, side) {
  const lang = language[side];
  if (lang && lang !== 'und') element.lang = lang;
  else element.removeAttribute('lang');
}
// The side that shows first, and the other.
const sides = () => (view === 'drill' && drill.qa === 1 ? ['answer', 'question'] : ['question', 'answer']);
function setCardTexts(index) {
  const [first, second] = sides();
  const textOf = (side) => (index < 0 ? '' : side === 'question' ? question(index) : answer(index));
  $('question').innerHTML = textOf(first);
  $('answer').innerHTML = textOf(second);
  $('card-side').textContent = index < 0 ? '' : first === 'question' ? 'Question' : 'Answer';
  setLanguage($('question'), first);
  setLanguage($('answer'), second);
}

function showCard() {
  revealed = false;
  hintLength = 0;
  $('answer').hidden = true;
  $('hint').hidden = true;
  $('grades').hidden = true;
  $('typed-result').hidden = true;
  $('typed-input').value = '';
  $('announce').textContent = '';
  const drilling = view === 'drill';
  $('drill-bar').hidden = !drilling;
  $('drill-steps').hidden = !drilling;
  let empty = '';
  const queue = queueAt(Date.now());
  if (drilling) {
    fillSections($('drill-section'), sectionCount(), SECTION);
    current = drill.position < count ? drill.order[drill.position] : -1;
    const section = Math.floor(drill.position / SECTION) + 1;
    $('drill-status').textContent = 'Section\u00a0' + section + '\u00a0\u00a0\u00a0Number\u00a0' +
      (drill.position + 1);
    $('drill-section').value = String(Math.min(section - 1, sectionCount() - 1) * SECTION);
    if (current < 0) empty = count === 0 ? 'This deck has no cards.' : 'The end of the cards.';
  } else {
    current = shownAgain >= 0 ? shownAgain : queue.next;
    shownAgain = -1;
    if (current < 0) {
      empty = count === 0 ? 'This deck has no cards.' :
        'Nothing to review now. Come back later, or drill the cards.';
    }
  }
  setCardTexts(current);
  note($('card-note'), empty);
  $('show').hidden = current < 0;
  $('typed-form').hidden = current < 0 || !kept.settings.typeAnswer;
  $('undo').hidden = view !== 'review' || !lastGrade;
  updateSpeak();
  updateCounts(queue);
}

function reveal() {
  if (current < 0 || revealed) return;
  revealed = true;
  $('answer').hidden = false;
  $('hint').hidden = true;
  $('show').hidden = true;
  $('typed-form').hidden = true;
  if (view === 'review') {
    const card = stateOf(current) || Fsrs.newCard();
    const now = Date.now();
    for (let grade = 1; grade <= 4; grade++) {
      const next = Fsrs.review(card, grade, now, kept.settings.retention, dayOf);
      $('due-' + grade).textContent = spanText(next.due - now);
    }
    $('grades').hidden = false;
  }
  updateSpeak();
  // The button pressed is gone: focus goes to what it showed, and a screen reader says it.
  $('answer').focus({ preventScroll: true });
  const shown = $('announce');
  const said = 'Answer: ' + plainText($('answer').innerHTML);
  shown.textContent = shown.textContent ? shown.textContent + ' ' + said : said;
}

// The card after a grade at `now`, from the card as kept (null: never graded).
function graded(before, value, now) {
  const card = before && !cardFault(before, Infinity) ? before : Fsrs.newCard();
  const after = Fsrs.review(card, value, now, kept.settings.retention, dayOf);
  after.first = card.state === Fsrs.NEW ? now : card.first;
  delete after.interval;
  return after;
}
const wasNew = (card) => !card || card.state === Fsrs.NEW;

// A grade is written and committed before the next card shows; where it cannot be, the
// page says so each time and goes on with it in memory.
async function grade(value) {
  if (view !== 'review' || current < 0 || !revealed || grading) return;
  busy(true);
  const now = Date.now();
  const index = current;
  const key = keyOf(index);
  const label = dayLabel(dayOf(now));
  let result = null;
  if (store) {
    try {
      result = await store.grade(key, label, { card: key, time: now, grade: value },
        (before) => graded(before, value, now), countReview);
    } catch (e) {
      notKept('This grade', e);
    }
  } else {
    notKept('This grade', null);
  }
  if (!result) {
    const before = kept.cards.at(index);
    result = { before, after: graded(before, value, now), counts: countReview(kept.days.get(label), before) };
  }
  kept.cards.setAt(index, result.after);
  kept.days.set(label, result.counts);
  lastGrade = { key, index, label, before: result.before, time: now };
  sawLog(result.logId);
  applied.set(key, result.logId);
  channel.post({ type: 'card', key, card: result.after, label, counts: result.counts,
    logId: result.logId });
  busy(false);
  showCard();
  // The grade pressed is gone with the answer: focus goes to what shows the next one.
  $('show').focus({ preventScroll: true });
}

// Puts back the card as it was before the last grade, and shows it again.
async function undo() {
  if (!lastGrade || grading || view !== 'review') return;
  const { key, index, label, before, time } = lastGrade;
  lastGrade = null;
  busy(true);
  const counts = kept.days.get(label) || { reviews: 1, learned: 0 };
  const back = { reviews: Math.max(0, counts.reviews - 1),
    learned: Math.max(0, counts.learned - (wasNew(before) ? 1 : 0)) };
  let logId = 0;
  if (store) {
    try {
      logId = await store.undo(key, before, label, back, { card: key, time: Date.now(), undone: true,
        undoes: time });
    } catch (e) {
      notKept('The undo', e);
    }
  }
  kept.cards.setAt(index, before);
  kept.days.set(label, back);
  sawLog(logId);
  applied.set(key, logId);
  channel.post({ type: 'card', key, card: before, label, counts: back, logId });
  busy(false);
  shownAgain = index;
  showCard();
  $('show').focus({ preventScroll: true });
}

function updateCounts(queue = queueAt(Date.now())) {
  $('count-due').textContent = String(queue.due.length);
  $('count-new').textContent = String(queue.fresh.length);
  $('count-learned').textContent = String(today().learned);
}

// ---- the drill
const sectionCount = () => Math.max(1, Math.ceil(count / SECTION));
// Where the drill is, and its shuffle's seed, go into the store at every step; its order
// only when it changes.
function keepDrill(orderChanged) {
  if (!store) return;
  const place = { position: drill.position, mode: drill.mode, qa: drill.qa,
    seed: drill.random.state };
  const writes = [store.putMeta('drill', place)];
  if (orderChanged) writes.push(store.putMeta('drillOrder', drill.order));
  Promise.all(writes).catch((e) => notKept('The drill\u2019s place', e));
}
function drillTo(position) {
  drill.position = Math.min(Math.max(position, 0), count);
  keepDrill(false);
  showCard();
}
function drillStep(add) {
  if (drill.position + add >= 0 && drill.position + add <= count) drillTo(drill.position + add);
}
function drillSectionBack() {
  const start = Math.floor(drill.position / SECTION) * SECTION;
  drillTo(start === drill.position ? Math.max(0, start - SECTION) : start);
}
function drillSectionOn() {
  const next = (Math.floor(drill.position / SECTION) + 1) * SECTION;
  if (next < count) drillTo(next);
}
function drillHint() {
  if (current < 0 || revealed) return;
  hintLength += HINT_STEP;
  const hidden = Array.from(plainText($('answer').innerHTML));
  const hint = $('hint');
  hint.textContent = 'Hint: ' + hidden.slice(0, hintLength).join('');
  setLanguage(hint, sides()[1]);
  hint.hidden = false;
}
function drillOrder() {
  const next = DrillOrder.nextMode(drill.mode, drill.order, drill.random);
  drill.mode = next.mode;
  drill.order = next.order;
  $('drill-order').textContent = DrillOrder.MODES[drill.mode].label;
  keepDrill(true);
  showCard();
}
function drillQa() {
  drill.qa = 1 - drill.qa;
  $('drill-qa').textContent = drill.qa ? 'AQ' : 'QA';
  keepDrill(false);
  showCard();
}

// ---- reading aloud: the side shown last, in its own language
const spokenSide = () => sides()[revealed ? 1 : 0];
function updateSpeak() { $('speak').hidden = current < 0 || !speech.ready(language[spokenSide()]); }
function speak() {
  if (current < 0) return;
  speech.speak(plainText($(revealed ? 'answer' : 'question').innerHTML), language[spokenSide()]);
}

// ---- typing the answer
function checkTyped(event) {
  event.preventDefault();
  if (current < 0) return;
  const typed = normalisedAnswer($('typed-input').value);
  const expected = normalisedAnswer(plainText($('answer').innerHTML));
  const result = $('typed-result');
  result.textContent = '';
  const verdict = document.createElement('p');
  verdict.textContent = typed === expected ? 'Right.' : 'Not quite: your answer, with what ' +
    'is missing underlined and what is extra struck through:';
  result.appendChild(verdict);
  if (typed !== expected) {
    const line = diffLine(answerDiff(typed, expected));
    setLanguage(line, sides()[1]);
    result.appendChild(line);
  }
  result.hidden = false;
  $('announce').textContent = verdict.textContent === 'Right.' ? 'Right.' : 'Not quite.';
  reveal();
}
function setTypeAnswer(on) {
  kept.settings.typeAnswer = on;
  $('type-switch').setAttribute('aria-checked', String(on));
  $('typed-form').hidden = !on || current < 0 || revealed;
}

// ---- progress: cards by state, and reviews a day
function drawProgress() {
  const groups = [['Not seen yet', 0, 'bar-new'], ['Learning', 0, 'bar-learning'],
    ['Review', 0, 'bar-review'], ['Relearning', 0, 'bar-relearning']];
  for (let i = 0; i < count; i++) groups[Math.max(0, kept.cards.stateAt(i))][1]++;
  $('state-chart').replaceChildren(stateChart(groups, count));
  $('state-caption').textContent = 'Cards by state (' + count + ' in all)';
  const days = lastDays(dayOf(Date.now()), 30)
    .map((label) => [label, (kept.days.get(label) || { reviews: 0 }).reviews]);
  $('day-chart').replaceChildren(dayChart(days));
}

// ---- moving progress between devices
// The settings as change records, with those set before they were recorded.
const settingChanges = () => stampSettings(kept.changes, kept.settings, kept.changed);
// This device's history: the store's, or where there is none, what the page holds, as
// states without their reviews.
const memoryHistory = () => ({ log: [], bases: new Map(kept.cards.entries()),
  baseDays: new Map(kept.days) });
async function history() {
  if (!store) return memoryHistory();
  const all = await store.readHistory();
  return storedHistory({ ...all, before: all.bases }, { retention: kept.settings.retention, dayOf });
}
// The review log with the cards' keys and the deck's identity; with the states and days
// kept before the log, and when each setting was set.
async function saveFile() {
  const fileName = data.name + '.progress.json';
  let mine;
  try {
    mine = await history();
  } catch (e) {
    note($('file-note'), 'The progress kept for this page could not be read; nothing was saved.');
    return;
  }
  downloadJson(fileName, { format: FILE_FORMAT, version: FILE_VERSION, deck: data.deck,
    name: data.name, saved: new Date().toISOString(), settings: settingChanges(),
    log: mine.log.map(({ card, time, grade, undone, undoes }) =>
      (undone ? { card, time, undone, undoes } : { card, time, grade })),
    cards: Object.fromEntries(mine.bases), days: Object.fromEntries(mine.baseDays) });
  note($('file-note'), 'Saved the progress of ' + kept.cards.size + ' cards (' + mine.log.length +
    ' reviews) to ' + fileName + '.');
}
let otherDeckFile = null;  // a file of another deck, taken over only when asked
async function loadFile() {
  const file = $('load-file').files[0];
  $('load-file').value = '';
  if (!file) return;
  otherDeckFile = null;
  $('take-over').hidden = true;
  const raw = await readJson(file);
  const deck = { id: data.deck, formerId: data.formerDeck, keys: Array.from({ length: count }, (_, i) => keyOf(i)),
    formerKeys: formerCardKeys(count, question) };
  const read = readProgressFile(raw, deck, Date.now());
  if (read.refusal === 'not a progress file') {
    note($('file-note'), file.name + ' is not a progress file of this page.');
  } else if (read.refusal === 'invalid') {
    note($('file-note'), file.name + ' was not loaded: ' + read.faults.length + ' of its ' +
      'entries are not valid (' + read.faults.slice(0, 3).join('; ') +
      (read.faults.length > 3 ? '; \u2026' : '') + '). Nothing was changed.');
  } else if (read.refusal) {
    note($('file-note'), file.name + ' was not loaded: it holds ' + read.refusal + '.');
  } else if (read.other) {
    otherDeckFile = { name: file.name, read };
    note($('file-note'), file.name + ' holds the progress of ' + read.other + '; nothing was ' +
      'loaded. If it is this deck\u2019s under an earlier name or place, take it over.');
    $('take-over').hidden = false;
  } else {
    await takeFile(file.name, read);
  }
}
// Merges a checked file into what is kept: the union of both logs, every card worked out
// again from its merged history, the states kept before the log by the later, and each
// setting by its later change. Loading a file twice changes nothing the second time.
async function takeFile(fileName, read) {
  if (read.log.length === 0 && read.cards.size === 0 && read.otherCards.size === 0 &&
    read.days.size === 0) {
    note($('file-note'), fileName + ' holds no progress of this deck\u2019s cards; nothing was loaded.');
    return;
  }
  const theirs = { log: read.log, bases: new Map([...read.otherCards, ...read.cards]),
    baseDays: read.days };
  // `mine`: this device's history and setting changes; `current`: its settings.
  const merge = (mine, current) => {
    const settingsChanged = mergeSettings(mine.changes, read.settings);
    const settings = { ...current };
    for (const [name, change] of Object.entries(settingsChanged)) settings[name] = change.value;
    const merged = mergeProgress(mine, theirs, { retention: settings.retention,
      dayOf: (time) => studyDay(time, settings.rollover) });
    const changed = Math.max(kept.changed, ...Object.values(settingsChanged).map((c) => c.time));
    return { ...merged, changes: settingsChanged, values: settings,
      settings: { ...settings, changed, changes: settingsChanged } };
  };
  let result = null;
  if (store) {
    try {
      result = await store.merge((all) => {
        const here = settingsOf(all.settings);
        const history = storedHistory({ ...all, before: all.bases }, { retention: here.retention,
          dayOf: (time) => studyDay(time, here.rollover) });
        return merge({ ...history, changes: stampSettings(settingChangesOf(all.settings &&
          all.settings.changes), here, all.settings && Number.isFinite(all.settings.changed)
          ? all.settings.changed : 0) }, here);
      });
    } catch (e) {
      notKept('The loaded progress', e);
    }
  } else {
    notKept('The loaded progress', null);
  }
  if (!result) result = merge({ ...memoryHistory(), changes: settingChanges() }, kept.settings);
  kept.cards = new CardTable(count, deckKeys);
  for (const [key, card] of result.cards) kept.cards.set(key, cardOf(card));
  kept.days = result.days;
  kept.settings = { ...result.values, view };
  kept.changes = result.changes;
  kept.changed = result.settings.changed;
  if (result.generation) generation = result.generation;
  lastGrade = null;
  channel.post({ type: 'loaded' });
  snapshotBase = -1;
  snapshotSoon();
  applySettings();
  const cards = (n) => (n === 1 ? '1 card' : n + ' cards');
  note($('file-note'), 'Loaded the progress of ' + cards(read.known) + ' from ' + fileName +
    (read.others ? ' and ' + cards(read.others) + ' no longer in this deck' : '') + (store ? '; ' +
      (result.added.length ? result.added.length + ' of its reviews were new here.'
        : 'all of its reviews were here already.') : '.'));
  drawProgress();
  updateCounts();
}

// ---- views and input
function setView(next) {
  view = next;
  for (const name of ['review', 'drill', 'progress']) {
    $('tab-' + name).setAttribute('aria-pressed', String(name === next));
  }
  $('study').hidden = next === 'progress';
  $('progress').hidden = next !== 'progress';
  if (kept.settings.view !== next) {
    kept.settings.view = next;
    keepSettings();
  }
  if (next === 'progress') { drawProgress(); updateCounts(); } else showCard();
  if (started) keepSnapshot();
}
function applySettings() {
  $('retention').value = String(kept.settings.retention);
  $('new-per-day').value = String(kept.settings.newPerDay);
  $('rollover').value = String(kept.settings.rollover);
  setTypeAnswer(kept.settings.typeAnswer);
}
// A number setting from its field: kept when valid, and the field shows what is kept.
function numberSetting(id, name, valid, convert = Number) {
  $(id).addEventListener('change', (event) => {
    const value = convert(event.target.value);
    if (valid(value)) {
      kept.settings[name] = value;
      keepSettings();
    }
    event.target.value = String(kept.settings[name]);
    updateCounts();
  });
}
function forward() { if (view === 'drill') drillStep(1); }
function onKey(key, onButton) {
  if (!started || view === 'progress') return false;
  if (key === ' ' || key === 'Enter') {
    // A focused button takes Space and Enter itself.
    if (onButton) return false;
    if (!revealed && current >= 0) reveal(); else forward();
  } else if (key === 'ArrowRight' || key === 'ArrowDown') {
    if (view !== 'drill') return false;
    drillStep(1);
  } else if (key === 'ArrowLeft' || key === 'ArrowUp') {
    if (view !== 'drill') return false;
    drillStep(-1);
  } else if (key === 'PageDown' && view === 'drill') {
    drillSectionOn();
  } else if (key === 'PageUp' && view === 'drill') {
    drillSectionBack();
  } else if (/^[1-4]$/.test(key) && view === 'review') {
    grade(Number(key));
  } else if ((key === 'u' || key === 'U') && view === 'review') {
    undo();
  } else if ((key === 'h' || key === 'H') && view === 'drill') {
    drillHint();
  } else {
    return false;
  }
  return true;
}
function onSwipe(dx) {
  if (view === 'drill') {
    drillStep(dx < 0 ? 1 : -1);
  } else if (view === 'review' && revealed) {
    grade(dx < 0 ? 1 : 3);
  }
}

async function start() {
  $('deck-title').textContent = data.name;
  const raw = $('deck-texts') ? $('deck-texts').textContent : '';
  texts = deckTexts(raw, data.count);
  if (!namedTexts) textsId = textsFingerprint(raw);
  if (texts.count !== count) {
    // A page whose text block was cut short: what was read for the whole deck does not
    // fit it.
    count = texts.count;
    earlyRead = null;
    keyTable = null;
  }
  drill.order = DrillOrder.fileOrder(count);
  // Wired while the store is read: the page is hidden until it is ready, and keys wait
  // for it.
  $('tab-review').addEventListener('click', () => setView('review'));
  $('tab-drill').addEventListener('click', () => setView('drill'));
  $('tab-progress').addEventListener('click', () => setView('progress'));
  $('show').addEventListener('click', reveal);
  $('card').addEventListener('click', (event) => {
    if (!event.target.closest('a')) reveal();
  });
  $('grades').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-grade]');
    if (button) grade(Number(button.dataset.grade));
  });
  $('undo').addEventListener('click', undo);
  $('drill-back').addEventListener('click', () => drillStep(-1));
  $('drill-next').addEventListener('click', () => drillStep(1));
  $('drill-section-back').addEventListener('click', drillSectionBack);
  $('drill-section-on').addEventListener('click', drillSectionOn);
  $('drill-hint').addEventListener('click', drillHint);
  $('drill-order').addEventListener('click', drillOrder);
  $('drill-qa').addEventListener('click', drillQa);
  $('drill-section').addEventListener('change', (event) => drillTo(Number(event.target.value)));
  $('speak').addEventListener('click', speak);
  $('type-switch').addEventListener('click', () => {
    setTypeAnswer(!kept.settings.typeAnswer);
    keepSettings();
  });
  $('typed-form').addEventListener('submit', checkTyped);
  numberSetting('retention', 'retention', (x) => x >= 0.7 && x <= 0.99);
  numberSetting('new-per-day', 'newPerDay', (x) => Number.isInteger(x) && x >= 0 && x <= 9999,
    (text) => Math.floor(Number(text)));
  numberSetting('rollover', 'rollover', (x) => Number.isInteger(x) && x >= 0 && x <= 23);
  $('save').addEventListener('click', saveFile);
  $('load').addEventListener('click', () => $('load-file').click());
  $('load-file').addEventListener('change', loadFile);
  $('take-over').addEventListener('click', () => {
    $('take-over').hidden = true;
    if (otherDeckFile) takeFile(otherDeckFile.name, otherDeckFile.read);
    otherDeckFile = null;
  });
  watchKeys(document, onKey);
  watchTouches($('study'), {
    tap: (target) => { if (target.closest('#card')) reveal(); },
    swipe: onSwipe,
  });
  speech = openSpeech(updateSpeak);
  await openStorage(earlyRead);
  $('drill-order').textContent = DrillOrder.MODES[drill.mode].label;
  $('drill-qa').textContent = drill.qa ? 'AQ' : 'QA';
  applySettings();
  setView(kept.settings.view);
  // Shown once it shows the deck's own state, in one layout.
  $('app').hidden = false;
  document.body.dataset.ready = 'true';
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepSnapshot();
  });
  setTimeout(keepSnapshot, 3000);
  if (store) setTimeout(askToKeepStorage, 0);
  setTimeout(() => startAppUpdates((takeOver) => {
    $('app-reload').onclick = takeOver;
    $('app-update').hidden = false;
  }), 0);
  started = true;
  for (const message of early.splice(0)) heard(message);
}
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
