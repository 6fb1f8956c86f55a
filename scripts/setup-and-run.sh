#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer on the bundled example quiz.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSQA_BUILD_TESTS=OFF -DSQA_BUILD_BENCH=OFF
cmake --build build
exec build/viewer/Mirvo examples/animals.sqa
