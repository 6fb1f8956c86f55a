#!/usr/bin/env bash
# Fails when a C++ source that git tracks differs from what clang-format makes of it with the
# repository's .clang-format; names each such file and shows where.
#   scripts/check-format.sh          (clang-format -i FILE formats one)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.cxx' '*.h' '*.hh' '*.hpp')
if [ "${#files[@]}" = 0 ]; then
  echo "no C++ sources found" >&2
  exit 2
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "not formatted: run clang-format -i on the files named above" >&2
  exit 1
fi
echo "${#files[@]} C++ sources formatted"
