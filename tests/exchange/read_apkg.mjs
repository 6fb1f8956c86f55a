// Reads an Anki package with a reader that nobody here wrote (anki-reader, on sql.js) and
// prints each card as the reader renders it, in the order of the card ids:
//   node read_apkg.mjs FILE.apkg
// one line per card: deck<TAB>card id<TAB>note id<TAB>question<TAB>answer, the question
// and answer as the note type's template shows them (the answer without the question).
import { readFileSync } from 'node:fs';
import { readAnkiPackage } from 'anki-reader';

const bytes = readFileSync(process.argv[2]);
const { collection } = await readAnkiPackage(new Blob([bytes]));
const lines = [];
for (const deck of Object.values(collection.getDecks())) {
  for (const card of Object.values(deck.getCards())) {
    const [question] = card.getQuestions();
    const answer = question.getAnswerString().replace(/^.*<hr id=answer>\s*/s, '');
    lines.push([deck.getName(), String(card.getId()), String(card.getNoteId()),
      question.getQuestionString(), answer]);
  }
}
lines.sort((a, b) => (BigInt(a[1]) < BigInt(b[1]) ? -1 : 1));
for (const line of lines) console.log(line.join('\t'));
