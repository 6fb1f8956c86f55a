// The study page: a review that schedules (fsrs), the viewer's drill (drill_order), progress
// kept per deck and per card (progress_store) and moved between devices as a file. This
// entry holds what the page shows and wires the other modules to its elements.
import * as Fsrs from './fsrs.mjs';
import * as DrillOrder from './drill_order.mjs';
import { answerDiff, normalisedAnswer } from './answer_diff.mjs';
import { startAppUpdates } from './app_updates.mjs';
import { cardKeys } from './card_keys.mjs';
import { watchKeys, watchTouches } from './gestures.mjs';
import { defaults, sanitizeProgress } from './progress_check.mjs';
import { downloadJson, readJson } from './progress_file.mjs';
import { openProgressStore } from './progress_store.mjs';
import { reviewQueue } from './review_queue.mjs';
import { openSpeech } from './speech.mjs';
import { dayOf, lastDays } from './study_day.mjs';
import { $, dayChart, diffLine, fillSections, note, plainText, spanText, stateChart }
  from './view.mjs';

// The bundle's exports: the scheduler, under the name the page has always given it, so that
// a test can run it where the page runs.
export const { newCard, review, retrievability, NEW, LEARNING, REVIEW, RELEARNING, DAY,
  MINUTE } = Fsrs;

const data = JSON.parse($('deck-data').textContent);
const texts = data.count > 0 ? data.texts.split('\n') : [];
const count = Math.min(data.count, texts.length >> 1);
const question = (i) => texts[2 * i];
const answer = (i) => texts[2 * i + 1];
const SECTION = 10;
const HINT_STEP = 4;
const FILE_FORMAT = 'zandel-study-progress';

// Worked out when first needed: a first visit, with no progress yet, needs none.
let keys = null;
const keyOf = (i) => (keys || (keys = cardKeys(count, question)))[i];

// ---- what is kept
const store = openProgressStore('zandel-study:' + data.deck);
let saved = defaults();
function openStorage() {
  if (!store.available) {
    note($('storage-note'), 'This browser keeps no progress for this page (its storage is ' +
      'missing or blocked). Use Save progress on the Progress tab to keep it in a file.');
    return;
  }
  try {
    const raw = store.load();
    if (raw) saved = { ...defaults(), ...sanitizeProgress(raw, count) };
  } catch (e) {
    saved = defaults();
  }
}
function persist() {
  if (!store.save(saved)) {
    note($('storage-note'), 'The progress could not be kept: the browser\u2019s storage is ' +
      'full or blocked. Use Save progress to keep it in a file.');
  }
}

// ---- the day's counts
const today = () => saved.days[dayOf(Date.now())] || { reviews: 0, learned: 0 };
const hasProgress = () => { for (const key in saved.cards) return true; return false; };
const stateOf = (i) => saved.cards[keyOf(i)] || null;
const queueAt = (now) => reviewQueue({ count, stateOf, anyProgress: hasProgress(),
  newLeft: Math.max(0, saved.newPerDay - today().learned), now });

// ---- what the page shows
let view = 'review';
let current = -1;   // the card shown
let revealed = false;
let hintLength = 0;
const drill = { position: 0, mode: 0, qa: 0, order: DrillOrder.fileOrder(count),
  random: DrillOrder.crtRandom(1) };
// Found once the page has started: a device may list its voices only later.
let speech = { ready: () => false, speak() {} };

function setLanguage(element) {
  if (data.language && data.language !== 'und') element.lang = data.language;
}
function setCardTexts(prompt, hidden, side) {
  $('question').innerHTML = prompt;
  $('answer').innerHTML = hidden;
  $('card-side').textContent = side;
  setLanguage($('question'));
  setLanguage($('answer'));
}

