// Opens the browser page and the study page of the same cards in headless Chromium with a
// phone's emulation (390 × 844, touch), the CPU throttled 1×, 4× and 6× as cheap phones
// are, and measures against the browser page in the same run:
// - ready for the first tap: the browser page at the end of its load event (it fills its
//   controls on load), the study page once it has set up its controls (data-ready), on a
//   first visit and for a returning learner with progress on every card;
// - a grade to the next card painted (the returning learner's page), and a drill step to
//   the next card painted, next to the browser page's own drill step;
// - the JS heap once ready, after a garbage collection.
// Goals (the returning learner): ready at most 1.0× the browser page, a grade at most
// 20 ms at 4×, a drill step at most 1.1× the browser page's, the heap at most 1.5×; the
// first visit under 300 ms unthrottled.
// Given the study app's folder as well, the same for the app served over HTTP from
// 127.0.0.1 (a first visit, and a returning learner whose app's worker serves it), with
// the same goals, next to the browser page in the same run.
//   node bench/study_page_ready.mjs BROWSER_PAGE.html STUDY_PAGE.html [STUDY_APP_FOLDER]
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { cardKeys } from '../builder/render/study/card_keys.mjs';
import { launchChromium } from '../tests/browser/launch_chromium.mjs';
import { serveFolder } from '../tests/browser/static_host.mjs';
import { PHONE } from '../tests/browser/study_page_support.mjs';

const RUNS = 11;      // loads of each page at each rate, taking turns
const STEPS = 15;     // grades and drill steps timed on each loaded page
const RATES = [1, 4, 6];
const FIRST_VISIT_GOAL_MS = 300;
// The returning learner's goals, on the throttled phones; each miss is named.
const THROTTLED = [4, 6];
const missed = [];
function checkGoals(what, rate, m) {
  const miss = (goal) => missed.push(`${what} at ${rate}×: ${goal}`);
  if (rate === 1 && m.first >= FIRST_VISIT_GOAL_MS) miss(`first visit ${m.first.toFixed(1)} ms`);
  if (!THROTTLED.includes(rate)) return;
  if (m.returning > m.plain) miss(`ready ${(m.returning / m.plain).toFixed(2)}× the browser page`);
  if (rate === 4 && m.grade > 20) miss(`grade to next card ${m.grade.toFixed(1)} ms`);
  if (m.plainDrill && m.drill > 1.1 * m.plainDrill) {
    miss(`drill step ${(m.drill / m.plainDrill).toFixed(2)}× the browser page's`);
  }
  if (m.plainHeap && m.heap > 1.5 * m.plainHeap) miss(`heap ${(m.heap / m.plainHeap).toFixed(2)}×`);
}
const [browserPage, studyPage, studyApp] = process.argv.slice(2);
if (!browserPage || !studyPage) {
  console.error('usage: node study_page_ready.mjs BROWSER_PAGE.html STUDY_PAGE.html [STUDY_APP_FOLDER]');
  process.exit(2);
}
const median = (values) => {
  const kept = values.filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
  return kept.length ? kept[kept.length >> 1] : NaN;
};

// A progress file with every card of the page in review, one in twenty due today.
function progressFile(file) {
  const html = readFileSync(file, 'utf8');
  const data = JSON.parse(/<script type="application\/json" id="deck-data">(.*?)<\/script>/s.exec(html)[1]);
  const texts = /<script type="text\/plain" id="deck-texts">(.*?)<\/script>/s.exec(html)[1].split('\x7f');
  const keys = cardKeys(data.count, (i) => texts[2 * i], (i) => texts[2 * i + 1]);
  const now = Date.now();
  const day = 86400000;
  const cards = {};
  keys.forEach((key, i) => {
    const last = now - (1 + (i % 30)) * day;
    cards[key] = { state: 2, stability: 5 + (i % 40), difficulty: 1 + (i % 9), reps: 3 + (i % 7),
      lapses: i % 3, step: 0, last, due: i % 20 === 0 ? now - day : last + (31 + (i % 300)) * day,
      first: last - 10 * day };
  });
  return { format: 'zandel-study-progress', version: 2, deck: data.deck, name: data.name,
    saved: new Date(now).toISOString(), retention: 0.9, newPerDay: 20, cards, days: {} };
}

