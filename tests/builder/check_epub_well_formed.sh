#!/usr/bin/env bash
# Runs zandel-cli on a copy of a source folder whose name needs escaping in markup, then
# checks every XML and XHTML file of the EPUB tree with xmllint.
set -euo pipefail
cli=$1
xmllint=$2
sources=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/Q&A <\"set\">"
cp -R "$sources" "$folder"
"$cli" "$folder" >/dev/null

checked=0
while IFS= read -r -d '' file; do
    "$xmllint" --noout --nonet "$file"
    checked=$((checked + 1))
done < <(find "$folder/epub" -type f \( -name '*.xml' -o -name '*.html' -o -name '*.ncx' \
    -o -name '*.opf' -o -name '*.xpgt' \) -print0)

if [ "$checked" -lt 5 ]; then
    echo "only $checked files were checked" >&2
    exit 1
fi
echo "$checked files well-formed"
