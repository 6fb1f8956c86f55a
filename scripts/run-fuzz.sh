#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers and runs each for a bounded time
# from its checked-in seeds.
#   scripts/run-fuzz.sh [SECONDS] [TARGET...]
# SECONDS is per target (default 60); the targets are those tests/fuzz/CMakeLists.txt
# adds with sqa_add_fuzz_target, all of them by default. A crash, a sanitizer report (leaks
# included), a hang or a broken property fails the run, and the failing input is printed
# as hex. New inputs go to a scratch folder that is removed afterwards: the seed folders
# stay as they are.
# SQA_FUZZ_SEED (default 1) fixes libFuzzer's random seed, so that the test command tries
# the same inputs on every machine and a finding there is one here too; set it to 0 for a
# new seed each run, as an exploring run wants.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
seed="${SQA_FUZZ_SEED:-1}"
shift || true
wanted=("$@")

# Every option named: CMake keeps what an earlier configure of the folder chose.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSQA_BUILD_TESTS=ON -DSQA_BUILD_FUZZ=ON -DSQA_BUILD_GUI=OFF -DSQA_BUILD_BENCH=OFF \
  -DSQA_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

declare -A seeds_of=()
targets=()
while read -r target seeds; do
  seeds_of[$target]="$seeds"
  targets+=("$target")
done <build-fuzz/fuzz_targets.txt
if [ "${#wanted[@]}" -gt 0 ]; then
  for target in "${wanted[@]}"; do
    [ -n "${seeds_of[$target]:-}" ] || { echo "unknown fuzz target: $target" >&2; exit 2; }
  done
  targets=("${wanted[@]}")
fi
ninja -C build-fuzz "${targets[@]}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export LSAN_OPTIONS="suppressions=$PWD/tests/leak_suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"

summary=()
failed=0
for target in "${targets[@]}"; do
  work="$scratch/$target"
  mkdir -p "$work/corpus" "$work/found"
  echo "== fuzzing $target for ${seconds}s from ${seeds_of[$target]}"
  status=0
  "build-fuzz/tests/fuzz/$target" -seed="$seed" -max_total_time="$seconds" -timeout=30 -max_len=200000 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/found/" \
    "$work/corpus" "${seeds_of[$target]}" 2>&1 | tee "$work/log" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)"
  if [ "$status" = 0 ]; then
    summary+=("$target: ${runs:-?} runs, no finding")
    continue
  fi
  failed=1
  summary+=("$target: FAILED (exit $status) after ${runs:-?} runs")
  for input in "$work"/found/*; do
    [ -f "$input" ] || continue
    echo "== $target: failing input $(basename "$input"), $(stat -c %s "$input") bytes, as hex:"
    od -An -v -tx1 "$input"
  done
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