function showCard() {
  revealed = false;
  hintLength = 0;
  $('answer').hidden = true;
  $('hint').hidden = true;
  $('grades').hidden = true;
  $('typed-result').hidden = true;
  $('typed-input').value = '';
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
    current = queue.next;
    if (current < 0) {
      empty = count === 0 ? 'This deck has no cards.' :
        'Nothing to review now. Come back later, or drill the cards.';
    }
  }
  if (current >= 0) {
    const answerFirst = drilling && drill.qa === 1;
    setCardTexts(answerFirst ? answer(current) : question(current),
      answerFirst ? question(current) : answer(current),
      answerFirst ? 'Answer' : 'Question');
  } else {
    setCardTexts('', '', '');
  }
  note($('card-note'), empty);
  $('show').hidden = current < 0;
  $('typed-form').hidden = current < 0 || !saved.typeAnswer;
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
      const next = Fsrs.review(card, grade, now, saved.retention);
      $('due-' + grade).textContent = spanText(next.due - now);
    }
    $('grades').hidden = false;
  }
}

function grade(value) {
  if (view !== 'review' || current < 0 || !revealed) return;
  const now = Date.now();
  const key = keyOf(current);
  const before = saved.cards[key] || Fsrs.newCard();
  const after = Fsrs.review(before, value, now, saved.retention);
  after.first = before.state === Fsrs.NEW ? now : before.first;
  delete after.interval;
  saved.cards[key] = after;
  const day = dayOf(now);
  const counts = saved.days[day] || { reviews: 0, learned: 0 };
  counts.reviews += 1;
  if (before.state === Fsrs.NEW) counts.learned += 1;
  saved.days[day] = counts;
  persist();
  showCard();
}

function updateCounts(queue = queueAt(Date.now())) {
  $('count-due').textContent = String(queue.due.length);
  $('count-new').textContent = String(queue.fresh.length);
  $('count-learned').textContent = String(today().learned);
}

// ---- the drill
const sectionCount = () => Math.max(1, Math.ceil(count / SECTION));
function keepDrill() {
  saved.drill = { position: drill.position, mode: drill.mode, qa: drill.qa,
    seed: drill.random.state, order: drill.order };
  persist();
}
function drillTo(position) {
  drill.position = Math.min(Math.max(position, 0), count);
  keepDrill();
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
  setLanguage(hint);
  hint.hidden = false;
}
function drillOrder() {
  const next = DrillOrder.nextMode(drill.mode, drill.order, drill.random);
  drill.mode = next.mode;
  drill.order = next.order;
  $('drill-order').textContent = DrillOrder.MODES[drill.mode].label;
  keepDrill();
  showCard();
}
function drillQa() {
  drill.qa = 1 - drill.qa;
  $('drill-qa').textContent = drill.qa ? 'AQ' : 'QA';
  keepDrill();
  showCard();
}

// ---- reading aloud
function updateSpeak() { $('speak').hidden = !speech.ready() || current < 0; }
function speak() {
  if (current < 0) return;
  speech.speak(revealed ? $('answer').textContent : $('question').textContent);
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
    setLanguage(line);
    result.appendChild(line);
  }
  result.hidden = false;
  reveal();
}
function setTypeAnswer(on) {
  saved.typeAnswer = on;
  $('type-switch').setAttribute('aria-checked', String(on));
  $('typed-form').hidden = !on || current < 0 || revealed;
}

// ---- progress: cards by state, and reviews a day
function drawProgress() {
  const groups = [['New', 0, 'bar-new'], ['Learning', 0, 'bar-learning'],
    ['Review', 0, 'bar-review'], ['Relearning', 0, 'bar-relearning']];
  for (let i = 0; i < count; i++) groups[(stateOf(i) || { state: 0 }).state][1]++;
  $('state-chart').replaceChildren(stateChart(groups, count));
  $('state-caption').textContent = 'Cards by state (' + count + ' in all)';
  const days = lastDays(Date.now(), 30).map((day) => [day, (saved.days[day] || { reviews: 0 }).reviews]);
  $('day-chart').replaceChildren(dayChart(days));
}

