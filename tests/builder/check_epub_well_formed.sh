#!/usr/bin/env bash
# Runs zandel-cli on copies of a source folder under names that need escaping in markup
# or percent-encoding in links, and on the hostile cards of the packaged book's tests
# (markup that would run or load, broken markup, control bytes, "]]>", bytes that are not
# UTF-8), then checks every XML and XHTML file of each EPUB tree with xmllint.
set -euo pipefail
cli=$1
xmllint=$2
sources=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_tree() {
    local folder=$1
    "$cli" "$folder" >/dev/null
    local checked=0
    while IFS= read -r -d '' file; do
        "$xmllint" --noout --nonet "$file"
        checked=$((checked + 1))
    done < <(find "$folder/epub" -type f \( -name '*.xml' -o -name '*.html' -o -name '*.ncx' \
        -o -name '*.opf' -o -name '*.xpgt' \) -print0)

    if [ "$checked" -lt 5 ]; then
        echo "$(basename "$folder"): only $checked files were checked" >&2
        exit 1
    fi
    echo "$(basename "$folder"): $checked files well-formed"
}

for name in 'Q&A <"set">' 'C# basics' '100% sure' 'what?' 'Q&A <x>'; do
    cp -R "$sources" "$work/$name"
    check_tree "$work/$name"
done

source "$(dirname "$0")/test_book_folders.sh"
mkdir "$work/hostile"
make_book_folder "$work/hostile" hostile
check_tree "$folder"
