#!/usr/bin/env bash
# Makes one packaged book with zandel-cli and checks it with readers nobody here wrote:
# epubcheck must find nothing at all, and pandoc must read the pages in drill order.
#   check_epub_package.sh CLI CASE
# CASE: one of tests/builder/test_book_folders.sh; pandoc reads every book but those of
# the limit and of the ruby shapes.
set -euo pipefail
cli=$1
case_name=$2
epubcheck_jar=${EPUBCHECK_JAR:-/usr/share/java/epubcheck.jar}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/test_book_folders.sh"
make_book_folder "$work" "$case_name"

"$cli" "$folder" >/dev/null
book="$folder/$(basename "$folder").epub"

report=$(java -jar "$epubcheck_jar" "$book" 2>&1) || { echo "$report" >&2; exit 1; }
if ! grep -q 'Validating using EPUB version 3' <<<"$report" ||
   ! grep -q 'Messages: 0 fatals / 0 errors / 0 warnings / 0 infos' <<<"$report"; then
    echo "$report" >&2
    exit 1
fi
echo "epubcheck: no messages ($cards cards)"

case "$case_name" in limit | ruby) exit 0 ;; esac
text=$(pandoc -f epub -t plain "$book")
# Page p shows card p-1 (question, answer) and then the question of card p.
expected=$(awk -v n="$cards" 'BEGIN { for (p = 1; p <= n + 1; p++) {
    if (p > 1) print "q" (p - 1) "\na" (p - 1); if (p <= n) print "q" p } }')
[ "$case_name" = hostile ] && expected=$(awk 'BEGIN { for (p = 1; p <= 19; p++) {
    if (p > 1) print "q" (p - 1) "\na" (p - 1); if (p <= 18) print "q" p } }')
actual=$(grep -xE '[qa][0-9]+' <<<"$text" || true)
if [ "$actual" != "$expected" ]; then
    echo "pandoc reads the numbered cards in another order:" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    exit 1
fi
if [ "$case_name" = hostile ]; then
    for typed in '<script>alert(1)</script>' '<img src=x onerror=alert(1)>' 'Q&A & ]]>' \
                 $'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e' '<a href="javascript:x">link</a>'; do
        grep -qF -- "$typed" <<<"$text" || { echo "pandoc does not show: $typed" >&2; exit 1; }
    done
fi
echo "pandoc: $(grep -c . <<<"$actual") card lines in drill order"
