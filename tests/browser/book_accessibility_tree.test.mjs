// Opens pages of the packaged book in headless Chromium and reads them as a screen reader
// gets them: through the browser's accessibility tree, not through the markup.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './launch_chromium.mjs';

const cli = process.env.ZANDEL_CLI;
const NBSP = '\u00a0';

let browser;
let work;

// A book of 12 numbered cards, q1/a1 to q12/a12, made by zandel-cli in the locale
// `locale` and unzipped; the folder of its pages.
function makeBook(locale) {
  const sources = path.join(work, locale);
  mkdirSync(sources);
  let quiz = 'QAU numbered\n\n';
  for (let i = 1; i <= 12; i++) quiz += `q${i}\na${i}\n`;
  writeFileSync(path.join(sources, 'cards.sqa'), quiz);
  execFileSync(cli, [sources], { env: { ...process.env, LC_ALL: locale } });
  const book = path.join(work, `${locale}-book`);
  execFileSync('unzip', ['-q', path.join(sources, `${locale}.epub`), '-d', book]);
  return path.join(book, 'OEBPS');
}

before(async () => {
  assert.ok(cli, 'ZANDEL_CLI must be set');
  work = mkdtempSync(path.join(tmpdir(), 'book-tree-'));
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The page's accessibility tree as Chromium computes it (CDP's Accessibility domain),
// flattened in reading order into lines: `role "name"` for every node that a screen
// reader announces by role or name, and `text "..."` for the text it reads. Nodes that
// the browser leaves out of the tree, text boxes and list markers are skipped.
async function readAloud(pages, file) {
  const page = await browser.newPage();
  try {
    await page.goto(pathToFileURL(path.join(pages, file)).href);
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const lines = [];
    const visit = (node) => {
      const role = node.role?.value;
      const name = node.name?.value ?? '';
      if (role === 'InlineTextBox' || role === 'ListMarker') return;
      if (!node.ignored) {
        if (role === 'StaticText') lines.push(`text "${name}"`);
        else if (name !== '' || !['generic', 'paragraph', 'none', 'listitem'].includes(role))
          lines.push(name === '' ? role : `${role} "${name}"`);
      }
      for (const id of node.childIds ?? []) if (byId.has(id)) visit(byId.get(id));
    };
    visit(nodes.find((node) => node.role?.value === 'RootWebArea'));
    const language = await page.evaluate(() => document.documentElement.lang);
    return { lines, language };
  } finally {
    await page.close();
  }
}

// The lines of `lines` that match one of the patterns, in their order.
const only = (lines, pattern) => lines.filter((line) => pattern.test(line));

describe('a card page', () => {
  const status = `( Section${NBSP} 1.${NBSP.repeat(4)}Number${NBSP} 3. )`;
  // The padding spaces of the status line collapse to one, as on the screen.
  const cases = [
    { locale: 'en_US.UTF-8', language: 'en', labels: ['Card just passed: question',
      'Card just passed: answer', 'Next question', 'Position'] },
    { locale: 'ja_JP.UTF-8', language: 'ja', labels: ['\u76f4\u524d\u306e\u30ab\u30fc\u30c9\u306e\u554f\u984c',
      '\u76f4\u524d\u306e\u30ab\u30fc\u30c9\u306e\u7b54\u3048', '\u6b21\u306e\u554f\u984c', '\u4f4d\u7f6e'] },
  ];
  for (const { locale, language, labels } of cases) {
    // The position, in small print last on the page, is read last: it tells the number of
    // the question just read.
    test(`says which text is the card just passed, the next question and the position (${language})`,
      async () => {
        const { lines, language: pageLanguage } =
          await readAloud(makeBook(locale), 'page0003.xhtml');
        assert.equal(pageLanguage, language);
        assert.deepEqual(only(lines, /^(text|group) /), [
          `group "${labels[0]}"`, 'text "q2"',
          `group "${labels[1]}"`, 'text "a2"',
          `group "${labels[2]}"`, 'text "q3"',
          `group "${labels[3]}"`, `text "${status}"`]);
      });
  }
});

describe('the contents page', () => {
  test('is the table of contents, one link per section, named by its quiz', async () => {
    const { lines } = await readAloud(makeBook('C'), 'contents.xhtml');
    assert.deepEqual(only(lines, /^(doc-toc|navigation|heading|link)/), [
      'doc-toc', 'heading "Contents"', 'link "Section 1 \u2014 numbered"',
      'link "Section 2 \u2014 numbered"']);
  });
});
