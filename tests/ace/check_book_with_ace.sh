#!/usr/bin/env bash
# Makes one packaged book with zandel-cli and checks it with Ace by DAISY, the checker
# that publishers and book stores use for accessibility: no violation of any impact, and
# no accessibility metadata missing but the certifier's credential and report, which the
# kit cannot truthfully give.
#   check_book_with_ace.sh CLI CASE   (CASE: one of tests/builder/test_book_folders.sh)
set -euo pipefail
cli=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
ace=$here/node_modules/.bin/ace-cli
if [ ! -x "$ace" ]; then
    echo "$ace is missing: run scripts/install-deps.sh --test" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$here/../builder/test_book_folders.sh"
make_book_folder "$work" "$case_name"

"$cli" "$folder" >/dev/null
book="$folder/$(basename "$folder").epub"

# Ace runs its checks in Debian's Chromium; it never downloads one of its own.
status=0
PUPPETEER_EXECUTABLE_PATH=${PUPPETEER_EXECUTABLE_PATH:-/usr/bin/chromium} \
    "$ace" --exit --silent --force --outdir "$work/report" "$book" >"$work/ace.log" 2>&1 ||
    status=$?
# Exit 2 means violations, which the report lists; anything else but 0 is a failed run.
if [ "$status" != 0 ] && [ "$status" != 2 ]; then
    echo "ace-cli failed ($status):" >&2
    cat "$work/ace.log" >&2
    exit 1
fi
node "$here/check_ace_report.mjs" "$work/report/report.json"
echo "Ace: no violations ($cards cards)"
