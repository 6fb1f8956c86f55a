// The card texts where they stand in the page's texts block: as many cards as the data
// says, unless the block holds fewer whole cards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deckTexts } from '../../../builder/render/study/deck_texts.mjs';

test('the cards of the texts block, at, below and above the count the data gives', () => {
  const cases = [
    { name: 'as many texts as the data says', raw: 'q0\x7fa0\x7fq1\x7fa1', declared: 2, cards: [['q0', 'a0'], ['q1', 'a1']] },
    { name: 'more texts than the data says: the rest is not read', raw: 'q0\x7fa0\x7fq1\x7fa1', declared: 1, cards: [['q0', 'a0']] },
    { name: 'a question without its answer is no card', raw: 'q0\x7fa0\x7fq1', declared: 2, cards: [['q0', 'a0']] },
    { name: 'fewer texts than the data says', raw: 'q0\x7fa0', declared: 5, cards: [['q0', 'a0']] },
    { name: 'empty sides are sides', raw: '\x7f\x7f\x7fa1', declared: 2, cards: [['', ''], ['', 'a1']] },
    { name: 'an empty block', raw: '', declared: 3, cards: [] },
    { name: 'no cards', raw: 'q0\x7fa0', declared: 0, cards: [] },
    { name: 'a count that is not a count', raw: 'q0\x7fa0', declared: -1, cards: [] },
  ];
  for (const { name, raw, declared, cards } of cases) {
    const texts = deckTexts(raw, declared);
    assert.equal(texts.count, cards.length, name);
    const read = Array.from({ length: texts.count }, (_, i) => [texts.text(2 * i), texts.text(2 * i + 1)]);
    assert.deepEqual(read, cards, name);
    read.flat().forEach((side, k) => {
      const [string, start, end] = texts.range(k);
      assert.equal(string.slice(start, end), side, `${name}: range ${k}`);
    });
  }
});
