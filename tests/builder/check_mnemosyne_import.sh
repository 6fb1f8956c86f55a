#!/usr/bin/env bash
# Exports a folder for Mnemosyne (or as an Anki package) and has Mnemosyne's own importer
# read it back.
#   check_mnemosyne_import.sh ZANDEL_CLI SOURCE_FOLDER EXPECTED_FILE [mnemosyne|apkg [NAME]]
# NAME is the folder's name in the export (vocab unless given).
set -euo pipefail
cli="$1"
source_folder="$2"
expected="$3"
format="${4:-mnemosyne}"
name="${5:-vocab}"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/$name"
cp "$source_folder"/*.sqa "$scratch/$name/"
"$cli" --export "$format" "$scratch/$name"
case "$format" in
  mnemosyne) file="$scratch/$name/$name.mnemosyne.txt"; importer=Tsv ;;
  apkg) file="$scratch/$name/$name.apkg"; importer=Anki2 ;;
  *) echo "unknown format $format" >&2; exit 2 ;;
esac
# Mnemosyne keeps its settings in the data folder and below HOME: both in the scratch folder.
HOME="$scratch" QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$here/mnemosyne_read_back.py" \
  "$file" "$expected" "$scratch/mnemosyne-data" "$importer"
