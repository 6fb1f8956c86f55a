#!/usr/bin/env bash
# Exports a folder for Mnemosyne and has Mnemosyne's own importer read it back.
#   check_mnemosyne_import.sh ZANDEL_CLI SOURCE_FOLDER EXPECTED_FILE
set -euo pipefail
cli="$1"
source_folder="$2"
expected="$3"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/vocab"
cp "$source_folder"/*.sqa "$scratch/vocab/"
"$cli" --export mnemosyne "$scratch/vocab"
# Mnemosyne keeps its settings in the data folder and below HOME: both in the scratch folder.
HOME="$scratch" QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$here/mnemosyne_read_back.py" \
  "$scratch/vocab/vocab.mnemosyne.txt" "$expected" "$scratch/mnemosyne-data"
