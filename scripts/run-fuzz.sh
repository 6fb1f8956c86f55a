#!/usr/bin/env bash
# Builds the loader's fuzz target with clang and the sanitizers and runs it for a bounded
# time (seconds, default 60). New inputs go to tests/fuzz/corpus-work, which git ignores;
# the small seed corpus in tests/fuzz/corpus stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSQA_BUILD_FUZZ=ON -DSQA_BUILD_GUI=OFF \
  -DSQA_BUILD_BENCH=OFF -DSQA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz quiz_loader_fuzz
mkdir -p tests/fuzz/corpus-work
build-fuzz/tests/fuzz/quiz_loader_fuzz -max_total_time="$seconds" -max_len=200000 \
  -rss_limit_mb=4096 -print_final_stats=1 tests/fuzz/corpus-work tests/fuzz/corpus
