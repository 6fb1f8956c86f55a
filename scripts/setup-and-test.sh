#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: once in a normal
# build, then the Debian package of that build is made, installed and checked, and once
# more with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer. Then each fuzz
# target runs for a bounded time, and every C++ source must be formatted.
# A missing test tool stops the configure (SQA_REQUIRE_TEST_TOOLS): a half-failed install
# cannot pass with fewer tests. Each configure names every option the pass relies on, since
# CMake keeps what an earlier configure of the same folder chose (scripts/setup-and-run.sh
# builds build/ without tests), and every ctest fails when it finds no test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
export QT_QPA_PLATFORM=offscreen

jobs=$(nproc)
tested=(-DSQA_BUILD_TESTS=ON -DSQA_BUILD_GUI=ON -DSQA_BUILD_FUZZ=OFF -DSQA_REQUIRE_TEST_TOOLS=ON)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSQA_SANITIZE=OFF \
  -DSQA_BUILD_BENCH=ON "${tested[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
# The Debian package of that build, installed on this machine and checked as installed.
bash scripts/check-package.sh build

# Benchmarks, the browser page and the e-book in outside readers (epubcheck, pandoc) are
# checked in the first pass only. A leak fails a test, unless it is one of the outside
# libraries' that tests/leak_suppressions.txt names.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSQA_SANITIZE=ON \
  -DSQA_BUILD_BENCH=OFF "${tested[@]}"
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/leak_suppressions.txt:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs" -LE 'browser|epubcheck'

bash scripts/run-fuzz.sh 60
bash scripts/check-format.sh
