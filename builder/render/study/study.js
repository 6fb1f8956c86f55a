// The study page: a review that schedules (StudyFsrs), the viewer's drill (DrillOrder),
// progress kept in localStorage per deck and per card, and moved between devices as a file.
// Card texts arrive as data (the JSON block "deck-data") holding only the markup the
// builder's sanitiser keeps, and are shown as the books show them.
(() => {
  const $ = (id) => document.getElementById(id);
  const data = JSON.parse($('deck-data').textContent);
  const texts = data.count > 0 ? data.texts.split('\n') : [];
  const count = Math.min(data.count, texts.length >> 1);
  const question = (i) => texts[2 * i];
  const answer = (i) => texts[2 * i + 1];
  const SECTION = 10;
  const HINT_STEP = 4;
  const LEARN_AHEAD = 20 * StudyFsrs.MINUTE;
  const STORAGE_KEY = 'zandel-study:' + data.deck;
  const FILE_FORMAT = 'zandel-study-progress';

  // A card's key: a hash of its question and how often the same question came before it,
  // so that editing one card leaves every other card's progress where it was.
  function hash53(text) {
    let h1 = 0xdeadbeef, h2 = 0x41c6ce57;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      h1 = Math.imul(h1 ^ c, 2654435761);
      h2 = Math.imul(h2 ^ c, 1597334677);
    }
    h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
    h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
    return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
  }
  // Worked out when first needed: a first visit, with no progress yet, needs none.
  let cardKeys = null;
  function keyOf(i) {
    if (!cardKeys) {
      const seen = new Map();
      cardKeys = new Array(count);
      for (let k = 0; k < count; k++) {
        const h = hash53(question(k));
        const repeat = seen.get(h) || 0;
        seen.set(h, repeat + 1);
        cardKeys[k] = h + '.' + repeat;
      }
    }
    return cardKeys[i];
  }

  // ---- what is kept
  const defaults = () => ({ version: 1, retention: 0.9, newPerDay: 20, typeAnswer: false,
    view: 'review', cards: Object.create(null), days: Object.create(null), drill: null });
  let store = null;  // localStorage, or null where it is missing or blocked
  let saved = defaults();
  function openStorage() {
    try {
      const storage = window.localStorage;
      const probe = STORAGE_KEY + ':probe';
      storage.setItem(probe, '1');
      storage.removeItem(probe);
      store = storage;
    } catch (e) {
      store = null;
    }
    if (!store) {
      note($('storage-note'), 'This browser keeps no progress for this page (its storage is ' +
        'missing or blocked). Use Save progress on the Progress tab to keep it in a file.');
      return;
    }
    try {
      const text = store.getItem(STORAGE_KEY);
      if (text) saved = { ...defaults(), ...sanitizeProgress(JSON.parse(text)) };
    } catch (e) {
      saved = defaults();
    }
  }
  function persist() {
    if (!store) return;
    try {
      store.setItem(STORAGE_KEY, JSON.stringify(saved));
    } catch (e) {
      note($('storage-note'), 'The progress could not be kept: the browser\u2019s storage is ' +
        'full or blocked. Use Save progress to keep it in a file.');
    }
  }
  function note(element, text) {
    element.textContent = text;
    element.hidden = !text;
  }
  const finite = (x) => typeof x === 'number' && Number.isFinite(x);
  // Only well-formed values come in from storage or a file, whatever they hold.
  function sanitizeProgress(raw) {
    const out = {};
    if (!raw || typeof raw !== 'object') return out;
    if (finite(raw.retention) && raw.retention >= 0.7 && raw.retention <= 0.99) {
      out.retention = raw.retention;
    }
    if (finite(raw.newPerDay) && raw.newPerDay >= 0) out.newPerDay = Math.floor(raw.newPerDay);
    if (typeof raw.typeAnswer === 'boolean') out.typeAnswer = raw.typeAnswer;
    if (raw.view === 'review' || raw.view === 'drill' || raw.view === 'progress') {
      out.view = raw.view;
    }
    // Objects without a prototype: a key such as "__proto__" is only a key.
    out.cards = Object.create(null);
    if (raw.cards && typeof raw.cards === 'object') {
      for (const [key, c] of Object.entries(raw.cards)) {
        if (/^[0-9a-z]+\.\d+$/.test(key) && c && [c.state, c.stability, c.difficulty, c.due, c.last, c.reps, c.lapses, c.step]
          .every(finite) && c.state >= 0 && c.state <= 3) {
          out.cards[key] = { state: c.state, stability: c.stability, difficulty: c.difficulty,
            due: c.due, last: c.last, reps: c.reps, lapses: c.lapses, step: c.step,
            first: finite(c.first) ? c.first : c.last };
        }
      }
    }
    out.days = Object.create(null);
    if (raw.days && typeof raw.days === 'object') {
      for (const [day, d] of Object.entries(raw.days)) {
        if (/^\d{4}-\d{2}-\d{2}$/.test(day) && d && finite(d.reviews) && finite(d.learned)) {
          out.days[day] = { reviews: d.reviews, learned: d.learned };
        }
      }
    }
    const drill = raw.drill;
    if (drill && Number.isInteger(drill.position) && drill.position >= 0 &&
      drill.position <= count && Number.isInteger(drill.mode) && drill.mode >= 0 &&
      drill.mode < DrillOrder.MODES.length && finite(drill.seed) &&
      (drill.qa === 0 || drill.qa === 1) && Array.isArray(drill.order) &&
      drill.order.length === count && drill.order.every((i) => Number.isInteger(i) && i >= 0 &&
        i < count)) {
      out.drill = { position: drill.position, mode: drill.mode, seed: drill.seed, qa: drill.qa,
        order: drill.order };
    }
    return out;
  }

  // ---- the day's counts
  const dayOf = (time) => {
    const d = new Date(time);
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' +
      String(d.getDate()).padStart(2, '0');
  };
  const today = () => saved.days[dayOf(Date.now())] || { reviews: 0, learned: 0 };
  const hasProgress = () => { for (const key in saved.cards) return true; return false; };
  const stateOf = (i) => saved.cards[keyOf(i)] || null;

  // ---- the review queue: cards due (learning steps first), then new cards for today
  function reviewQueue(now) {
    const due = [];
    const ahead = [];
    const fresh = [];
    const newLeft = Math.max(0, saved.newPerDay - today().learned);
    if (!hasProgress()) {
      for (let i = 0; i < Math.min(count, newLeft); i++) fresh.push(i);
      return { due, fresh, ahead, next: fresh.length ? 0 : -1 };
    }
    for (let i = 0; i < count; i++) {
      const c = stateOf(i);
      if (!c || c.state === StudyFsrs.NEW) {
        if (fresh.length < newLeft) fresh.push(i);
      } else if (c.due <= now) {
        due.push(i);
      } else if (c.state !== StudyFsrs.REVIEW && c.due <= now + LEARN_AHEAD) {
        ahead.push(i);
      }
    }
    const byDue = (a, b) => stateOf(a).due - stateOf(b).due || a - b;
    due.sort(byDue);
    ahead.sort(byDue);
    return { due, fresh, ahead, next: due[0] ?? fresh[0] ?? ahead[0] ?? -1 };
  }

  // ---- what the page shows
  let view = 'review';
  let current = -1;   // the card shown
  let revealed = false;
  let hintLength = 0;
  const drill = { position: 0, mode: 0, qa: 0, order: DrillOrder.fileOrder(count),
    random: DrillOrder.crtRandom(1) };

  function setCardTexts(prompt, hidden, side) {
    $('question').innerHTML = prompt;
    $('answer').innerHTML = hidden;
    $('card-side').textContent = side;
    setLanguage($('question'));
    setLanguage($('answer'));
  }
  function setLanguage(element) {
    if (data.language && data.language !== 'und') element.lang = data.language;
  }
  function plainText(markup) {
    const holder = document.createElement('div');
    holder.innerHTML = markup;
    return holder.textContent;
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
    const queue = reviewQueue(Date.now());
    if (drilling) {
      fillSections();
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
      const card = stateOf(current) || StudyFsrs.newCard();
      const now = Date.now();
      for (let grade = 1; grade <= 4; grade++) {
        const next = StudyFsrs.review(card, grade, now, saved.retention);
        $('due-' + grade).textContent = spanText(next.due - now);
      }
      $('grades').hidden = false;
    }
  }
  function spanText(ms) {
    const minutes = Math.round(ms / StudyFsrs.MINUTE);
    if (minutes < 60) return minutes + '\u00a0min';
    const hours = Math.round(minutes / 60);
    if (hours < 24) return hours + '\u00a0h';
    const days = Math.round(ms / StudyFsrs.DAY);
    if (days < 31) return days + '\u00a0d';
    if (days < 365) return Math.round(days / 30.4) + '\u00a0mo';
    return (days / 365).toFixed(1) + '\u00a0y';
  }

  function grade(value) {
    if (view !== 'review' || current < 0 || !revealed) return;
    const now = Date.now();
    const key = keyOf(current);
    const before = saved.cards[key] || StudyFsrs.newCard();
    const after = StudyFsrs.review(before, value, now, saved.retention);
    after.first = before.state === StudyFsrs.NEW ? now : before.first;
    delete after.interval;
    saved.cards[key] = after;
    const day = dayOf(now);
    const counts = saved.days[day] || { reviews: 0, learned: 0 };
    counts.reviews += 1;
    if (before.state === StudyFsrs.NEW) counts.learned += 1;
    saved.days[day] = counts;
    persist();
    showCard();
  }

  function updateCounts(queue = reviewQueue(Date.now())) {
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
  // Filled when the drill first shows: a deck at the limit has 601 sections, and a review
  // need not wait for them.
  function fillSections() {
    const select = $('drill-section');
    if (select.options.length > 0) return;
    const fragment = document.createDocumentFragment();
    for (let i = 0; i < sectionCount(); i++) {
      const option = document.createElement('option');
      option.value = String(i * SECTION);
      option.textContent = 'Section ' + (i + 1);
      fragment.appendChild(option);
    }
    select.appendChild(fragment);
  }

  // ---- reading aloud: only voices on the device, in the cards' language
  let voice = null;
  function findVoice() {
    voice = null;
    if (!('speechSynthesis' in window) || !data.language || data.language === 'und') return;
    const wanted = data.language.toLowerCase();
    for (const v of window.speechSynthesis.getVoices()) {
      const lang = (v.lang || '').toLowerCase().replace('_', '-');
      if (v.localService && (lang === wanted || lang.startsWith(wanted + '-'))) {
        voice = v;
        break;
      }
    }
    updateSpeak();
  }
  function updateSpeak() { $('speak').hidden = !voice || current < 0; }
  function speak() {
    if (!voice || current < 0) return;
    const text = revealed ? $('answer').textContent : $('question').textContent;
    const utterance = new SpeechSynthesisUtterance(text);
    utterance.voice = voice;
    utterance.lang = voice.lang;
    window.speechSynthesis.cancel();
    window.speechSynthesis.speak(utterance);
  }

  // ---- typing the answer: the typed text against the answer, differences marked
  function diff(typed, expected) {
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
  function checkTyped(event) {
    event.preventDefault();
    if (current < 0) return;
    const typed = $('typed-input').value.trim().replace(/\s+/g, ' ');
    const expected = plainText($('answer').innerHTML).trim().replace(/\s+/g, ' ');
    const result = $('typed-result');
    result.textContent = '';
    const verdict = document.createElement('p');
    verdict.textContent = typed === expected ? 'Right.' : 'Not quite: your answer, with what ' +
      'is missing underlined and what is extra struck through:';
    result.appendChild(verdict);
    if (typed !== expected) {
      const line = document.createElement('p');
      line.className = 'diff';
      for (const part of diff(typed, expected)) {
        const span = document.createElement(part.kind === 'same' ? 'span' :
          part.kind === 'missing' ? 'ins' : 'del');
        span.textContent = part.text;
        line.appendChild(span);
      }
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
  const SVG = 'http://www.w3.org/2000/svg';
  function svgElement(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    return element;
  }
  function drawProgress() {
    const groups = [['New', 0, 'bar-new'], ['Learning', 0, 'bar-learning'],
      ['Review', 0, 'bar-review'], ['Relearning', 0, 'bar-relearning']];
    for (let i = 0; i < count; i++) groups[(stateOf(i) || { state: 0 }).state][1]++;
    const stateSvg = svgElement('svg', { viewBox: '0 0 300 80', role: 'img',
      'aria-label': 'Cards by state: ' + groups.map((g) => g[0] + ' ' + g[1]).join(', ') });
    let x = 0;
    for (const [, n, cls] of groups) {
      const width = count ? 300 * n / count : 0;
      if (width > 0) stateSvg.appendChild(svgElement('rect', { x, y: 0, width, height: 24, class: cls }));
      x += width;
    }
    groups.forEach(([label, n, cls], k) => {
      const left = (k % 2) * 150, top = 34 + Math.floor(k / 2) * 22;
      stateSvg.appendChild(svgElement('rect', { x: left, y: top, width: 14, height: 14, class: cls }));
      stateSvg.appendChild(svgElement('text', { x: left + 20, y: top + 12, class: 'legend' },
        label + ' ' + n));
    });
    $('state-chart').replaceChildren(stateSvg);
    $('state-caption').textContent = 'Cards by state (' + count + ' in all)';

    const days = [];
    const now = new Date();
    for (let k = 29; k >= 0; k--) {
      const day = dayOf(new Date(now.getFullYear(), now.getMonth(), now.getDate() - k).getTime());
      days.push([day, (saved.days[day] || { reviews: 0 }).reviews]);
    }
    const most = Math.max(1, ...days.map((d) => d[1]));
    const total = days.reduce((sum, d) => sum + d[1], 0);
    const daySvg = svgElement('svg', { viewBox: '0 0 300 120', role: 'img',
      'aria-label': total + ' reviews in the last 30 days, ' + days[29][1] + ' today' });
    days.forEach(([day, n], k) => {
      const height = 80 * n / most;
      if (n > 0) {
        daySvg.appendChild(svgElement('rect', { x: k * 10 + 1, y: 96 - height, width: 8,
          height, class: 'bar-day' }));
      }
    });
    daySvg.appendChild(svgElement('line', { x1: 0, y1: 96.5, x2: 300, y2: 96.5, class: 'axis' }));
    daySvg.appendChild(svgElement('text', { x: 0, y: 114, class: 'legend' }, days[0][0]));
    daySvg.appendChild(svgElement('text', { x: 300, y: 114, class: 'legend end' }, 'today'));
    daySvg.appendChild(svgElement('text', { x: 0, y: 10, class: 'legend' }, 'most ' + most));
    $('day-chart').replaceChildren(daySvg);
  }

  // ---- moving progress between devices
  function saveFile() {
    const body = JSON.stringify({ format: FILE_FORMAT, version: 1, deck: data.deck,
      name: data.name, saved: new Date().toISOString(), retention: saved.retention,
      newPerDay: saved.newPerDay, cards: saved.cards, days: saved.days });
    const url = URL.createObjectURL(new Blob([body], { type: 'application/json' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = data.name + '.progress.json';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    note($('file-note'), 'Saved the progress of ' + Object.keys(saved.cards).length +
      ' cards to ' + link.download + '.');
  }
  async function loadFile() {
    const file = $('load-file').files[0];
    $('load-file').value = '';
    if (!file) return;
    let raw;
    try {
      raw = JSON.parse(await file.text());
    } catch (e) {
      note($('file-note'), file.name + ' is not a progress file of this page.');
      return;
    }
    if (!raw || raw.format !== FILE_FORMAT) {
      note($('file-note'), file.name + ' is not a progress file of this page.');
      return;
    }
    if (raw.deck !== data.deck) {
      note($('file-note'), file.name + ' holds the progress of another deck (' +
        String(raw.name) + '); nothing was loaded.');
      return;
    }
    const loaded = sanitizeProgress(raw);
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
  function onKey(event) {
    if (event.target.closest && event.target.closest('input, select, textarea')) return;
    if (event.ctrlKey || event.metaKey || event.altKey || view === 'progress') return;
    const key = event.key;
    let handled = true;
    if (key === ' ' || key === 'Enter') {
      // A focused button takes Space and Enter itself.
      if (event.target.closest && event.target.closest('button')) return;
      if (!revealed && current >= 0) reveal(); else forward();
    } else if (key === 'ArrowRight' || key === 'ArrowDown') {
      if (view === 'drill') drillStep(1); else handled = false;
    } else if (key === 'ArrowLeft' || key === 'ArrowUp') {
      if (view === 'drill') drillStep(-1); else handled = false;
    } else if (key === 'PageDown' && view === 'drill') {
      drillSectionOn();
    } else if (key === 'PageUp' && view === 'drill') {
      drillSectionBack();
    } else if (/^[1-4]$/.test(key) && view === 'review') {
      grade(Number(key));
    } else if ((key === 'h' || key === 'H') && view === 'drill') {
      drillHint();
    } else {
      handled = false;
    }
    if (handled) event.preventDefault();
  }
  // A swipe: a touch that moves mostly sideways by at least 48 px.
  let touchStart = null;
  function onTouchStart(event) {
    const t = event.changedTouches[0];
    touchStart = { x: t.clientX, y: t.clientY };
  }
  // A sideways move is a swipe, not a scroll: the page keeps it, so that no scroll or fling
  // starts and swallows the next tap.
  function onTouchMove(event) {
    if (!touchStart) return;
    const t = event.changedTouches[0];
    const dx = t.clientX - touchStart.x, dy = t.clientY - touchStart.y;
    if (Math.abs(dx) > Math.abs(dy) && event.cancelable) event.preventDefault();
  }
  function onTouchEnd(event) {
    if (!touchStart) return;
    const t = event.changedTouches[0];
    const dx = t.clientX - touchStart.x, dy = t.clientY - touchStart.y;
    touchStart = null;
    // A tap on the card shows the answer here as well as by its click, which a phone may
    // swallow when the tap stops the movement of a swipe before it.
    if (Math.abs(dx) < 10 && Math.abs(dy) < 10) {
      if (event.target.closest('#card')) reveal();
      return;
    }
    if (Math.abs(dx) < 48 || Math.abs(dx) < 2 * Math.abs(dy)) return;
    if (event.cancelable) event.preventDefault();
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
    document.addEventListener('keydown', onKey);
    const study = $('study');
    study.addEventListener('touchstart', onTouchStart, { passive: true });
    study.addEventListener('touchmove', onTouchMove, { passive: false });
    study.addEventListener('touchend', onTouchEnd);
    if ('speechSynthesis' in window) {
      window.speechSynthesis.addEventListener('voiceschanged', findVoice);
      findVoice();
    }
    setView(saved.view);
    document.body.dataset.ready = 'true';
  }
  start();
})();