// Records when the study page becomes ready, in the page's own clock.
const watchReady = () => {
  new MutationObserver((changes, observer) => {
    if (document.body && document.body.dataset.ready === 'true') {
      window.readyAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-ready'] });
};

// `file` is a page's path, or an address.
async function openAt(context, rate, file, isStudy) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  const url = /^https?:/.test(file) ? file : pathToFileURL(path.resolve(file)).href;
  await page.goto(url, { waitUntil: 'load' });
  if (isStudy) await page.waitForFunction(() => window.readyAt !== undefined);
  const ready = await page.evaluate(() => Math.max(window.readyAt || 0,
    performance.getEntriesByType('navigation')[0].loadEventEnd));
  return { page, cdp, ready };
}
async function heapOf(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize / 1048576;
}
// From a click on `button` to the frame painted after `changed` changes; NaN (left out of
// the medians) where nothing changed within 5 s.
const timeStep = (page, button, changed) => page.evaluate(([button, changed]) =>
  new Promise((resolve) => requestAnimationFrame(() => {
    const target = document.querySelector(changed);
    const start = performance.now();
    setTimeout(() => resolve(NaN), 5000);
    const observer = new MutationObserver(() => {
      observer.disconnect();
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
    });
    observer.observe(target, { childList: true, characterData: true, subtree: true });
    document.querySelector(button).click();
  })), [button, changed]);

// Loads `progress` into the study page at `url` in `context`, as a learner would (for the
// app, once its worker serves it), and waits until the page has written its snapshot: a
// learner's session is longer than a moment.
async function takeProgress(context, url, progress) {
  const setup = await context.newPage();
  await setup.goto(url);
  await setup.waitForFunction(() => document.body.dataset.ready === 'true');
  if (/^https?:/.test(url)) {
    await setup.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 60000 });
  }
  await setup.click('#tab-progress');
  await setup.locator('#load-file').setInputFiles(progress);
  await setup.waitForFunction(() => /^Loaded/.test(document.getElementById('file-note').textContent),
    null, { timeout: 120000 });
  await setup.click('#tab-review');
  // The page writes its snapshot when it is hidden or after a while: a learner's session
  // is longer than a moment. (A predicate that waitForFunction polls must not be async:
  // a promise is taken as true at once.)
  await setup.evaluate(async () => {
    const data = JSON.parse(document.getElementById('deck-data').textContent);
    const name = 'zandel-study ' + data.deck + ' ' + location.href.split(/[?#]/)[0];
    const db = await new Promise((resolve) => {
      const request = indexedDB.open(name);
      request.onsuccess = () => resolve(request.result);
    });
    for (;;) {
      const snapshot = await new Promise((resolve) => {
        const request = db.transaction('meta').objectStore('meta').get('snapshot');
        request.onsuccess = () => resolve(request.result);
      });
      if (snapshot !== undefined) break;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    db.close();
  });
  await setup.close();
}

// A returning learner's session on a loaded page: grades, each to the next card painted,
// then drill steps, each to the next card painted; back to the review at the end.
async function timeSession(page, rows) {
  for (let k = 0; k < STEPS; k++) {
    await page.evaluate(() => document.getElementById('show').click());
    rows.grade.push(await timeStep(page, '.grade.good', '#question'));
  }
  await page.evaluate(() => document.getElementById('tab-drill').click());
  for (let k = 0; k < STEPS; k++) rows.drill.push(await timeStep(page, '#drill-next', '#question'));
  await page.evaluate(() => document.getElementById('tab-review').click());
}

async function measureRate(browser, rate, progress) {
  const rows = { plain: [], first: [], returning: [], grade: [], drill: [], plainDrill: [],
    heap: [], plainHeap: [] };
  // The returning learner's browser: its progress loaded once through the page's own file.
  const returningContext = await browser.newContext(PHONE);
  await returningContext.addInitScript(watchReady);
  await takeProgress(returningContext, pathToFileURL(path.resolve(studyPage)).href, progress);
  for (let round = 0; round < RUNS; round++) {
    const plainContext = await browser.newContext(PHONE);
    const plain = await openAt(plainContext, rate, browserPage, false);
    rows.plain.push(plain.ready);
    if (round === 0) {
      rows.plainHeap.push(await heapOf(plain.cdp));
      for (let k = 0; k < STEPS; k++) {
        rows.plainDrill.push(await timeStep(plain.page, 'input[type="button"][value="    >    "]', '#q2'));
      }
    }
    await plainContext.close();

    const firstContext = await browser.newContext(PHONE);
    await firstContext.addInitScript(watchReady);
    rows.first.push((await openAt(firstContext, rate, studyPage, true)).ready);
    await firstContext.close();

    const returning = await openAt(returningContext, rate, studyPage, true);
    rows.returning.push(returning.ready);
    if (round === 0) {
      rows.heap.push(await heapOf(returning.cdp));
      await timeSession(returning.page, rows);
    }
    await returning.page.close();
  }
  await returningContext.close();
  return Object.fromEntries(Object.entries(rows).map(([name, values]) => [name, median(values)]));
}

// The study app at `origin`, next to the browser page: a first visit in a fresh profile
// each time, and a returning learner whose app's worker serves it, with progress on every
// card.
async function measureApp(browser, rate, progress, origin) {
  const rows = { plain: [], first: [], returning: [], grade: [], drill: [] };
  const returningContext = await browser.newContext(PHONE);
  await returningContext.addInitScript(watchReady);
  await takeProgress(returningContext, origin, progress);
  for (let round = 0; round < RUNS; round++) {
    const plainContext = await browser.newContext(PHONE);
    rows.plain.push((await openAt(plainContext, rate, browserPage, false)).ready);
    await plainContext.close();

    const firstContext = await browser.newContext(PHONE);
    await firstContext.addInitScript(watchReady);
    rows.first.push((await openAt(firstContext, rate, origin, true)).ready);
    await firstContext.close();

    const returning = await openAt(returningContext, rate, origin, true);
    rows.returning.push(returning.ready);
    if (round === 0) await timeSession(returning.page, rows);
    await returning.page.close();
  }
  await returningContext.close();
  return Object.fromEntries(Object.entries(rows).map(([name, values]) => [name, median(values)]));
}

const work = mkdtempSync(path.join(tmpdir(), 'study-bench-'));
const progress = path.join(work, 'limit.progress.json');
writeFileSync(progress, JSON.stringify(progressFile(studyPage)));
const browser = await launchChromium();
try {
  console.log('| CPU | browser page ready | study page, first visit | returning learner | ' +
    'ratio returning / browser page | grade to next card | drill step (browser page) | ' +
    'JS heap (browser page) |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const rate of RATES) {
    const m = await measureRate(browser, rate, progress);
    const ratio = m.returning / m.plain;
    const ms = (x) => x.toFixed(1) + ' ms';
    console.log(`| ${rate}× | ${ms(m.plain)} | ${ms(m.first)} (${(m.first / m.plain).toFixed(2)}×) | ` +
      `${ms(m.returning)} | ${ratio.toFixed(2)}× | ${ms(m.grade)} | ${ms(m.drill)} (${ms(m.plainDrill)}, ` +
      `${(m.drill / m.plainDrill).toFixed(2)}×) | ${m.heap.toFixed(1)} MB (${m.plainHeap.toFixed(1)} MB, ` +
      `${(m.heap / m.plainHeap).toFixed(2)}×) |`);
    checkGoals('study page', rate, m);
  }
  console.log(`medians: loads ${RUNS} per page and rate, ${STEPS} grades and drill steps`);
  if (studyApp) {
    const { server, origin: host } = await serveFolder(studyApp);
    const origin = host + '/';
    try {
      console.log('\n| CPU | browser page ready | study app, first visit | returning learner | ' +
        'ratio returning / browser page | grade to next card | drill step |');
      console.log('|---|---|---|---|---|---|---|');
      for (const rate of RATES) {
        const m = await measureApp(browser, rate, progress, origin);
        const ms = (x) => x.toFixed(1) + ' ms';
        console.log(`| ${rate}× | ${ms(m.plain)} | ${ms(m.first)} (${(m.first / m.plain).toFixed(2)}×) | ` +
          `${ms(m.returning)} | ${(m.returning / m.plain).toFixed(2)}× | ${ms(m.grade)} | ${ms(m.drill)} |`);
        checkGoals('study app', rate, m);
      }
      console.log(`the app served from 127.0.0.1; medians as above`);
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  }
  console.log(missed.length ? 'goals: MISSED (' + missed.join('; ') + ')' : 'goals: met');
  process.exitCode = missed.length ? 1 : 0;
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
