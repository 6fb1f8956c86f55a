#!/usr/bin/env bash
# Installs what building, running and testing the kit needs on Debian 12.
# Safe to run again: it only installs packages that are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

want_test=0
[ "${1:-}" = "--test" ] && want_test=1

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libgl-dev libssl-dev
          libzip-dev libdeflate-dev libxml2-dev libsqlite3-dev libzstd-dev fonts-ipafont-gothic esbuild)
if [ "$want_test" = 1 ]; then
  # epubcheck and pandoc read the packaged book back, and unzip opens it for the browser;
  # zip is the package benchmark's baseline; clang builds the fuzz targets; clang-format
  # checks the sources' layout; Mnemosyne's own importer reads the export for it back.
  packages+=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format libxml2-utils epubcheck pandoc zip unzip
             mnemosyne
             desktop-file-utils shared-mime-info chromium
             nodejs npm xvfb xauth xdotool
             dpkg-dev lintian appstream man-db groff-base xdg-utils file)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm may come from outside Debian's packages on some machines: keep those.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$want_test" = 1 ] && [ -f tests/browser/package.json ]; then
  (cd tests/browser && { { [ -d node_modules/playwright-core ] && [ -d node_modules/axe-core ] &&
                         [ -d node_modules/ts-fsrs ]; } || npm ci --no-audit --no-fund; })
fi
# Readers and writers of Anki packages that nobody here wrote, for the exchange's tests.
if [ "$want_test" = 1 ] && [ -f tests/exchange/package.json ]; then
  (cd tests/exchange && { { [ -d node_modules/anki-apkg-export ] && [ -d node_modules/anki-reader ] &&
    [ -d node_modules/genanki-js ]; } || npm ci --no-audit --no-fund; })
fi
# Ace by DAISY checks the book in Debian's Chromium: its Puppeteer must not fetch another.
# Its packages declare Node 20, and npm warns (EBADENGINE) on Debian 12's Node 18; it runs
# there all the same, its checks included.
if [ "$want_test" = 1 ] && [ -f tests/ace/package.json ]; then
  (cd tests/ace && { [ -x node_modules/.bin/ace-cli ] ||
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund; })
fi
