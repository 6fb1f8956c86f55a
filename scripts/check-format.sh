#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes of it with the
# repository's .clang-format; names each such file and shows where.
#   scripts/check-format.sh          (clang-format -i FILE formats one)
# The sources are found in the tree itself, so that a tree without .git (a source tarball)
# and a machine without git are checked alike. What is not ours is left out: build folders
# (any folder that holds a CMakeCache.txt, whatever its name), the npm packages that the
# tests install, and .git.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(
  find . \( -type d \( -name .git -o -name node_modules -o -exec test -e '{}/CMakeCache.txt' \; \) \
    -prune \) -o -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.h' \
    -o -name '*.hh' -o -name '*.hpp' \) -printf '%P\0' | sort -z)
if [ "${#files[@]}" = 0 ]; then
  echo "no C++ sources found" >&2
  exit 2
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "not formatted: run clang-format -i on the files named above" >&2
  exit 1
fi
echo "${#files[@]} C++ sources formatted"
