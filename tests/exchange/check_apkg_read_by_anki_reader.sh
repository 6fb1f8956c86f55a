#!/usr/bin/env bash
# Our package read by a reader that nobody here wrote (anki-reader): every card with its
# sides as the note type's template renders them, in the drill order; card ids that are
# the times the quiz files were written, never later than now, counting up in the drill
# order; a second export over the first keeps every card's ids and gives a new card one of
# its file's time.
set -euo pipefail
node=$1
cli=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
folder="$scratch/vocab"
mkdir "$folder"
printf 'QAU Verbs\n\nmanger\nto eat\n<b>aller</b>\nto go<br>(irregular)\n' >"$folder/b.sqa"
printf 'QAU Nouns\n\n{{c1::Paris}} typed\nliteral\na &lt; b\nshown as text\n' >"$folder/a.sqa"
touch -d '2024-03-01 10:00:00 UTC' "$folder/a.sqa"
touch -d '2031-01-01 00:00:00 UTC' "$folder/b.sqa"  # a clock set wrong once
before=$(date +%s)
"$cli" --export apkg "$folder" >/dev/null
after=$(date +%s)
read_back() { "$node" "$here/read_apkg.mjs" "$folder/vocab.apkg"; }
first=$(read_back)
sides=$(printf '%s\n' "$first" | cut -f1,4,5)
want=$(printf 'vocab\t%s\t%s\n' "{{c1::Paris}} typed" "literal" "a &lt; b" "shown as text" \
  "manger" "to eat" "<b>aller</b>" "to go<br/>(irregular)")
if [ "$sides" != "$want" ]; then
  printf 'anki-reader read:\n%s\nexpected:\n%s\n' "$sides" "$want" >&2
  exit 1
fi
ids=$(printf '%s\n' "$first" | cut -f2)
# The first file's cards carry its time; the other file's, touched to the future, now.
[ "$(printf '%s\n' "$ids" | head -n 1)" = 1709287200000 ] || { echo "ids: $ids" >&2; exit 1; }
printf '%s\n' "$ids" | sort -n -c || { echo "ids not in drill order: $ids" >&2; exit 1; }
last=$(printf '%s\n' "$ids" | tail -n 1)
if [ "$last" -lt $((before * 1000)) ] || [ "$last" -gt $((after * 1000 + 999)) ]; then
  echo "the last id $last is not the time of the export ($before to $after)" >&2
  exit 1
fi
# An edit: a card added before the others. The package it replaces keeps the other ids.
printf 'QAU Nouns\n\nzero\n0\n{{c1::Paris}} typed\nliteral\na &lt; b\nshown as text\n' \
  >"$folder/a.sqa"
"$cli" --export apkg "$folder" >/dev/null
second=$(read_back)
kept=$(printf '%s\n' "$second" | grep -v $'\tzero\t' | cut -f2,4)
if [ "$kept" != "$(printf '%s\n' "$first" | cut -f2,4)" ]; then
  printf 'ids after the edit:\n%s\nexpected:\n%s\n' "$second" "$first" >&2
  exit 1
fi
new=$(printf '%s\n' "$second" | grep $'\tzero\t' | cut -f2)
[ "$new" -gt "$last" ] || { echo "the new card's id $new is not after $last" >&2; exit 1; }
echo "read back in drill order, ids as written"
