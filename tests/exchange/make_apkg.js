// Writes a legacy Anki package with a writer that nobody here wrote (anki-apkg-export):
// node make_apkg.js OUT.apkg
'use strict';
const fs = require('fs');
const AnkiExport = require('anki-apkg-export').default;

const apkg = new AnkiExport('French::Verbs');
apkg.addMedia('verb.png', Buffer.from([0x89, 0x50, 0x4e, 0x47]));
apkg.addCard('manger', 'to eat');
apkg.addCard('<b>aller</b>', 'to go<br>(irregular)', { tags: ['irregular', 'motion'] });
apkg.addCard('&lt;b&gt; is bold', 'shown as text');
apkg.addCard('être <img src="verb.png" />', 'to be');
apkg.save()
  .then((zip) => fs.writeFileSync(process.argv[2], zip, 'binary'))
  .catch((err) => { console.error(err.stack || err); process.exit(1); });
