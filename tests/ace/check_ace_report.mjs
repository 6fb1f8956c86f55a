// Reads the report.json of an Ace run and fails, listing them, on any violation and on
// any missing accessibility metadata but the two that only a certifier can give.
import { readFileSync } from 'node:fs';

const optionalForTheKit = new Set(['a11y:certifierCredential', 'a11y:certifierReport']);

const report = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const problems = [];
for (const document of report.assertions ?? []) {
  for (const assertion of document.assertions ?? []) {
    if (assertion['earl:result']?.['earl:outcome'] !== 'fail') continue;
    const test = assertion['earl:test'] ?? {};
    problems.push(`${document['earl:testSubject']?.url}: ${test['earl:impact']} ` +
      `${test['dct:title']}: ${assertion['earl:result']['dct:description'] ?? ''}`);
  }
}
for (const name of report['a11y-metadata']?.missing ?? []) {
  if (!optionalForTheKit.has(name)) problems.push(`metadata missing: ${name}`);
}
if (report['earl:result']?.['earl:outcome'] !== 'pass' && problems.length === 0)
  problems.push(`outcome ${JSON.stringify(report['earl:result'])} without a listed finding`);
if (problems.length > 0) {
  console.error(problems.join('\n'));
  process.exit(1);
}
