#!/usr/bin/env bash
# Runs zandel-cli on copies of a source folder under names that need escaping in markup
# or percent-encoding in links, then checks every XML and XHTML file of each EPUB tree
# with xmllint.
set -euo pipefail
cli=$1
xmllint=$2
sources=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in 'Q&A <"set">' 'C# basics' '100% sure' 'what?' 'Q&A <x>'; do
    folder="$work/$name"
    cp -R "$sources" "$folder"
    "$cli" "$folder" >/dev/null

    checked=0
    while IFS= read -r -d '' file; do
        "$xmllint" --noout --nonet "$file"
        checked=$((checked + 1))
    done < <(find "$folder/epub" -type f \( -name '*.xml' -o -name '*.html' -o -name '*.ncx' \
        -o -name '*.opf' -o -name '*.xpgt' \) -print0)

    if [ "$checked" -lt 5 ]; then
        echo "$name: only $checked files were checked" >&2
        exit 1
    fi
    echo "$name: $checked files well-formed"
done
