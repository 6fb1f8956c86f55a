// The study page's progress in headless Chromium, as learners lose it: two tabs of one
// deck, the browser killed right after a grade, a full store, a refused store, two folders
// of one name, a removed repeated question, and what earlier pages kept in localStorage.
// Also what a learner sees of it: ruby readings, focus and announcements, one undo, each
// side's language, and the page without script.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { formerCardKeys } from '../../builder/render/study/card_keys.mjs';
import { launchChromium } from './launch_chromium.mjs';
import { PHONE, exportStudyPage, numbered, openPhoneIn, settled, stored, tap, text,
  visible } from './study_page_support.mjs';

let browser;
let work;
before(async () => {
  assert.ok(process.env.ZANDEL_CLI, 'ZANDEL_CLI must be set');
  work = mkdtempSync(path.join(tmpdir(), 'study-storage-'));
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});
const studyPage = (name, cards, parent) => exportStudyPage(work, name, cards, parent);
const openPhone = (url, options) => openPhoneIn(browser, url, options);
const gradeShown = async (page, grade) => {
  await tap(page, '#show');
  await tap(page, `.grade.${grade}`);
};
const deckData = (page) => page.evaluate(() => JSON.parse(document.getElementById('deck-data').textContent));

describe('tabs of one deck', () => {
  test('grades interleaved in two tabs are all kept, and each tab counts them all', async () => {
    const url = studyPage('tabs', numbered(20));
    const { context, page: first } = await openPhone(url);
    const second = await context.newPage();
    await second.goto(url);
    await second.waitForFunction(() => document.body.dataset.ready === 'true');
    // The second tab opened before the first graded anything: it must not write back its
    // old copy, nor show old counts.
    for (const [page, grade] of [[first, 'good'], [second, 'easy'], [first, 'good'],
      [first, 'again'], [second, 'good'], [first, 'easy'], [second, 'hard'], [first, 'good']]) {
      await gradeShown(page, grade);
    }
    const kept = await stored(first);
    assert.equal(kept.log.length, 8);
    const learned = Object.keys(kept.cards).length;
    assert.equal(kept.days[Object.keys(kept.days)[0]].reviews, 8);
    assert.equal(kept.days[Object.keys(kept.days)[0]].learned, learned);
    for (const page of [first, second]) {
      await page.waitForFunction((n) => document.getElementById('count-learned').textContent === String(n), learned);
    }
    // The tab that graded last and the other one both show the next card left.
    assert.equal(await text(first, 'question'), 'question 8');
    assert.equal(await text(second, 'question'), 'question 8');
    await context.close();
  });
});

// Chromium with a profile folder of its own, started here so that it can be killed at
// once (SIGKILL to its process group), as a phone ends a browser in the background.
async function startChromium(profile) {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-sync',
    '--disable-background-networking', '--disable-component-update', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn('/usr/bin/chromium', args, { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  const endpoint = await new Promise((resolve, reject) => {
    let seen = '';
    child.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(seen);
      if (found) resolve(found[1]);
    });
    child.on('exit', () => reject(new Error('chromium ended: ' + seen)));
    setTimeout(() => reject(new Error('chromium did not start: ' + seen)), 60000);
  });
  const connected = await chromium.connectOverCDP(endpoint);
  const ended = new Promise((resolve) => child.on('exit', resolve));
  return { connected, kill: () => { process.kill(-child.pid, 'SIGKILL'); return ended; } };
}

// Waits until the page has written its snapshot of the cards up to log entry `logId`.
async function snapshotTaken(page, logId) {
  for (const start = Date.now(); Date.now() - start < 15000;) {
    if ((await stored(page))?.snapshot === logId) return;
    await page.waitForTimeout(250);
  }
  assert.fail(`no snapshot up to ${logId}`);
}

// A reopened page reads one snapshot of the cards and then the reviews logged after it.
describe('the snapshot of the cards', () => {
  test('reviews after the snapshot, in this tab and another, are all there after a reload', async () => {
    const url = studyPage('snapshot', numbered(12));
    const { context, page } = await openPhone(url);
    await gradeShown(page, 'easy');
    await gradeShown(page, 'easy');
    await snapshotTaken(page, 2);
    await gradeShown(page, 'easy');
    const other = await context.newPage();
    await other.goto(url);
    await other.waitForFunction(() => document.body.dataset.ready === 'true');
    await gradeShown(other, 'easy');
    await tap(page, '#undo'); // the third grade
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    assert.equal(await text(page, 'count-learned'), '3');
    assert.equal(Object.keys((await stored(page)).cards).length, 3);
    assert.equal(await text(page, 'question'), 'question 2');
    await context.close();
  });
});

