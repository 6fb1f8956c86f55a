#!/usr/bin/env bash
# A legacy package written by anki-apkg-export: imported into a folder that does not exist
# yet, every report line as expected, the cards as the package holds them, and the folder
# then created into a book.
set -euo pipefail
node=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$node" "$here/make_apkg.js" "$scratch/verbs.apkg" 2>/dev/null
folder="$scratch/new/vocab"
out=$("$cli" --import "$scratch/verbs.apkg" "$folder")
expected="Imported 4 cards to $folder/French - Verbs.sqa.
Tags dropped: 1 note had tags, which a quiz file does not hold.
Media dropped: 1 image or sound, as a quiz file holds text only."
if [ "$out" != "$expected" ]; then
  printf 'import said:\n%s\nexpected:\n%s\n' "$out" "$expected" >&2
  exit 1
fi
quiz=$(cat "$folder/French - Verbs.sqa")
expected_quiz=$(printf '%s\n' "QAU+French::Verbs" "" "manger" "to eat" "<b>aller</b>" \
  "to go<br>(irregular)" "&lt;b> is bold" "shown as text" "être " "to be")
if [ "$quiz" != "$expected_quiz" ]; then
  printf 'quiz file:\n%s\nexpected:\n%s\n' "$quiz" "$expected_quiz" >&2
  exit 1
fi
created=$(cd "$folder" && "$cli" "$folder")
# "Created." is the first line; what was written and where follow it.
[ "${created%%$'\n'*}" = "Created." ] || { echo "create said: $created" >&2; exit 1; }
# The reference that showed as text in Anki shows as the same text in the browser page.
grep -q '&amp;lt;b&gt; is bold\|&lt;b&gt; is bold' "$folder/vocab.html" ||
  { echo "the page does not show <b> as text" >&2; exit 1; }
echo "imported and created"
