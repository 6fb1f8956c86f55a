#!/usr/bin/env bash
# Makes one packaged book with zandel-cli and checks it with readers nobody here wrote:
# epubcheck must find nothing at all, and pandoc must read the pages in drill order.
#   check_epub_package.sh CLI CASE
# CASE: empty (0 cards, folder "C# basics"), one (1 card, "100% sure"), hostile (25
# cards with hostile texts, "Q&A <x>"), limit (6001 cards).
set -euo pipefail
cli=$1
case_name=$2
epubcheck_jar=${EPUBCHECK_JAR:-/usr/share/java/epubcheck.jar}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes a "U" quiz file of cards q<i>/a<i> for i in FIRST..LAST.
numbered_cards() {
    { printf 'QAU numbered\n\n'
      awk -v first="$1" -v last="$2" 'BEGIN { for (i = first; i <= last; i++) print "q" i "\na" i }'
    } > "$3"
}

case "$case_name" in
  empty) folder="$work/C# basics"; mkdir "$folder"; printf 'QAU none\n\n' > "$folder/none.sqa"; cards=0 ;;
  one) folder="$work/100% sure"; mkdir "$folder"; numbered_cards 1 1 "$folder/one.sqa"; cards=1 ;;
  hostile)
    folder="$work/Q&A <x>"; mkdir "$folder"; cards=25
    numbered_cards 1 18 "$folder/a.sqa"
    # Seven more: markup that must not run, broken markup, bytes XML cannot hold, and
    # Japanese in the legacy code page (CP932) next to CP932 bytes in a UTF-8 file.
    { printf 'QAU hostile\n\n'
      printf '%s\n' '<script>alert(1)</script>' '<img src=x onerror=alert(1)>' \
        '<b>open <i>never closed' 'Q&A & ]]> </span> <div' 'ctl'
      printf 'a\001b\037c\033d\n'
      printf '<ruby>\xe6\xbc\xa2<rt>kan</rt></ruby> <span style="x">s</span>\n'
      printf 'raw cp932 \x93\xfa\x96\x7b\n'
      printf '%s\n' '<p>para</p>' '<a href="javascript:x">link</a>'
    } > "$folder/b.sqa"
    { printf 'QA  cp932\n\n'; printf '\x93\xfa\x96\x7b\x8c\xea\n\x82\xc9\x82\xd9\x82\xf1\x82\xb2\n'; } \
      > "$folder/c.sqa"
    export SQA_CODEPAGE=CP932 ;;
  limit) folder="$work/limit"; mkdir "$folder"; numbered_cards 1 6001 "$folder/all.sqa"; cards=6001 ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac

"$cli" "$folder" >/dev/null
book="$folder/$(basename "$folder").epub"

report=$(java -jar "$epubcheck_jar" "$book" 2>&1) || { echo "$report" >&2; exit 1; }
if ! grep -q 'Validating using EPUB version 3' <<<"$report" ||
   ! grep -q 'Messages: 0 fatals / 0 errors / 0 warnings / 0 infos' <<<"$report"; then
    echo "$report" >&2
    exit 1
fi
echo "epubcheck: no messages ($cards cards)"

[ "$case_name" = limit ] && exit 0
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
