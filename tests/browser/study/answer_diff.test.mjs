import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answerDiff, normalisedAnswer } from '../../../builder/render/study/answer_diff.mjs';

// Read in order, the kept and the missing runs make the answer, the kept and the extra
// ones what was typed; a right answer is one kept run.
test('the comparison gives back both texts and marks only what differs', () => {
  const cases = [
    ['teh hose', 'the house'],
    ['', 'answer'],
    ['typed', ''],
    ['same', 'same'],
    ['漢字', '漢字かな'],
    ['a😀b', 'a😁b'],
  ];
  for (const [typed, expected] of cases) {
    const parts = answerDiff(typed, expected);
    const join = (kinds) => parts.filter((p) => kinds.includes(p.kind)).map((p) => p.text).join('');
    assert.equal(join(['same', 'missing']), expected, typed);
    assert.equal(join(['same', 'extra']), typed, typed);
    for (let k = 1; k < parts.length; k++) assert.notEqual(parts[k].kind, parts[k - 1].kind);
  }
  assert.deepEqual(answerDiff('same', 'same'), [{ kind: 'same', text: 'same' }]);
  // A character outside the BMP is one character, not two halves.
  assert.deepEqual(answerDiff('a😀b', 'a😁b').filter((p) => p.kind !== 'same').map((p) => p.text),
    ['😁', '😀']);
});

test('outer spaces and runs of spaces do not count', () => {
  assert.equal(normalisedAnswer('  the \t  house \n'), 'the house');
});
