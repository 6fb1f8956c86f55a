#!/usr/bin/env bash
# Makes the Debian package from a finished build (default: build/), installs it on this
# machine with apt-get, and checks the kit as installed: the programs answer --version,
# zandel-cli creates the example folder's outputs, a quiz file opens in Mirvo, the manual
# pages and the software-centre entry are in place, and lintian finds no error.
# Runs as root (or through sudo), as CI does. The package and the example's outputs are
# made in a scratch folder; a package that was not installed before is removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
sudo_cmd=""
[ "$(id -u)" = 0 ] || sudo_cmd="sudo"

work="$(mktemp -d)"
chmod 755 "$work"  # apt reads the package as its own unprivileged user
installed_here=""
finish() {
  if [ -n "$installed_here" ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$installed_here" >/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT

fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb="$(echo "$work"/package/*.deb)"
[ -f "$deb" ] || fail "cpack made no package"
name="$(dpkg-deb -f "$deb" Package)"
version="$(dpkg-deb -f "$deb" Version)"
echo "Package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends Recommends

echo "== lintian"
# lintian exits non-zero on an error; warnings and notes are shown but let the check pass.
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "== apt-get install"
dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
  installed_here="$name"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >/dev/null

echo "== installed programs"
for program in Mirvo Zandel zandel-cli; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not in /usr/bin"
  answer="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)"
  [ "$answer" = "$program $version" ] || fail "$program --version said: $answer"
done
cp -r examples/vocab "$work/vocab"
answer="$(SQA_CODEPAGE=1252 zandel-cli "$work/vocab")"
[ "$answer" = "Created." ] || fail "zandel-cli on the example folder said: $answer"
for output in e_vocab.sqa vocab.html epub/mimetype epub/META-INF/container.xml; do
  [ -s "$work/vocab/$output" ] || fail "zandel-cli did not write $output"
done

echo "== desktop"
default="$(xdg-mime query default application/x-sqa-quiz)"
[ "$default" = "mirvo.desktop" ] || fail "a quiz file opens with '$default', not mirvo.desktop"
desktop-file-validate /usr/share/applications/mirvo.desktop /usr/share/applications/zandel.desktop
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml

echo "== manual pages"
man_dir=/usr/share/man/man1
# Slim images tell dpkg to leave manual pages out; there the package's own copies are read.
if grep -qs '^path-exclude=*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  echo "(dpkg leaves manual pages out on this machine: checking the package's copies)"
  dpkg-deb -x "$deb" "$work/unpacked"
  man_dir="$work/unpacked/usr/share/man/man1"
fi
for page in Mirvo Zandel zandel-cli; do
  if [ "$man_dir" = /usr/share/man/man1 ]; then
    file="$(man -w "$page")"
  else
    file="$man_dir/$page.1.gz"
  fi
  [ "$file" = "$man_dir/$page.1.gz" ] && [ -f "$file" ] || fail "man $page finds '$file'"
  warnings="$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done
echo "The package installs and works: $name $version"
