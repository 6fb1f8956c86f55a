// Runs every *.test.mjs of this folder (the study page's pure modules, in Node without a
// browser) and fails when one fails, or when no test ran at all: a folder whose tests were
// lost must not pass.
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { run } from 'node:test';
import { fileURLToPath } from 'node:url';

const folder = path.dirname(fileURLToPath(import.meta.url));
const files = readdirSync(folder).filter((name) => name.endsWith('.test.mjs')).sort()
  .map((name) => path.join(folder, name));
let passed = 0;
let failed = 0;
for await (const { type, data } of run({ files })) {
  if (data?.details?.type === 'suite') continue;
  if (type === 'test:pass') {
    passed += 1;
    console.log(`ok ${data.name}`);
  } else if (type === 'test:fail') {
    failed += 1;
    const error = data.details?.error;
    console.log(`not ok ${data.name} (${data.file ?? ''})\n${error?.cause?.stack ?? error?.stack ?? error}`);
  }
}
console.log(`${files.length} files, ${passed} tests passed, ${failed} failed`);
if (failed > 0 || passed === 0) process.exitCode = 1;
