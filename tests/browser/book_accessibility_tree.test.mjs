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
let bookFolder;

// A book of 12 numbered cards, q1/a1 to q12/a12, made by zandel-cli and unzipped.
before(async () => {
  assert.ok(cli, 'ZANDEL_CLI must be set');
  work = mkdtempSync(path.join(tmpdir(), 'book-tree-'));
  const sources = path.join(work, 'drill');
  mkdirSync(sources);
  let quiz = 'QAU numbered\n\n';
  for (let i = 1; i <= 12; i++) quiz += `q${i}\na${i}\n`;
  writeFileSync(path.join(sources, 'cards.sqa'), quiz);
  execFileSync(cli, [sources]);
  bookFolder = path.join(work, 'book');
  execFileSync('unzip', ['-q', path.join(sources, 'drill.epub'), '-d', bookFolder]);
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
async function readAloud(file) {
  const page = await browser.newPage();
  try {
    await page.goto(pathToFileURL(path.join(bookFolder, 'OEBPS', file)).href);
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
  test('reads the card just passed, the position and the next question in that order',
    async () => {
      const { lines } = await readAloud('page0003.xhtml');
      // The padding spaces of the status line collapse to one, as on the screen.
      assert.deepEqual(only(lines, /^text /), [
        'text "q2"', 'text "a2"',
        `text "( Section${NBSP} 1.${NBSP.repeat(4)}Number${NBSP} 3. )"`, 'text "q3"']);
    });
});

describe('the contents page', () => {
  test('is a navigation of one link per section', async () => {
    const { lines } = await readAloud('contents.xhtml');
    assert.ok(only(lines, /^navigation/).length >= 1, lines.join('\n'));
    assert.deepEqual(only(lines, /^link /), ['link "Section 1"', 'link "Section 2"']);
  });
});
