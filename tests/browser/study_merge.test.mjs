// Progress between two devices through the page's own files, in headless Chromium: a
// "phone" and a "laptop" (two browser profiles) study one deck apart, with the same cards
// graded on both on the same days and in between each other; each saves its progress and
// loads the other's. Both must end with the same cards, days and settings, and the cards
// must be what ts-fsrs gives replaying the union of the reviews. A file loaded twice
// changes nothing; a file of another deck is refused; a card removed from the deck keeps
// its reviews, counted apart.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { cardKeys, formerCardKeys } from '../../builder/render/study/card_keys.mjs';
import { launchChromium } from './launch_chromium.mjs';
import { assertSameCards, tsFsrsReplay } from './study/ts_fsrs_replay.mjs';
import { PHONE, exportStudyPage, numbered, openPhoneIn, stored, tap, text } from './study_page_support.mjs';

const DAY = 86400000;
const MINUTE = 60000;
// The reviews lie in the past, as a file's must (no later than a day from now).
const START = Math.floor(Date.now() / DAY) * DAY - 9 * DAY + 8 * 3600000;
const CARDS = numbered(4);
const KEYS = cardKeys(CARDS.length, (i) => CARDS[i][0], (i) => CARDS[i][1]);

let browser;
let work;
before(async () => {
  assert.ok(process.env.ZANDEL_CLI, 'ZANDEL_CLI must be set');
  work = mkdtempSync(path.join(tmpdir(), 'study-merge-'));
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// A device: its own profile, clock and copy of the page; `reviews` records what it graded
// (the card's index, the time, the grade) for the oracle. `prepare(context)` runs before
// the page first opens.
async function device(name, url, contextOptions, prepare = async () => {}) {
  const context = await browser.newContext({ ...contextOptions, timezoneId: 'UTC', acceptDownloads: true });
  await context.clock.setFixedTime(START);
  await prepare(context);
  const opened = await openPhoneIn(browser, url, { context });
  return { name, context, ...opened, reviews: [] };
}
async function at(d, time) {
  await d.context.clock.setFixedTime(time);
  await stored(d.page); // what the page wrote so far is committed before it goes
  await d.page.reload();
  await d.page.waitForFunction(() => document.body.dataset.ready === 'true');
}
// Grades the card shown at `time`, if any.
async function gradeAt(d, time, grade) {
  await at(d, time);
  if (!(await d.page.locator('#show').isVisible())) return;
  const question = await text(d.page, 'question');
  const card = CARDS.findIndex(([q]) => q === question);
  assert.ok(card >= 0, `${d.name} shows a card of the deck`);
  await tap(d.page, '#show');
  await tap(d.page, `.grade[data-grade="${grade}"]`);
  d.reviews.push({ card, time, grade });
}
async function undoAt(d, time) {
  await d.context.clock.setFixedTime(time);
  await tap(d.page, '#undo');
  d.reviews.pop();
}
async function setNumber(d, id, value) {
  await tap(d.page, '#tab-progress');
  await d.page.locator(`#${id}`).fill(String(value));
  await d.page.locator(`#${id}`).dispatchEvent('change');
  await tap(d.page, '#tab-review');
}
async function save(d) {
  await tap(d.page, '#tab-progress');
  const [download] = await Promise.all([d.page.waitForEvent('download'), tap(d.page, '#save')]);
  const file = path.join(work, `${d.name}.progress.json`);
  await download.saveAs(file);
  return file;
}
async function load(d, file) {
  await d.page.evaluate(() => { document.getElementById('file-note').textContent = ''; });
  await d.page.locator('#load-file').setInputFiles(file);
  await d.page.waitForFunction(() => document.getElementById('file-note').textContent !== '');
  return text(d.page, 'file-note');
}
const sortedLog = (log) => log.map((e) => JSON.stringify(e)).sort();
const progressOf = async (d) => {
  const s = await stored(d.page);
  return { cards: s.cards, days: s.days, retention: s.retention, newPerDay: s.newPerDay,
    rollover: s.rollover, log: sortedLog(s.log) };
};

// The days' counts of `reviews` on the UTC calendar (the page's days with the day starting
// at 0:00 UTC): each card learned on the day of its first review.
function daysOf(reviews) {
  const days = {};
  const seen = new Set();
  for (const { card, time } of [...reviews].sort((a, b) => a.time - b.time)) {
    const label = new Date(time).toISOString().slice(0, 10);
    days[label] ??= { reviews: 0, learned: 0 };
    days[label].reviews += 1;
    if (!seen.has(card)) days[label].learned += 1;
    seen.add(card);
  }
  return days;
}

describe('two devices, one deck', () => {
  test('each loads the other\'s file: both end alike, as ts-fsrs gives for the union of the reviews', async () => {
    const url = exportStudyPage(work, 'vocab', CARDS);
    const source = fileURLToPath(url);
    const copy = (name) => {
      copyFileSync(source, path.join(work, 'vocab', name));
      return pathToFileURL(path.join(work, 'vocab', name)).href;
    };
    const phoneUrl = copy('phone.html');
    const phone = await device('phone', phoneUrl, PHONE);
    const laptop = await device('laptop', copy('laptop.html'), { viewport: { width: 1280, height: 800 }, hasTouch: true });
    // Settings changed apart, each later on one device: each merged by its later change.
    await setNumber(phone, 'rollover', 0);
    await laptop.context.clock.setFixedTime(START + MINUTE);
    await setNumber(laptop, 'new-per-day', 3);
    await phone.context.clock.setFixedTime(START + 2 * MINUTE);
    await setNumber(phone, 'new-per-day', 4);

    // An undo on the phone, with the laptop's grade of the same card between the grade
    // and the undo: the undo takes back the phone's own.
    await gradeAt(phone, START, 3);
    const undone = phone.reviews.at(-1);
    await gradeAt(laptop, START + MINUTE, 1);
    assert.equal(laptop.reviews.at(-1).card, undone.card);
    await undoAt(phone, START + 2 * MINUTE);
    // The same cards on both, on the same days and between each other's reviews.
    const plan = [
      [phone, 3, 1], [laptop, 4, 3], [phone, 5, 3],
      [laptop, 12, 3], [phone, 13, 4], [laptop, 15, 2], [phone, 25, 3],
      [laptop, DAY / MINUTE, 3], [phone, DAY / MINUTE + 3, 3], [laptop, DAY / MINUTE + 5, 1],
      [phone, DAY / MINUTE + 16, 3], [laptop, DAY / MINUTE + 18, 3], [laptop, DAY / MINUTE + 30, 3],
      [phone, 3 * DAY / MINUTE, 2], [laptop, 3 * DAY / MINUTE + 2, 3], [phone, 3 * DAY / MINUTE + 4, 4],
      [laptop, 4 * DAY / MINUTE, 1], [phone, 4 * DAY / MINUTE + 1, 3], [laptop, 4 * DAY / MINUTE + 11, 3],
      [phone, 5 * DAY / MINUTE, 1], [laptop, 5 * DAY / MINUTE + 1, 3], [phone, 5 * DAY / MINUTE + 12, 3],
    ];
    for (const [d, minutes, grade] of plan) await gradeAt(d, START + minutes * MINUTE, grade);
    for (const d of [phone, laptop]) {
      assert.ok(d.reviews.length >= 10, `${d.name} graded ${d.reviews.length}`);
    }
    const both = new Set([...phone.reviews].map((r) => r.card));
    assert.ok(laptop.reviews.some((r) => both.has(r.card)), 'the same cards on both');

    const end = START + 6 * DAY;
    await phone.context.clock.setFixedTime(end);
    await laptop.context.clock.setFixedTime(end);
    const phoneFile = await save(phone);
    const laptopFile = await save(laptop);
    assert.equal(JSON.parse(readFileSync(phoneFile, 'utf8')).version, 3);
    const phoneSaid = await load(phone, laptopFile);
    const laptopSaid = await load(laptop, phoneFile);
    assert.match(phoneSaid, new RegExp(`^Loaded the progress of \\d cards? from laptop\\.progress\\.json; ` +
      `${laptop.reviews.length} of its reviews were new here\\.$`));
    assert.match(laptopSaid, /^Loaded the progress of \d cards? from phone\.progress\.json; \d+ of its reviews were new here\.$/);

    const onPhone = await progressOf(phone);
    const onLaptop = await progressOf(laptop);
    assert.deepEqual(onPhone, onLaptop);
    assert.deepEqual([onPhone.rollover, onPhone.newPerDay, onPhone.retention], [0, 4, 0.9]);
    // ts-fsrs replaying the union of the reviews, at UTC days (the merged rollover, 0:00,
    // in the devices' zone, UTC).
    const union = [...phone.reviews, ...laptop.reviews].map((r) => ({ ...r, card: KEYS[r.card] }));
    assertSameCards(new Map(Object.entries(onPhone.cards)), tsFsrsReplay(union));
    assert.deepEqual(onPhone.days, daysOf(union));
    // What each shows is what it keeps.
    for (const d of [phone, laptop]) {
      await at(d, end);
      assert.equal(await text(d.page, 'count-due'), await text(phone.page, 'count-due'));
    }

    // The same file twice, or the other's file saved after the merge: nothing changes.
    assert.match(await load(phone, laptopFile), /all of its reviews were here already\.$/);
    const laptopAgain = await save(laptop);
    assert.match(await load(phone, laptopAgain), /all of its reviews were here already\.$/);
    assert.deepEqual(await progressOf(phone), onPhone);

    // A file of another deck is refused, and changes nothing.
    const otherUrl = exportStudyPage(work, 'other', numbered(2));
    const other = await openPhoneIn(browser, otherUrl, { context: laptop.context });
    await tap(other.page, '#show');
    await tap(other.page, '.grade.good');
    await tap(other.page, '#tab-progress');
    const [download] = await Promise.all([other.page.waitForEvent('download'), tap(other.page, '#save')]);
    const otherFile = path.join(work, 'other.progress.json');
    await download.saveAs(otherFile);
    assert.equal(await load(phone, otherFile), 'other.progress.json holds the progress of another ' +
      'deck (other); nothing was loaded. If it is this deck\u2019s under an earlier name or place, take it over.');
    assert.deepEqual(await progressOf(phone), onPhone);

    // A file with one entry that is not a review is refused whole, and changes nothing.
    const tampered = JSON.parse(readFileSync(laptopFile, 'utf8'));
    tampered.log[3].grade = 7;
    tampered.log.push({ card: KEYS[0], time: end + 3 * DAY, grade: 3 });
    const tamperedFile = path.join(work, 'tampered.progress.json');
    writeFileSync(tamperedFile, JSON.stringify(tampered));
    assert.equal(await load(phone, tamperedFile), 'tampered.progress.json was not loaded: 2 of ' +
      `its entries are not valid (log 3: grade; log ${tampered.log.length - 1}: time). Nothing was changed.`);
    assert.deepEqual(await progressOf(phone), onPhone);

    // The deck without one of its cards: that card's reviews stay in the log, counted apart.
    const gone = onPhone.log.some((e) => JSON.parse(e).card === KEYS[3]) ? 3 : 0;
    exportStudyPage(work, 'vocab', CARDS.filter((_, k) => k !== gone));
    copy('phone.html');
    await at(phone, end);
    assert.equal(await load(phone, laptopFile), 'Loaded the progress of 3 cards from ' +
      'laptop.progress.json and 1 card no longer in this deck; all of its reviews were here already.');
    assert.deepEqual((await progressOf(phone)).log, onPhone.log);
    assert.deepEqual([phone.errors, laptop.errors, other.errors], [[], [], []]);
    for (const d of [phone, laptop]) await d.context.close();
  });

  // Progress kept before the log: the phone's page took over an earlier page's
  // localStorage (states without their reviews). Merged with the laptop's reviews of the
  // same card, the state is the base with every later review of both on top.
  test('a state taken over from an earlier page is the base that both devices\' reviews go on from', async () => {
    const url = exportStudyPage(work, 'earlier', CARDS);
    const html = readFileSync(fileURLToPath(url), 'utf8');
    const former = JSON.parse(/<script type="application\/json" id="deck-data">(.*?)<\/script>/s
      .exec(html)[1]).formerDeck;
    const base = { state: 2, stability: 12, difficulty: 4, due: START + 2 * DAY, last: START - 3 * DAY,
      reps: 5, lapses: 1, step: 0, first: START - 20 * DAY };
    // Any page of the same origin reaches the same localStorage: the earlier page wrote it.
    const phone = await device('phone', url, PHONE, async (context) => {
      const probeFile = path.join(work, 'probe.html');
      writeFileSync(probeFile, '<!DOCTYPE html><title>probe</title>');
      const probe = await context.newPage();
      await probe.goto(pathToFileURL(probeFile).href);
      await probe.evaluate(({ key, value }) => localStorage.setItem(key, JSON.stringify(value)),
        { key: 'zandel-study:' + former, value: { version: 1, retention: 0.9, newPerDay: 20,
          cards: { [formerCardKeys(CARDS.length, (i) => CARDS[i][0])[0]]: base }, days: {} } });
      await probe.close();
    });
    const laptop = await device('laptop', url, { viewport: { width: 1280, height: 800 }, hasTouch: true });
    assert.equal((await stored(phone.page)).cards[KEYS[0]].reps, base.reps);
    // Card 0 is due on the phone (from its base) and new on the laptop.
    for (const [d, minutes, grade] of [[laptop, 2 * DAY / MINUTE, 3], [phone, 2 * DAY / MINUTE + 5, 2],
      [laptop, 3 * DAY / MINUTE, 3], [phone, 4 * DAY / MINUTE, 3]]) {
      await gradeAt(d, START + minutes * MINUTE, grade);
    }
    const end = START + 5 * DAY;
    for (const d of [phone, laptop]) await d.context.clock.setFixedTime(end);
    const [phoneFile, laptopFile] = [await save(phone), await save(laptop)];
    await load(phone, laptopFile);
    await load(laptop, phoneFile);
    const onPhone = await progressOf(phone);
    assert.deepEqual(await progressOf(laptop), onPhone);
    const union = [...phone.reviews, ...laptop.reviews].map((r) => ({ ...r, card: KEYS[r.card] }));
    assertSameCards(new Map(Object.entries(onPhone.cards)),
      tsFsrsReplay(union, new Map([[KEYS[0], base]])));
    const zero = union.filter((r) => r.card === KEYS[0]).length;
    assert.ok(zero >= 2, 'both devices graded the card with a base');
    assert.equal(onPhone.cards[KEYS[0]].reps, base.reps + zero);
    assert.deepEqual([phone.errors, laptop.errors], [[], []]);
    for (const d of [phone, laptop]) await d.context.close();
  });
});
