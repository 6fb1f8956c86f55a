// Opens the browser page and the study page of the same cards in headless Chromium, one
// after the other, and prints each page's median time from the start of navigation to the
// end of its load event (both pages are ready for a tap then: the browser page fills its
// controls on load, the study page before it), and their ratio. Goal: the study page
// under 300 ms.
//   node bench/study_page_ready.mjs BROWSER_PAGE.html STUDY_PAGE.html
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from '../tests/browser/launch_chromium.mjs';

const RUNS = 9;
const GOAL_MS = 300;
const [browserPage, studyPage] = process.argv.slice(2);
if (!browserPage || !studyPage) {
  console.error('usage: node study_page_ready.mjs BROWSER_PAGE.html STUDY_PAGE.html');
  process.exit(2);
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function readyTimes(browser, file, isReady) {
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 },
      isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load' });
    await page.waitForFunction(isReady);
    times.push(await page.evaluate(() =>
      performance.getEntriesByType('navigation')[0].loadEventEnd));
    await context.close();
  }
  return times;
}

const browser = await launchChromium();
try {
  const baseline = median(await readyTimes(browser, browserPage,
    () => document.getElementById('q2') && document.getElementById('q2').innerHTML !== ''));
  const study = median(await readyTimes(browser, studyPage,
    () => document.body.dataset.ready === 'true'));
  console.log(`browser page ready: ${baseline.toFixed(1)} ms (median of ${RUNS})`);
  console.log(`study page ready:   ${study.toFixed(1)} ms (median of ${RUNS}); goal ${GOAL_MS} ms: ` +
    (study < GOAL_MS ? 'met' : 'MISSED'));
  console.log(`ratio study / browser page: ${(study / baseline).toFixed(2)}`);
  process.exitCode = study < GOAL_MS ? 0 : 1;
} finally {
  await browser.close();
}
