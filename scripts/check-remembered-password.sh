#!/usr/bin/env bash
# Starts Mirvo twice on a quiz with a password, on the X display in DISPLAY (such as one of
# xvfb-run), and prints for each start whether it asked for the password: "asked" or
# "not asked". When asked, it types the password into the prompt. Each start ends with
# Escape in the main window, whose caption is the quiz's title.
#   check-remembered-password.sh MIRVO QUIZ PASSWORD TITLE
set -euo pipefail
[ $# = 4 ] || { echo "usage: $0 MIRVO QUIZ PASSWORD TITLE" >&2; exit 2; }
mirvo="$1" quiz="$2" password="$3" title="$4"
tenths=300  # how long a window may take to show, in tenths of a second

fail() { echo "check-remembered-password: $*" >&2; exit 1; }

# The first shown window of process $1 whose caption is exactly $2, or nothing.
window_of() {
  xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1 || true
}

start_once() {
  "$mirvo" "$quiz" &
  local pid=$! asked="not asked" prompt="" main="" i
  # The prompt comes before the main window shows, or not at all.
  for ((i = 0; i < tenths; i++)); do
    prompt="$(window_of "$pid" password)"
    main="$(window_of "$pid" "$title")"
    [ -z "$prompt" ] && [ -z "$main" ] || break
    kill -0 "$pid" 2>/dev/null || fail "Mirvo ended before any window showed"
    sleep 0.1
  done
  if [ -n "$prompt" ]; then
    asked="asked"
    xdotool windowfocus --sync "$prompt"
    xdotool type --delay 30 "$password"
    xdotool key Return
  fi
  for ((i = 0; i < tenths; i++)); do
    [ -z "$main" ] || break
    main="$(window_of "$pid" "$title")"
    [ -n "$main" ] || sleep 0.1
  done
  [ -n "$main" ] || { kill "$pid"; fail "the window \"$title\" did not show"; }
  xdotool windowfocus --sync "$main"
  xdotool key Escape
  for ((i = 0; i < tenths; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not close Mirvo"; }
  wait "$pid" || fail "Mirvo ended with status $?"
  echo "$asked"
}

start_once
start_once
