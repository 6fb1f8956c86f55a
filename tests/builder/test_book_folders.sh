# Source folders of the books that the readers' tests check, shared by those tests.
#   make_book_folder WORK CASE: makes the folder under WORK and sets `folder` and `cards`.
# CASE: empty (0 cards, folder "C# basics"), one (1 card, "100% sure"), hostile (25
# cards with hostile texts and each side's language declared, "Q&A <x>"), limit (6001 cards), ruby (one card for each shape
# of tests/data/builder/ruby_shapes.txt, given as RUBY_SHAPES).

# Writes a "U" quiz file of cards q<i>/a<i> for i in FIRST..LAST.
numbered_cards() {
    { printf 'QAU numbered\n\n'
      awk -v first="$1" -v last="$2" 'BEGIN { for (i = first; i <= last; i++) print "q" i "\na" i }'
    } > "$3"
}

make_book_folder() {
    local work=$1
    case "$2" in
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
        # Each side in a language of its own, as the folder's settings file declares.
        printf 'questions: ja\nanswers: en-GB\n' > "$folder/sqa-languages.txt"
        export SQA_CODEPAGE=CP932 ;;
      limit) folder="$work/limit"; mkdir "$folder"; numbered_cards 1 6001 "$folder/all.sqa"; cards=6001 ;;
      ruby)
        folder="$work/ruby"; mkdir "$folder"
        { printf 'QAU ruby shapes\n\n'
          grep -v '^#' "${RUBY_SHAPES:?RUBY_SHAPES must name the table of ruby shapes}" |
            cut -f1 | awk '{ print; print "shape " NR }'
        } > "$folder/ruby.sqa"
        cards=$(grep -c -v '^#' "$RUBY_SHAPES") ;;
      *) echo "unknown case: $2" >&2; return 2 ;;
    esac
}
