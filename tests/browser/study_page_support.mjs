// What the study page's tests in Chromium share: exporting a page, opening it as on a
// phone, reading what it keeps, a finger's tap, and what axe-core finds.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
  deviceScaleFactor: 2 };

// A folder NAME (in `parent` below `work`, if given) with one UTF-8 quiz of `cards`
// ([question, answer]) exported as the study page; returns its file URL.
export function exportStudyPage(work, name, cards, parent = '') {
  const folder = path.join(work, parent, name);
  mkdirSync(folder, { recursive: true });
  // The quiz is titled NAME too: the page takes its title.
  let quiz = `QAU ${name}\n\n`;
  for (const [q, a] of cards) quiz += `${q}\n${a}\n`;
  writeFileSync(path.join(folder, 'cards.sqa'), quiz);
  execFileSync(process.env.ZANDEL_CLI, ['--export', 'study', folder],
    { env: { ...process.env, LC_ALL: '', LC_MESSAGES: '', LANG: 'fr_FR.UTF-8' } });
  return pathToFileURL(path.join(folder, `${name}.study.html`)).href;
}
export const numbered = (count) => Array.from({ length: count }, (_, k) => [`question ${k}`, `answer ${k}`]);

// A page in a phone context; every script error, dialog and request is recorded.
export async function openPhoneIn(browser, url, options = {}) {
  const context = options.context ?? await browser.newContext({ ...PHONE, ...options.contextOptions });
  if (options.initScript) await context.addInitScript(...[options.initScript].flat());
  const page = await context.newPage();
  const record = { errors: [], dialogs: [], requests: [] };
  page.on('pageerror', (error) => record.errors.push(error.message));
  page.on('dialog', (dialog) => { record.dialogs.push(dialog.message()); dialog.dismiss(); });
  page.on('request', (request) => { if (request.url() !== url) record.requests.push(request.url()); });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  return { context, page, ...record };
}

export const text = (page, id) => page.locator(`#${id}`).textContent();
export const visible = (page, id) => page.locator(`#${id}`).isVisible();
// What the page keeps for its deck, read from its IndexedDB database through a connection
// of its own, in the form of the progress file: cards and days by key, the settings, the
// drill's place and order, and the review log. Null before the page made its database.
// A transaction begun after the page's own ones ends after them: what this reads is
// what the page committed so far.
export async function readStore() {
  const data = JSON.parse(document.getElementById('deck-data').textContent);
  const name = 'zandel-study ' + data.deck + ' ' + location.href.split(/[?#]/)[0];
  if (!(await indexedDB.databases()).some((d) => d.name === name)) return null;
  const db = await new Promise((resolve, reject) => {
    const request = indexedDB.open(name);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const names = ['cards', 'days', 'meta', 'log'];
  const transaction = db.transaction(names, 'readonly');
  const all = (store) => new Promise((resolve) => {
    const keys = transaction.objectStore(store).getAllKeys();
    const values = transaction.objectStore(store).getAll();
    values.onsuccess = () => resolve(Object.fromEntries(keys.result.map((k, i) => [k, values.result[i]])));
  });
  const [cards, days, meta, log] = await Promise.all(names.map(all));
  db.close();
  const { changed, view, ...settings } = meta.settings || { retention: 0.9, newPerDay: 20 };
  return { cards, days, ...settings, view,
    drill: meta.drill ? { ...meta.drill, order: meta.drillOrder } : null,
    log: Object.values(log), moved: meta.moved, snapshot: meta.snapshot ? meta.snapshot.logId : null };
}
export const stored = (page) => page.evaluate(readStore);
// Waits until what the page wrote so far is committed: a later transaction of the same
// stores ends only after it.
export const storageSettled = stored;
// The page marks the card busy while a grade is being written: the next card shows once
// it is kept.
export const settled = (page) => page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
export const tap = async (page, selector) => {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const box = await page.locator(selector).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await settled(page);
};

// What axe-core (injected past the page's policy) finds in the page as it is once its
// animations have ended, a line a violation.
export async function axeViolations(page) {
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  const result = await page.evaluate(() => axe.run(document));
  return result.violations.map((v) => `${v.id} (${v.impact}): ` +
    v.nodes.map((n) => n.target.join(' ')).join(', '));
}
