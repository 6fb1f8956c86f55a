#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers and runs each for a bounded time.
#   scripts/run-fuzz.sh [SECONDS] [TARGET...]
# SECONDS is per target (default 60); the targets are quiz_loader_fuzz (the viewer's
# loader), builder_input_fuzz (the builder's create), card_markup_fuzz (the e-book's
# card sanitiser) and deck_import_fuzz (the import's reader of other programs' decks), all
# four by default. New inputs go
# to tests/fuzz/corpus-work/TARGET, which git ignores; the seed corpora stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(quiz_loader_fuzz builder_input_fuzz card_markup_fuzz deck_import_fuzz)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSQA_BUILD_FUZZ=ON -DSQA_BUILD_GUI=OFF \
  -DSQA_BUILD_BENCH=OFF -DSQA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz "${targets[@]}"
for target in "${targets[@]}"; do
  case "$target" in
    quiz_loader_fuzz) seeds=(tests/fuzz/corpus) ;;
    builder_input_fuzz) seeds=() ;;
    card_markup_fuzz) seeds=(tests/fuzz/card-corpus) ;;
    deck_import_fuzz) seeds=(tests/fuzz/deck-corpus) ;;
    *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
  esac
  mkdir -p "tests/fuzz/corpus-work/$target"
  "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -max_len=200000 \
    -rss_limit_mb=4096 -print_final_stats=1 "tests/fuzz/corpus-work/$target" "${seeds[@]}"
done
