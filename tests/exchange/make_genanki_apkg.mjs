// Writes a legacy Anki package with a second writer that nobody here wrote (genanki-js, on
// sql.js): node make_genanki_apkg.mjs OUT.apkg
// Its notes: a standard note type, a note type whose only template asks the second field,
// a reversed one, a Cloze one, in a nested deck and in another.
import { writeFileSync } from 'node:fs';
import { createRequire, register } from 'node:module';
import JSZip from 'jszip';

// The sql.js that genanki-js depends on (another version sits at the top of node_modules).
const initSqlJs = createRequire(createRequire(import.meta.url).resolve('genanki-js/package.json'))(
  'sql.js');

register('./no_file_saver.mjs', import.meta.url);
const { Model, ClozeModel, Deck, Package, APKG_SCHEMA } = await import('genanki-js/dist/genanki.js');

const fields = [{ name: 'Front' }, { name: 'Back' }];
const basic = new Model({
  name: 'Basic', id: '1607392319', flds: fields, req: [[0, 'any', [0]]],
  tmpls: [{ qfmt: '{{Front}}', afmt: '{{FrontSide}}<hr id=answer>{{Back}}' }],
});
const backFirst = new Model({
  name: 'Back first', id: '1607392320', flds: fields, req: [[0, 'any', [1]]],
  tmpls: [{ qfmt: '{{Back}}', afmt: '{{FrontSide}}<hr id=answer>{{Front}}' }],
});
const reversed = new Model({
  name: 'Basic (and reversed card)', id: '1607392321', flds: fields,
  req: [[0, 'any', [0]], [1, 'any', [1]]],
  tmpls: [{ qfmt: '{{Front}}', afmt: '{{FrontSide}}<hr id=answer>{{Back}}' },
    { qfmt: '{{Back}}', afmt: '{{FrontSide}}<hr id=answer>{{Front}}' }],
});
const cloze = new ClozeModel({
  name: 'Cloze', id: '1607392322', flds: [{ name: 'Text' }, { name: 'Back Extra' }],
  tmpl: { qfmt: '{{cloze:Text}}', afmt: '{{cloze:Text}}<br>{{Back Extra}}' },
});

const german = new Deck(1700000000001, 'Lang::German');
german.addNote(basic.note(['Hund', 'dog']));
german.addNote(backFirst.note(['Katze', 'cat']));
german.addNote(reversed.note(['Haus', 'house']));
const places = new Deck(1700000000002, 'Places');
places.addNote(cloze.note(['{{c1::Paris}} is in {{c2::France}}', 'capital']));
places.addNote(basic.note(['{{c1::Rome}} typed', 'stays as typed']));

const pkg = new Package();
pkg.addDeck(german);
pkg.addDeck(places);
const SQL = await initSqlJs();
const db = new SQL.Database();
db.run(APKG_SCHEMA);
pkg.write(db);
const zip = new JSZip();
zip.file('collection.anki2', db.export());
zip.file('media', '{}');
writeFileSync(process.argv[2], await zip.generateAsync({ type: 'nodebuffer' }));
