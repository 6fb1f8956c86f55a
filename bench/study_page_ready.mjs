// Opens the browser page and the study page of the same cards in headless Chromium, taking
// turns, and prints each page's median and fastest time from the start of navigation to the
// end of its load event (both pages are ready for a tap then: the browser page fills its
// controls on load, the study page before it), and their ratio. Goal: the study page
// under 300 ms.
//   node bench/study_page_ready.mjs BROWSER_PAGE.html STUDY_PAGE.html
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/launch_chromium.mjs';

const RUNS = 15;  // loads of each page, taking turns
const GOAL_MS = 300;
const [browserPage, studyPage] = process.argv.slice(2);
if (!browserPage || !studyPage) {
  console.error('usage: node study_page_ready.mjs BROWSER_PAGE.html STUDY_PAGE.html');
  process.exit(2);
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function readyTime(browser, file, isReady) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 },
    isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load' });
  await page.waitForFunction(isReady);
  const time = await page.evaluate(() =>
    performance.getEntriesByType('navigation')[0].loadEventEnd);
  await context.close();
  return time;
}

const browser = await launchChromium();
try {
  // Taking turns, so that a change in the machine's load falls on both pages alike.
  const baselineTimes = [];
  const studyTimes = [];
  for (let round = 0; round < RUNS; round++) {
    baselineTimes.push(await readyTime(browser, browserPage,
      () => document.getElementById('q2') && document.getElementById('q2').innerHTML !== ''));
    studyTimes.push(await readyTime(browser, studyPage,
      () => document.body.dataset.ready === 'true'));
  }
  const baseline = median(baselineTimes);
  const study = median(studyTimes);
  const show = (times) => `median ${median(times).toFixed(1)} ms, fastest ` +
    `${Math.min(...times).toFixed(1)} ms (${RUNS} loads)`;
  console.log(`browser page ready: ${show(baselineTimes)}`);
  console.log(`study page ready:   ${show(studyTimes)}; goal ${GOAL_MS} ms: ` +
    (study < GOAL_MS ? 'met' : 'MISSED'));
  console.log(`ratio study / browser page: ${(study / baseline).toFixed(2)} (medians)`);
  process.exitCode = study < GOAL_MS ? 0 : 1;
} finally {
  await browser.close();
}
