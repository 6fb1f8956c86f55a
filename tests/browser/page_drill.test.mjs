// Opens the builder's browser page in headless Chromium and drills it through its buttons.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './launch_chromium.mjs';

const maker = process.env.BROWSER_PAGE_MAKER;
const dataFolder = process.env.BROWSER_PAGE_DATA;
const NBSP = '\u00a0';

let browser;
let folder;

before(async () => {
  assert.ok(maker && dataFolder, 'BROWSER_PAGE_MAKER and BROWSER_PAGE_DATA must be set');
  folder = mkdtempSync(path.join(tmpdir(), 'browser-page-'));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// A plain UTF-8 quiz, question first: card k (from 0) is "question k" / "answer k".
function writeNumberedQuiz(count) {
  let text = 'QAU Numbered\n\n';
  for (let k = 0; k < count; k++) text += `question ${k}\nanswer ${k}\n`;
  const quiz = path.join(folder, `numbered_${count}.sqa`);
  writeFileSync(quiz, text);
  return quiz;
}

// Writes the page with the builder's writer and opens it; every dialog and script error
// is recorded (and a dialog dismissed) so that a test can prove none happened.
async function openPage(quiz, outputName) {
  execFileSync(maker, [quiz, folder, outputName]);
  const page = await browser.newPage();
  const dialogs = [];
  const errors = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pathToFileURL(path.join(folder, `${outputName}.html`)).href);
  return { page, dialogs, errors };
}

const view = (page) => page.evaluate(() => {
  const text = (id) => document.getElementById(id).textContent;
  return { status: text('status'), q1: text('q1'), a1: text('a1'), q2: text('q2') };
});
const status = (section, number) =>
  `Section${NBSP}${section}${NBSP}${NBSP}${NBSP}Number${NBSP}${number}`;
// What the page shows at position p of the file order, questions first.
const at = (p, count) => ({
  status: status(Math.floor(p / 10) + 1, p + 1),
  q1: p > 0 ? `question ${p - 1}` : NBSP,
  a1: p > 0 ? `answer ${p - 1}` : NBSP,
  q2: p < count ? `question ${p}` : NBSP,
});

const button = (page, value) => page.locator(`input[type="button"][value="${value}"]`);
const next = (page) => button(page, '    >    ').click();
const back = (page) => button(page, '  <  ').click();
const sectionBack = (page) => button(page, '<<').click();
const sectionOn = (page) => button(page, '>>').click();
const hint = (page) => button(page, 'HINT').click();

describe('a page of 25 cards', () => {
  let page;
  let dialogs;
  let errors;
  before(async () => {
    ({ page, dialogs, errors } = await openPage(writeNumberedQuiz(25), 'drill'));
  });
  after(async () => {
    await page.close();
    assert.deepEqual(errors, []);
    assert.deepEqual(dialogs, []);
  });

  test('steps one card on and back, never past either end', async () => {
    await page.reload();
    assert.deepEqual(await view(page), at(0, 25));
    await back(page);
    assert.deepEqual(await view(page), at(0, 25));
    await next(page);
    assert.deepEqual(await view(page), at(1, 25));
    await next(page);
    await back(page);
    assert.deepEqual(await view(page), at(1, 25));
  });

  test('steps by sections with << and >>', async () => {
    await page.reload();
    await sectionOn(page);
    assert.deepEqual(await view(page), at(10, 25));
    await sectionOn(page);
    assert.deepEqual(await view(page), at(20, 25));
    await sectionOn(page); // 30 is past the last card: stays
    assert.deepEqual(await view(page), at(20, 25));
    await next(page);
    await next(page);
    await sectionBack(page); // inside a section: to its start
    assert.deepEqual(await view(page), at(20, 25));
    await sectionBack(page); // at a section's start: to the section before
    assert.deepEqual(await view(page), at(10, 25));
    await sectionBack(page);
    await sectionBack(page); // no section before the first
    assert.deepEqual(await view(page), at(0, 25));
  });

  test('reaches the end position, where the next question is empty', async () => {
    await page.reload();
    for (let i = 0; i < 27; i++) await next(page);
    assert.deepEqual(await view(page), at(25, 25));
  });

  test('lists one section per ten cards and jumps from the list and with JUMP', async () => {
    await page.reload();
    const options = await page.locator('#jmp option').evaluateAll((list) =>
      list.map((o) => [o.textContent, o.value]));
    assert.deepEqual(options, [['Section 1', '0'], ['Section 2', '10'], ['Section 3', '20']]);
    await page.selectOption('#jmp', '20');
    assert.deepEqual(await view(page), at(20, 25));
    await next(page);
    await button(page, 'JUMP').click();
    assert.deepEqual(await view(page), at(20, 25));
    await page.selectOption('#jmp', '0');
    assert.deepEqual(await view(page), at(0, 25));
  });

  test('swaps question and answer with the QA button', async () => {
    await page.reload();
    await next(page);
    await page.locator('#qa').click();
    assert.equal(await page.locator('#qa').inputValue(), ' AQ ');
    assert.deepEqual(await view(page),
      { status: status(1, 2), q1: 'answer 0', a1: 'question 0', q2: 'answer 1' });
    await page.locator('#qa').click();
    assert.equal(await page.locator('#qa').inputValue(), ' QA ');
    assert.deepEqual(await view(page), at(1, 25));
  });

  test('reveals the next answer four characters at a time until the next step', async () => {
    await page.reload();
    await next(page);
    await hint(page);
    assert.deepEqual(await view(page),
      { status: status(1, 2), q1: '[HINT]', a1: 'answ', q2: 'question 1' });
    await hint(page);
    assert.equal((await view(page)).a1, 'answer 1');
    await next(page);
    assert.deepEqual(await view(page), at(2, 25));
    // With questions and answers swapped the hint shows the next question.
    await page.locator('#qa').click();
    await hint(page);
    assert.equal((await view(page)).a1, 'ques');
    await page.locator('#qa').click();
    // At the end there is no next card: HINT does nothing.
    await page.selectOption('#jmp', '20');
    for (let i = 0; i < 5; i++) await next(page);
    await hint(page);
    assert.deepEqual(await view(page), at(25, 25));
  });
});

describe('shuffling a page of 95 cards', () => {
  const count = 95;
  let page;
  let errors;
  before(async () => {
    ({ page, errors } = await openPage(writeNumberedQuiz(count), 'shuffle'));
  });
  after(async () => {
    await page.close();
    assert.deepEqual(errors, []);
  });

  // Every block of `size` positions from 0 holds exactly its own cards; the end stays last.
  function assertWithinBlocks(order, size) {
    assert.equal(order.length, count + 1);
    assert.equal(order[count], count);
    for (let start = 0; start < count; start += size) {
      const block = order.slice(start, Math.min(start + size, count)).sort((a, b) => a - b);
      const expected = Array.from({ length: block.length }, (_, k) => start + k);
      assert.deepEqual(block, expected, `block from ${start}`);
    }
  }

  test('cycles N, R10, R40, RALL and back to N, keeping cards within their blocks', async () => {
    await page.selectOption('#jmp', '30');
    await next(page);
    await next(page); // position 32
    const identity = Array.from({ length: count + 1 }, (_, k) => k);
    for (const [label, size] of [[' R10 ', 10], [' R40 ', 40], ['RALL', count], ['   N   ', 1]]) {
      await page.locator('#rndm').click();
      assert.equal(await page.locator('#rndm').inputValue(), label);
      const order = await page.evaluate(() => index.slice());
      assertWithinBlocks(order, size);
      if (size === 1) {
        assert.deepEqual(order, identity);
      } else {
        assert.notDeepEqual(order, identity, `${label.trim()} left every card in place`);
      }
      // The position stays; the cards shown follow the new order.
      const shown = await view(page);
      assert.equal(shown.status, status(4, 33));
      assert.equal(shown.q1, `question ${order[31]}`);
      assert.equal(shown.a1, `answer ${order[31]}`);
      assert.equal(shown.q2, `question ${order[32]}`);
    }
  });

  test('the list has ten sections for 95 cards', async () => {
    assert.equal(await page.locator('#jmp option').count(), 10);
  });
});

describe('a page at the card limit', () => {
  test('loads 6001 cards, lists 601 sections and reaches the last position', async () => {
    const count = 6001;
    const { page, errors } = await openPage(writeNumberedQuiz(count), 'limit');
    assert.equal(await page.locator('#jmp option').count(), 601);
    await page.selectOption('#jmp', '6000');
    assert.deepEqual(await view(page), at(6000, count));
    await next(page);
    await next(page);
    assert.deepEqual(await view(page), at(6001, count));
    for (let i = 0; i < 3; i++) await page.locator('#rndm').click();
    assert.equal(await page.locator('#rndm').inputValue(), 'RALL');
    const order = await page.evaluate(() => index.slice().sort((a, b) => a - b));
    assert.deepEqual(order, Array.from({ length: count + 1 }, (_, k) => k));
    await page.close();
    assert.deepEqual(errors, []);
  });
});

describe('a page without cards', () => {
  test('shows empty fields, section 1 number 1, an empty list, and ignores the buttons',
    async () => {
      const { page, dialogs, errors } =
        await openPage(path.join(dataFolder, 'empty.sqa'), 'a<b>"c"');
      const empty = { status: status(1, 1), q1: NBSP, a1: NBSP, q2: NBSP };
      assert.equal(await page.title(), 'a<b>"c"');
      assert.deepEqual(await view(page), empty);
      assert.equal(await page.locator('#jmp option').count(), 0);
      for (const press of [next, back, sectionOn, sectionBack, hint]) {
        await press(page);
        assert.deepEqual(await view(page), empty);
      }
      await page.close();
      assert.deepEqual(errors, []);
      assert.deepEqual(dialogs, []);
    });
});

// The stored texts of a plain UTF-8 or CP1252 quiz file, question first.
function cardsOf(quizFile, encoding) {
  const lines = new TextDecoder(encoding).decode(readFileSync(quizFile)).split('\n').slice(2);
  const cards = [];
  for (let k = 0; k + 1 < lines.length; k += 2) cards.push([lines[k], lines[k + 1]]);
  return cards;
}

describe('hostile card texts', () => {
  test('stay inside their strings, show as text and run nothing', async () => {
    const quiz = path.join(dataFolder, 'hostile_3.sqa');
    const { page, dialogs, errors } = await openPage(quiz, 'Q&A');
    assert.deepEqual(dialogs, []);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.deepEqual(errors, []);
    assert.equal(await page.title(), 'Q&A');
    const cards = cardsOf(quiz, 'utf-8');
    assert.equal(cards.length, 3);
    const strings = await page.evaluate(() => [strq, stra]);
    assert.deepEqual(strings, [cards.map((c) => c[0]), cards.map((c) => c[1])]);

    // The texts without markup show exactly as stored, the backslashes and quotes included.
    assert.equal((await view(page)).q2, 'say "hi"');
    await next(page);
    assert.equal((await view(page)).a1, 'C:\\temp\\new');
    assert.equal((await view(page)).q2, 'ends in a backslash\\');
    await next(page);
    assert.deepEqual(await view(page), {
      status: status(1, 3),
      q1: 'ends in a backslash\\',
      a1: 'alert(1);window.pwned=1', // markup reaches the page, but a script put there never runs
      q2: '\\";window.pwned=1;//',
    });
    await next(page);
    assert.equal((await view(page)).a1, 'one\u2028two\u2029three');

    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a comment opener in a card does not swallow the rest of the page', async () => {
    const quiz = path.join(dataFolder, 'vocab_10.sqa');
    const { page, dialogs, errors } = await openPage(quiz, 'Übung 日本');
    assert.equal(await page.title(), 'Übung 日本');
    const cards = cardsOf(quiz, 'windows-1252');
    assert.equal(cards.length, 10);
    const strings = await page.evaluate(() => [strq, stra]);
    assert.deepEqual(strings, [cards.map((c) => c[0]), cards.map((c) => c[1])]);
    // The body after the script is still there and works.
    assert.equal(await page.locator('input[type="button"]').count(), 8);
    await next(page);
    assert.deepEqual(await view(page),
      { status: status(1, 2), q1: 'the summer', a1: 'l\'été', q2: 'bold' });
    await next(page);
    assert.equal(await page.locator('#a1 b').textContent(), 'gras');
    assert.deepEqual(dialogs, []);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
