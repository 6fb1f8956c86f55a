// The study app (zandel-cli --export study-app) served over HTTP from 127.0.0.1, as a web
// host serves it: Chromium's own installability verdict, a study run with the network off
// after one visit, a new export taken in over the installed app without losing a grade,
// hostile cards with the worker in place, and axe-core in light and dark.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { launchChromium } from './launch_chromium.mjs';
import { serveFolder } from './static_host.mjs';
import { PHONE, axeViolations } from './study_page_support.mjs';

const cli = process.env.ZANDEL_CLI;
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser;
let work;
let server;
let origin;
const served = []; // every path asked of the server, in order

before(async () => {
  assert.ok(cli, 'ZANDEL_CLI must be set');
  work = mkdtempSync(path.join(tmpdir(), 'study-app-'));
  ({ server, origin } = await serveFolder(work, served));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve) ?? resolve());
  if (work) rmSync(work, { recursive: true, force: true });
});

// A folder NAME with one UTF-8 quiz of `cards` exported as the study app into
// NAME/NAME.study/; returns the app's address on the server.
function studyApp(name, cards) {
  const folder = path.join(work, name);
  mkdirSync(folder, { recursive: true });
  let quiz = 'QAU Deck\n\n';
  for (const [q, a] of cards) quiz += `${q}\n${a}\n`;
  writeFileSync(path.join(folder, 'cards.sqa'), quiz);
  execFileSync(cli, ['--export', 'study-app', folder],
    { env: { ...process.env, LC_ALL: '', LC_MESSAGES: '', LANG: 'fr_FR.UTF-8' } });
  return `${origin}/${encodeURIComponent(name)}/${encodeURIComponent(name)}.study/`;
}
const numbered = (count, prefix = 'question') =>
  Array.from({ length: count }, (_, k) => [`${prefix} ${k}`, `answer ${k}`]);

const ready = (page) => page.waitForFunction(() => document.body.dataset.ready === 'true');
// Until the app's worker controls the page: from then on the app runs without a network.
const controlled = (page) => page.waitForFunction(() =>
  navigator.serviceWorker.controller !== null, null, { timeout: 30000 });

async function openApp(context, url) {
  const page = await context.newPage();
  const record = { errors: [] };
  page.on('pageerror', (error) => record.errors.push(error.message));
  await page.goto(url);
  await ready(page);
  return { page, ...record };
}
const text = (page, id) => page.locator(`#${id}`).textContent();
// A grade is kept before the next card shows: the page is busy until then.
async function grade(page, which) {
  await page.locator('#show').click();
  await page.locator(`.grade.${which}`).click();
  await page.waitForFunction(() => !document.getElementById('study').hasAttribute('aria-busy'));
}

describe('the app from a web host', () => {
  test('Chromium finds it installable: manifest, icons and a worker that serves it', async () => {
    const url = studyApp('install', numbered(3));
    // A profile on disk: Chromium installs nothing from a private window.
    const context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
      ...PHONE, executablePath: '/usr/bin/chromium', timeout: 60000,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    try {
      const { page, errors } = await openApp(context, url);
      await controlled(page);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { errors: manifestErrors, data } = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifestErrors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.name, 'Deck', 'the quiz\'s title names the app');
      const sizes = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort();
      assert.deepEqual(sizes, ['192x192 any', '192x192 maskable', '512x512 any',
        '512x512 maskable']);
      for (const icon of manifest.icons) {
        const png = Buffer.from(await (await fetch(new URL(icon.src, url))).arrayBuffer());
        assert.equal(png.toString('latin1', 1, 4), 'PNG');
        assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('after one visit it opens, studies and keeps grades with the network off', async () => {
    const url = studyApp('offline', numbered(5));
    const context = await browser.newContext(PHONE);
    const first = await openApp(context, url);
    await controlled(first.page);
    await first.page.close();

    await context.setOffline(true);
    const asked = served.length;
    const { page, errors } = await openApp(context, url);
    assert.equal(await text(page, 'question'), 'question 0');
    await grade(page, 'good');
    await grade(page, 'easy');
    assert.equal(await text(page, 'count-learned'), '2');
    await page.reload();
    await ready(page);
    assert.equal(await text(page, 'count-learned'), '2');
    await page.close();
    const again = await openApp(context, url);
    assert.equal(await text(again.page, 'count-learned'), '2');
    assert.equal(served.length, asked, 'nothing reached the host while offline');
    assert.deepEqual([...errors, ...again.errors], []);
    await context.close();
  });

  test('a new export over the installed app is offered, and no grade is lost across it', async () => {
    const url = studyApp('update', numbered(4));
    const context = await browser.newContext(PHONE);
    const { page, errors } = await openApp(context, url);
    await controlled(page);
    await grade(page, 'easy');
    await grade(page, 'good');
    assert.equal(await text(page, 'count-learned'), '2');
    assert.equal(await page.locator('#app-update').isVisible(), false);

    studyApp('update', [...numbered(4), ['a new card', 'its answer']]);
    await page.reload(); // the old version still serves this page, and finds the new one
    await ready(page);
    await page.locator('#app-update').waitFor({ state: 'visible', timeout: 30000 });
    assert.equal(await text(page, 'count-learned'), '2');
    await Promise.all([page.waitForEvent('load'), page.locator('#app-reload').click()]);
    await ready(page);
    assert.equal(await page.locator('#app-update').isVisible(), false);
    assert.equal(await text(page, 'count-learned'), '2');
    assert.equal(await page.evaluate(() => JSON.parse(
      document.getElementById('deck-data').textContent).count), 5);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('hostile cards make no request and run no script, with the worker in place', async () => {
    const cards = [
      [`<img src=${origin}/x.png onerror="window.pwned=1">`, `<script>window.pwned=2</script>`],
      [`<iframe src="${origin}/f"></iframe>`, `<link rel=stylesheet href=${origin}/s.css>`],
      [`<b style="background:url(${origin}/b)">bold</b>`, '</script><script>window.pwned=3</script>'],
    ];
    const url = studyApp('hostile', cards);
    const context = await browser.newContext(PHONE);
    const { page, errors } = await openApp(context, url);
    await controlled(page);
    await page.reload();
    await ready(page);
    const asked = served.length;
    for (let k = 0; k < cards.length; k++) await grade(page, 'easy');
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.deepEqual(served.slice(asked), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  for (const colorScheme of ['light', 'dark']) {
    test(`axe-core finds no violation in the app, ${colorScheme}`, async () => {
      const url = studyApp(`axe-${colorScheme}`, [['la maison', 'the house'], ['le chat', 'the cat']]);
      const context = await browser.newContext({ ...PHONE, bypassCSP: true, colorScheme });
      const { page, errors } = await openApp(context, url);
      await controlled(page);
      await page.addScriptTag({ path: axePath });
      const check = async (state) => {
        assert.deepEqual(await axeViolations(page), [], `${colorScheme}, ${state}`);
      };
      await check('question');
      await page.locator('#show').click();
      await check('answer');
      // The offer of a new version, as a learner sees it.
      await page.evaluate(() => { document.getElementById('app-update').hidden = false; });
      await check('a new version offered');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
