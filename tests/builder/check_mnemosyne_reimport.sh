#!/usr/bin/env bash
# Exports a folder as an Anki package, edits it (a card added before the others, an answer
# changed) and exports it again at a later time over the first package; Mnemosyne imports
# both packages into one data folder and must hold each card once, as the second package
# has it, the new card after the others.
#   check_mnemosyne_reimport.sh ZANDEL_CLI EXPECTED_FILE
set -euo pipefail
cli="$1"
expected="$2"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/deck"
printf 'QAU deck\n\none\n1\ntwo\n2\n' >"$scratch/deck/a.sqa"
# The second export replaces the first package, whose ids its cards keep.
SOURCE_DATE_EPOCH=1700000000 "$cli" --export apkg "$scratch/deck" --output "$scratch/deck.apkg"
cp "$scratch/deck.apkg" "$scratch/first.apkg"
printf 'QAU deck\n\nzero\n0\none\n1\ntwo\nTWO\n' >"$scratch/deck/a.sqa"
SOURCE_DATE_EPOCH=1700100000 "$cli" --export apkg "$scratch/deck" --output "$scratch/deck.apkg"
cp "$scratch/deck.apkg" "$scratch/second.apkg"
HOME="$scratch" QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$here/mnemosyne_read_back.py" \
  "$scratch/first.apkg:$scratch/second.apkg" "$expected" "$scratch/mnemosyne-data" Anki2
