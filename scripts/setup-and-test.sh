#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: once in a normal
# build, then the Debian package of that build is made, installed and checked, and once
# more with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
export QT_QPA_PLATFORM=offscreen

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian package of that build, installed on this machine and checked as installed.
bash scripts/check-package.sh build

# Benchmarks, the browser page and the e-book in outside readers (epubcheck, pandoc) are
# checked in the first pass only.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSQA_SANITIZE=ON \
  -DSQA_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure -j "$jobs" \
  -LE 'browser|epubcheck'