// ---- moving progress between devices
function saveFile() {
  const fileName = data.name + '.progress.json';
  downloadJson(fileName, { format: FILE_FORMAT, version: 1, deck: data.deck,
    name: data.name, saved: new Date().toISOString(), retention: saved.retention,
    newPerDay: saved.newPerDay, cards: saved.cards, days: saved.days });
  note($('file-note'), 'Saved the progress of ' + Object.keys(saved.cards).length +
    ' cards to ' + fileName + '.');
}
async function loadFile() {
  const file = $('load-file').files[0];
  $('load-file').value = '';
  if (!file) return;
  const raw = await readJson(file);
  if (!raw || raw.format !== FILE_FORMAT) {
    note($('file-note'), file.name + ' is not a progress file of this page.');
    return;
  }
  if (raw.deck !== data.deck) {
    note($('file-note'), file.name + ' holds the progress of another deck (' +
      String(raw.name) + '); nothing was loaded.');
    return;
  }
  const loaded = sanitizeProgress(raw, count);
  saved.cards = loaded.cards;
  saved.days = loaded.days;
  if (loaded.retention) saved.retention = loaded.retention;
  if (loaded.newPerDay !== undefined) saved.newPerDay = loaded.newPerDay;
  persist();
  applySettings();
  note($('file-note'), 'Loaded the progress of ' + Object.keys(saved.cards).length +
    ' cards from ' + file.name + '.');
  drawProgress();
  showCard();
}

// ---- views and input
function setView(next) {
  view = next;
  saved.view = next;
  for (const name of ['review', 'drill', 'progress']) {
    $('tab-' + name).setAttribute('aria-pressed', String(name === next));
  }
  $('study').hidden = next === 'progress';
  $('progress').hidden = next !== 'progress';
  persist();
  if (next === 'progress') { drawProgress(); updateCounts(); } else showCard();
}
function applySettings() {
  $('retention').value = String(saved.retention);
  $('new-per-day').value = String(saved.newPerDay);
  setTypeAnswer(saved.typeAnswer);
}
function forward() { if (view === 'drill') drillStep(1); }
function onKey(key, onButton) {
  if (view === 'progress') return false;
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

function start() {
  $('deck-title').textContent = data.name;
  openStorage();
  if (saved.drill) {
    drill.position = saved.drill.position;
    drill.mode = saved.drill.mode;
    drill.qa = saved.drill.qa;
    drill.order = saved.drill.order;
    drill.random = DrillOrder.crtRandom(saved.drill.seed);
  }
  $('drill-order').textContent = DrillOrder.MODES[drill.mode].label;
  $('drill-qa').textContent = drill.qa ? 'AQ' : 'QA';
  applySettings();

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
    setTypeAnswer(!saved.typeAnswer);
    persist();
  });
  $('typed-form').addEventListener('submit', checkTyped);
  $('retention').addEventListener('change', (event) => {
    const value = Number(event.target.value);
    if (value >= 0.7 && value <= 0.99) { saved.retention = value; persist(); }
    event.target.value = String(saved.retention);
  });
  $('new-per-day').addEventListener('change', (event) => {
    const value = Math.floor(Number(event.target.value));
    if (value >= 0) { saved.newPerDay = value; persist(); }
    event.target.value = String(saved.newPerDay);
    updateCounts();
  });
  $('save').addEventListener('click', saveFile);
  $('load').addEventListener('click', () => $('load-file').click());
  $('load-file').addEventListener('change', loadFile);
  watchKeys(document, onKey);
  watchTouches($('study'), {
    tap: (target) => { if (target.closest('#card')) reveal(); },
    swipe: onSwipe,
  });
  speech = openSpeech(data.language, updateSpeak);
  setView(saved.view);
  startAppUpdates((takeOver) => {
    $('app-reload').onclick = takeOver;
    $('app-update').hidden = false;
  });
  document.body.dataset.ready = 'true';
}
start();
