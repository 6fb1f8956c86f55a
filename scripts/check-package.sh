#!/usr/bin/env bash
# Makes the Debian package from a finished build (default: build/), installs it on this
# machine with apt-get, and checks the kit as installed: the programs answer --version,
# zandel-cli creates the example folder's outputs, a quiz file opens in Mirvo, the manual
# pages and the software-centre entry are in place, lintian finds no error, an ordinary
# user's Mirvo remembers a password, and apt-get remove leaves no file of ours behind.
# Every check looks at the files the package installed, never at a whole folder, so other
# programs on the machine cannot fail it.
# Runs as root (or through sudo), as CI does. The package and the example's outputs are
# made in a scratch folder, and the ordinary user is made for the check and deleted after
# it; a package that was not installed before is removed again.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
sudo_cmd=""
[ "$(id -u)" = 0 ] || sudo_cmd="sudo"

work="$(mktemp -d)"
chmod 755 "$work"  # apt reads the package as its own unprivileged user
installed_here=""
user=""
finish() {
  if [ -n "$user" ]; then
    $sudo_cmd userdel --remove "$user" 2>/dev/null || true
  fi
  # The check's own apt-get remove may have taken it away already.
  if [ -n "$installed_here" ] && dpkg-query -W "$installed_here" >/dev/null 2>&1; then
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
# What the package installed: every later check looks at these files only.
mapfile -t installed < <(dpkg-query -L "$name")
installed_matching() { printf '%s\n' "${installed[@]}" | grep -E "$1" || true; }

echo "== installed programs"
for program in Mirvo Zandel zandel-cli; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not in /usr/bin"
  answer="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)"
  [ "$answer" = "$program $version" ] || fail "$program --version said: $answer"
done
cp -r examples/vocab "$work/vocab"
answer="$(SQA_CODEPAGE=1252 zandel-cli "$work/vocab")"
# "Created." is the first line; what was written and where follow it.
[ "${answer%%$'\n'*}" = "Created." ] || fail "zandel-cli on the example folder said: $answer"
for output in e_vocab.sqa vocab.html epub/mimetype epub/META-INF/container.xml; do
  [ -s "$work/vocab/$output" ] || fail "zandel-cli did not write $output"
done

echo "== desktop"
default="$(xdg-mime query default application/x-sqa-quiz)"
[ "$default" = "mirvo.desktop" ] || fail "a quiz file opens with '$default', not mirvo.desktop"
mapfile -t entries < <(installed_matching '^/usr/share/applications/[^/]+\.desktop$')
[ "${#entries[@]}" = 2 ] || fail "the package holds ${#entries[@]} menu entries, not 2"
desktop-file-validate "${entries[@]}"
mapfile -t metainfo < <(installed_matching '^/usr/share/metainfo/[^/]+\.metainfo\.xml$')
[ "${#metainfo[@]}" = 1 ] || fail "the package holds ${#metainfo[@]} software-centre entries, not 1"
appstreamcli validate --no-net "${metainfo[@]}"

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
echo "== remembered passwords, as an ordinary user"
user="sqa-check-$$"
$sudo_cmd useradd --create-home --shell /bin/sh "$user"
home="$(getent passwd "$user" | cut -d: -f6)"
printf 'QA  Locked quiz\nsecret\nq1\na1\n' >"$work/locked.sqa"
cp scripts/check-remembered-password.sh "$work/"
chmod 644 "$work/locked.sqa"
chmod 755 "$work/check-remembered-password.sh"
# A clean environment, as a login would give: HOME, and no XDG_STATE_HOME.
answers="$($sudo_cmd runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin \
  LANG=C.UTF-8 xvfb-run --auto-servernum --server-args='-nolisten tcp' \
  "$work/check-remembered-password.sh" /usr/bin/Mirvo "$work/locked.sqa" secret "Locked quiz")"
[ "$answers" = "$(printf 'asked\nnot asked')" ] ||
  fail "Mirvo's two starts on a quiz with a password: $(echo $answers) (expected: asked, not asked)"
remembered="$home/.local/state/mirvo/Mirvops"
[ "$($sudo_cmd stat -c '%a %U' "$remembered")" = "600 $user" ] ||
  fail "$remembered is not the user's own: $($sudo_cmd stat -c '%a %U' "$remembered")"
[ "$($sudo_cmd stat -c '%a' "$(dirname "$remembered")")" = 700 ] ||
  fail "$(dirname "$remembered") is not the user's own"
echo "asked once, remembered in $remembered"

echo "== apt-get remove"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get remove -y -q -o DPkg::Lock::Timeout=300 "$name" >/dev/null
for path in "${installed[@]}" /usr/bin/Mirvops "/usr/share/doc/$name"; do
  # Folders such as /usr/bin stay for the other packages; the package's own go.
  [ "$path" != "/usr/share/doc/$name" ] && [ -d "$path" ] && [ ! -L "$path" ] && continue
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "apt-get remove left $path behind"
done
leftover="$(find /usr -xdev -name Mirvops -print -quit)"
[ -z "$leftover" ] || fail "a remembered-passwords file outside the user's home: $leftover"
echo "nothing of ours is left outside the user's home"
if [ -z "$installed_here" ]; then
  # It was installed before this check: put it back.
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >/dev/null
fi
echo "The package installs and works: $name $version"