// A file page shares its origin with every other local page: what one of them wrote into
// the snapshot is no reason to lose a card, nor to stop the page.
describe('a damaged snapshot', () => {
  test('the page reads the cards\' own records instead, whatever the snapshot holds', async () => {
    const url = studyPage('snapshot-damaged', numbered(6));
    const { context, page } = await openPhone(url);
    await gradeShown(page, 'easy');
    await gradeShown(page, 'easy');
    await snapshotTaken(page, 2);
    const damages = ['a state that is none', 'a column cut short', 'keys of another length',
      'columns of another type', 'not an object'];
    for (const damage of damages) {
      await page.evaluate(async (damage) => {
        const data = JSON.parse(document.getElementById('deck-data').textContent);
        const name = 'zandel-study ' + data.deck + ' ' + location.href.split(/[?#]/)[0];
        const db = await new Promise((resolve) => {
          const request = indexedDB.open(name);
          request.onsuccess = () => resolve(request.result);
        });
        const meta = (mode) => db.transaction('meta', mode).objectStore('meta');
        const snapshot = await new Promise((resolve) => {
          meta('readonly').get('snapshot').onsuccess = (event) => resolve(event.target.result);
        });
        const columns = snapshot.columns;
        const damaged = {
          'a state that is none': () => { columns.state[0] = 9; },
          'a column cut short': () => { columns.due = columns.due.slice(1); },
          'keys of another length': () => { snapshot.keys = snapshot.keys.slice(5); },
          'columns of another type': () => { columns.stability = Array.from(columns.stability); },
        }[damage];
        const written = damaged ? (damaged(), snapshot) : 'not a snapshot';
        await new Promise((resolve) => {
          const transaction = db.transaction('meta', 'readwrite');
          transaction.objectStore('meta').put(written, 'snapshot');
          transaction.oncomplete = resolve;
        });
        db.close();
      }, damage);
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.ready === 'true');
      assert.equal(await text(page, 'count-learned'), '2', damage);
      assert.equal(await text(page, 'question'), 'question 2', damage);
      await tap(page, '#tab-progress');
      assert.match(await text(page, 'state-chart'), /Not seen yet\D*4/, damage);
      await tap(page, '#tab-review');
      await snapshotTaken(page, 2);
    }
    await context.close();
  });
});

// The keys kept with the snapshot stand only for the texts they were made from.
describe('the snapshot after an edit', () => {
  test('an edited card starts anew, and every other card keeps its progress', async () => {
    const cards = numbered(4);
    const url = studyPage('snapshot-edit', cards);
    const { context, page } = await openPhone(url);
    await gradeShown(page, 'easy');
    await gradeShown(page, 'easy');
    await snapshotTaken(page, 2);
    cards[0] = ['question 0 (edited)', 'answer 0'];
    studyPage('snapshot-edit', cards);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    assert.equal(await text(page, 'question'), 'question 0 (edited)');
    assert.equal(await text(page, 'count-new'), '3');
    assert.equal(await text(page, 'count-learned'), '2');
    await context.close();
  });
});

describe('a browser killed right after a grade', () => {
  test('keeps the grade: a new browser on the same profile finds it', async () => {
    const url = studyPage('killed', numbered(5));
    const profile = mkdtempSync(path.join(work, 'profile-'));
    const killed = await startChromium(profile);
    const page = await killed.connected.contexts()[0].newPage();
    await page.setViewportSize(PHONE.viewport);
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    await page.click('#show');
    await page.click('.grade.easy');
    // The next card shows once the grade is committed; the browser goes at that moment.
    await page.waitForFunction(() => document.getElementById('question').textContent === 'question 1');
    await killed.kill();

    const again = await startChromium(profile);
    const reopened = await again.connected.contexts()[0].newPage();
    await reopened.goto(url);
    await reopened.waitForFunction(() => document.body.dataset.ready === 'true');
    const kept = await stored(reopened);
    assert.deepEqual(Object.values(kept.cards).map((c) => [c.state, c.reps]), [[2, 1]]);
    assert.equal(await text(reopened, 'question'), 'question 1');
    assert.equal(await text(reopened, 'count-learned'), '1');
    await again.connected.close();
    await again.kill();
  });
});

describe('storage that fails', () => {
  const refuseWrites = () => {
    IDBObjectStore.prototype.put = function put() {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  };
  test('a full store: what it holds shows, and every grade it cannot keep is said', async () => {
    const url = studyPage('full', numbered(6));
    const context = await browser.newContext(PHONE);
    const { page } = await openPhone(url, { context });
    await gradeShown(page, 'easy');
    await gradeShown(page, 'easy');
    await page.close();
    // Opened again with the store full: no probe write stands between it and its progress.
    await context.addInitScript(refuseWrites);
    const { page: full, errors } = await openPhone(url, { context });
    assert.equal(await text(full, 'count-learned'), '2');
    assert.equal(await text(full, 'question'), 'question 2');
    assert.equal(await visible(full, 'storage-note'), false);
    await gradeShown(full, 'good');
    assert.match(await text(full, 'storage-note'), /^This grade was not kept: the browser’s storage is full \(1 not kept since the page opened\)\. Use Save progress/);
    await gradeShown(full, 'good');
    assert.match(await text(full, 'storage-note'), /\(2 not kept since the page opened\)/);
    assert.equal(await text(full, 'count-learned'), '4');
    assert.equal(Object.keys((await stored(full)).cards).length, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a refused store: the page says so, and again at each grade it cannot keep', async () => {
    const url = studyPage('refused', numbered(3));
    const { context, page, errors } = await openPhone(url, { initScript: () => {
      indexedDB.open = () => {
        const request = {};
        setTimeout(() => {
          Object.defineProperty(request, 'error', { value: new DOMException('refused', 'UnknownError') });
          request.onerror?.({ target: request });
        }, 0);
        return request;
      };
    } });
    assert.match(await text(page, 'storage-note'), /keeps no progress for this page/);
    await gradeShown(page, 'good');
    await gradeShown(page, 'good');
    assert.match(await text(page, 'storage-note'), /^This grade was not kept: this browser keeps no progress for this page \(2 not kept/);
    assert.equal(await text(page, 'question'), 'question 2');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('decks that never mix', () => {
  test('two folders of one name keep two progresses, and refuse each other\'s file', async () => {
    const french = studyPage('vocab', [['la maison', 'the house'], ['le chat', 'the cat']], 'fr');
    const german = studyPage('vocab', [['das Haus', 'the house'], ['die Katze', 'the cat']], 'de');
    const context = await browser.newContext({ ...PHONE, acceptDownloads: true });
    const { page: fr } = await openPhone(french, { context });
    await gradeShown(fr, 'easy');
    await gradeShown(fr, 'easy');
    await tap(fr, '#tab-progress');
    const [download] = await Promise.all([fr.waitForEvent('download'), tap(fr, '#save')]);
    const file = path.join(work, 'vocab.progress.json');
    await download.saveAs(file);

    const { page: de } = await openPhone(german, { context });
    assert.equal(await text(de, 'count-learned'), '0');
    assert.equal(await text(de, 'count-new'), '2');
    assert.notEqual((await deckData(de)).deck, (await deckData(fr)).deck);
    await tap(de, '#tab-progress');
    await de.locator('#load-file').setInputFiles(file);
    await de.waitForFunction(() => /another deck/.test(document.getElementById('file-note').textContent));
    assert.equal(await text(de, 'file-note'), 'vocab.progress.json holds the progress of another deck (vocab); nothing was loaded. If it is this deck’s under an earlier name or place, take it over.');
    assert.equal(await visible(de, 'take-over'), true);
    assert.deepEqual((await stored(de))?.cards ?? {}, {});
    assert.equal(Object.keys((await stored(fr)).cards).length, 2);

    // The same folder renamed: its file is taken over when asked, card by card.
    const renamed = studyPage('vocabulary', [['la maison', 'the house'], ['le chat', 'the cat']], 'fr');
    const { page: moved } = await openPhone(renamed, { context });
    await tap(moved, '#tab-progress');
    await moved.locator('#load-file').setInputFiles(file);
    await moved.waitForFunction(() => !document.getElementById('take-over').hidden);
    await tap(moved, '#take-over');
    await moved.waitForFunction(() => /^Loaded the progress of 2 cards/.test(document.getElementById('file-note').textContent));
    assert.equal(await text(moved, 'count-learned'), '2');
    await context.close();
  });

  test('removing the first of two cards with one question gives its progress to nobody', async () => {
    const cards = [['die Bank', 'the bench'], ['die Bank', 'the bank'], ['der Tisch', 'the table']];
    const url = studyPage('bank', cards);
    const { context, page } = await openPhone(url);
    await gradeShown(page, 'easy'); // the bench
    studyPage('bank', cards.slice(1));
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    assert.equal(await text(page, 'question'), 'die Bank');
    await tap(page, '#show');
    assert.equal(await text(page, 'answer'), 'the bank');
    assert.equal(await text(page, 'due-3'), '10\u00a0min'); // a new card's first step
    assert.equal(await text(page, 'count-new'), '2');
    await context.close();
  });
});

describe('what earlier pages kept', () => {
  // The progress as the page before this one kept it: one localStorage entry per folder
  // name, cards keyed by their question's hash and repeat.
  test('localStorage progress is taken over once, card by card', async () => {
    const cards = [['la maison', 'the house'], ['le chat', 'the cat'], ['le chien', 'the dog']];
    const url = studyPage('earlier', cards);
    const keys = formerCardKeys(3, (i) => cards[i][0]);
    const now = Date.now();
    const review = { state: 2, stability: 12, difficulty: 4, due: now + 5 * 86400000,
      last: now - 3600000, reps: 3, lapses: 0, step: 0, first: now - 9 * 86400000 };
    const today = new Date(now - 4 * 3600000);
    const label = today.getFullYear() + '-' + String(today.getMonth() + 1).padStart(2, '0') + '-' +
      String(today.getDate()).padStart(2, '0');
    const html = readFileSync(fileURLToPath(url), 'utf8');
    const former = JSON.parse(/<script type="application\/json" id="deck-data">(.*?)<\/script>/s
      .exec(html)[1]).formerDeck;
    // Any page of the same origin reaches the same localStorage: the earlier page wrote it.
    const context = await browser.newContext(PHONE);
    const probe = await context.newPage();
    const probeFile = path.join(work, 'probe.html');
    writeFileSync(probeFile, '<!DOCTYPE html><title>probe</title>');
    await probe.goto(pathToFileURL(probeFile).href);
    await probe.evaluate(({ key, value }) => localStorage.setItem(key, JSON.stringify(value)),
      { key: 'zandel-study:' + former, value: { version: 1, retention: 0.85, newPerDay: 5,
        typeAnswer: false, view: 'review',
        cards: { [keys[0]]: review, [keys[2]]: { ...review, state: 1, step: 1, due: now - 1000 },
          'gone.0': review },
        days: { [label]: { reviews: 4, learned: 2 } }, drill: null } });
    const { page, errors } = await openPhone(url, { context });
    const kept = await stored(page);
    assert.equal(Object.keys(kept.cards).length, 2);
    assert.equal(kept.retention, 0.85);
    assert.equal(kept.newPerDay, 5);
    assert.equal(await text(page, 'count-learned'), '2');
    assert.equal(await text(page, 'question'), 'le chien'); // its learning step is due
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('what a learner sees', () => {
  const stubVoices = (voices) => {
    window.spoken = [];
    window.SpeechSynthesisUtterance = class { constructor(said) { this.text = said; } };
    speechSynthesis.getVoices = () => voices.map((lang) => ({ lang, localService: true, name: lang }));
    speechSynthesis.speak = (u) => window.spoken.push([u.text, u.lang]);
  };

  // Readings over kanji are a help to the eye: the base text is what is typed, hinted and
  // read aloud.
  test('ruby readings are left out of the comparison, the hint and reading aloud', async () => {
    const url = studyPage('ruby', [['to read kanji', 'to read kanji (<ruby>漢字<rt>かんじ</rt></ruby>)'],
      ['word', '<ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp>字<rt>じ</rt></ruby>']]);
    const { context, page, errors } = await openPhone(url, { initScript: [stubVoices, ['fr-FR']] });
    await tap(page, '#type-switch');
    await page.locator('#typed-input').fill('to read kanji (漢字)');
    await page.locator('#typed-input').press('Enter');
    assert.equal(await page.locator('#typed-result').textContent(), 'Right.');
    await tap(page, '#speak');
    assert.deepEqual(await page.evaluate(() => window.spoken), [['to read kanji (漢字)', 'fr-FR']]);
    await tap(page, '#tab-drill');
    await page.keyboard.press('ArrowRight');
    await tap(page, '#drill-hint');
    assert.equal(await text(page, 'hint'), 'Hint: 漢字');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('focus goes to the answer shown, and the answer and the comparison are announced', async () => {
    const url = studyPage('focus', [['la maison', 'the house'], ['le chat', 'the cat']]);
    const { context, page } = await openPhone(url);
    await tap(page, '#show');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
    assert.equal(await page.locator('#announce').getAttribute('aria-live'), 'polite');
    assert.equal(await text(page, 'announce'), 'Answer: the house');
    await tap(page, '.grade.good');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'show');
    await tap(page, '#type-switch');
    await page.locator('#typed-input').fill('the dog');
    await page.locator('#typed-input').press('Enter');
    assert.equal(await text(page, 'announce'), 'Not quite. Answer: the cat');
    await context.close();
  });

  // A second tap where "Show answer" was lands on nothing that turns typing on.
  test('a double tap on Show answer leaves the typing switch alone', async () => {
    const { context, page } = await openPhone(studyPage('double', numbered(3)));
    const box = await page.locator('#show').boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.touchscreen.tap(x, y);
    await page.touchscreen.tap(x, y);
    await settled(page);
    assert.equal(await page.locator('#type-switch').getAttribute('aria-checked'), 'false');
    assert.equal(await visible(page, 'typed-form'), false);
    await context.close();
  });

  test('one undo puts the last grade back and shows its card again', async () => {
    const { context, page } = await openPhone(studyPage('undo', numbered(3)));
    assert.equal(await visible(page, 'undo'), false);
    await gradeShown(page, 'good');
    await gradeShown(page, 'easy');
    assert.equal(await text(page, 'question'), 'question 2');
    await tap(page, '#undo');
    assert.equal(await text(page, 'question'), 'question 1');
    assert.equal(await text(page, 'count-learned'), '1');
    assert.equal(await visible(page, 'undo'), false); // one undo, not a history
    const kept = await stored(page);
    assert.equal(Object.keys(kept.cards).length, 1);
    assert.deepEqual(kept.log.map((entry) => entry.grade ?? 'undone'), [3, 4, 'undone']);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    assert.equal(await text(page, 'count-learned'), '1');
    await context.close();
  });

  // The deck data may name each side's language; without, both sides have the deck's.
  test('each side has its own language, for its lang attribute and for reading aloud', async () => {
    const url = studyPage('sides', [['das Haus', '家']]);
    const file = fileURLToPath(url);
    const twoSided = file.replace(/\.study\.html$/, '.two.study.html');
    writeFileSync(twoSided, readFileSync(file, 'utf8').replace('"language":"fr"',
      '"language":"fr","questionLanguage":"de","answerLanguage":"ja"'));
    const { context, page, errors } = await openPhone(pathToFileURL(twoSided).href,
      { initScript: [stubVoices, ['de-DE', 'ja-JP']] });
    assert.equal(await page.locator('#question').getAttribute('lang'), 'de');
    assert.equal(await page.locator('#answer').getAttribute('lang'), 'ja');
    await tap(page, '#speak');
    await tap(page, '#show');
    await tap(page, '#speak');
    assert.deepEqual(await page.evaluate(() => window.spoken), [['das Haus', 'de-DE'], ['家', 'ja-JP']]);
    await tap(page, '#tab-drill');
    await tap(page, '#drill-qa'); // answer first: the sides keep their languages
    assert.equal(await page.locator('#question').getAttribute('lang'), 'ja');
    assert.equal(await page.locator('#answer').getAttribute('lang'), 'de');
    const plain = await openPhone(url);
    assert.equal(await plain.page.locator('#answer').getAttribute('lang'), 'fr');
    await plain.context.close();
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('without script the page says what it needs, and shows no dead controls', async () => {
    const context = await browser.newContext({ ...PHONE, javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(studyPage('noscript', numbered(2)));
    assert.match(await page.locator('body').innerText(), /^This study page needs JavaScript/);
    assert.equal(await page.locator('button:visible').count(), 0);
    await context.close();
  });

  test('"New" is one thing, the page follows the text size, and no minimum width fights it', async () => {
    const { context, page } = await openPhone(studyPage('words', numbered(2)));
    assert.match(await text(page, 'counts'), /New today 2/);
    await tap(page, '#tab-progress');
    assert.match(await page.locator('#state-chart svg').getAttribute('aria-label'), /^Cards by state: Not seen yet 2,/);
    assert.ok(['auto', '0px'].includes(await page.evaluate(() => getComputedStyle(document.body).minWidth)));
    await context.close();
  });
});
