#!/usr/bin/env bash
# A legacy package written by a second writer that nobody here wrote (genanki-js): every
# deck a quiz file, each card with the sides that its note type's template shows, Cloze
# notes by number, typed Cloze syntax in a standard note as typed, nothing else said.
set -euo pipefail
node=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$node" "$here/make_genanki_apkg.mjs" "$scratch/places.apkg"
folder="$scratch/decks"
out=$("$cli" --import "$scratch/places.apkg" "$folder")
expected="Imported 7 cards to 2 quiz files: $folder/Lang - German.sqa (4 cards), $folder/Places.sqa (3 cards).
Decks split into files: 2 decks, one quiz file each, as a quiz file has no decks.
Reverse cards added: 1 card, each asking for a note's front from its back."
if [ "$out" != "$expected" ]; then
  printf 'import said:\n%s\nexpected:\n%s\n' "$out" "$expected" >&2
  exit 1
fi
check() {
  local file=$1
  shift
  local want got
  want=$(printf '%s\n' "$@")
  got=$(cat "$file")
  if [ "$got" != "$want" ]; then
    printf '%s:\n%s\nexpected:\n%s\n' "$file" "$got" "$want" >&2
    exit 1
  fi
}
check "$folder/Lang - German.sqa" "QAU+Lang::German" "" "Hund" "dog" "cat" "Katze" "Haus" \
  "house" "house" "Haus"
check "$folder/Places.sqa" "QAU+Places" "" "[…] is in France" "Paris is in France<br>capital" \
  "Paris is in […]" "Paris is in France<br>capital" "{{c1::Rome}} typed" "stays as typed"
echo "imported as its templates show"
