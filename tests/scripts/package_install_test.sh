#!/usr/bin/env bash
# The Debian package as a user gets it, built with cpack from a built tree.
# Checks the package itself (name, section, dependencies, maintainer scripts,
# commands, menu entries, manual pages, changelog, copyright), then has a user
# work with it (package_user_checks.sh: the README's commands from the home
# folder, the user's folder, Vantrel under Xvfb) and checks that not one
# installed file changed.
#
# By default the package is unpacked into a scratch root with dpkg -x and
# used by the current user with a scratch home: nothing outside the scratch
# folder changes. With --system (root only; CI) it is installed for real with
# apt-get, used by a fresh user made for the run, checked with dpkg -V and
# lintian (an error fails), purged, and nothing of it may be left under /usr;
# the user goes again at the end.
# Usage: package_install_test.sh [--system] BUILD_DIR
set -euo pipefail
system=false
if [ "${1:-}" = --system ]; then
  system=true
  shift
fi
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_package_test.XXXXXX")
account=""
cleanup() {
  if [ -n "$account" ]; then userdel --remove "$account" 2>/dev/null || true; fi
  chmod -R u+w "$scratch"
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

if $system; then
  [ "$(id -u)" -eq 0 ] || fail "--system installs the package: run it as root"
  command -v lintian >/dev/null || fail "--system runs lintian: apt-get install lintian"
  ! dpkg-query -W vantrel >/dev/null 2>&1 ||
    fail "a vantrel package is installed already; remove it first (apt-get purge vantrel)"
fi

step "building the package"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, got: ${debs[*]:-none}"
deb=${debs[0]}
upstream=$(grep -o 'CPACK_PACKAGE_VERSION "[^"]*"' "$build/CPackConfig.cmake" | cut -d'"' -f2)
version=$(dpkg-deb -f "$deb" Version)
[[ $version == "$upstream"-[0-9]* ]] || fail "version $version is not $upstream with a Debian revision"
[ "$(basename "$deb")" = "vantrel_${version}_amd64.deb" ] ||
  fail "package named $(basename "$deb"), not vantrel_${version}_amd64.deb"
echo "$(basename "$deb")"

step "the control fields and maintainer scripts"
dpkg-deb -f "$deb" Section Priority Depends
[ "$(dpkg-deb -f "$deb" Section)" = misc ] || fail "the section is not misc"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-liberation espeak-ng-data qt6-qpa-plugins libqt6widgets6 \
  libsqlite3-0 libcurl4 libespeak-ng1 libpulse0; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
# The libraries in the package are the programs' own, loaded by path: the
# system's library cache has nothing to do with them.
dpkg-deb -e "$deb" "$scratch/control"
for script in preinst postinst prerm postrm triggers; do
  [ ! -e "$scratch/control/$script" ] || fail "the package has a $script: $(cat "$scratch/control/$script")"
done

step "the files of the package"
root=$scratch/root
dpkg -x "$deb" "$root"
lib=$root/usr/lib/vantrel
for file in Vantrel vantrelctl voice fs98sim vantrel-installed Tessmet.so \
  tolmdb.mdb codes.bin wpt.lst cv98.par metlinks.txt mike.acs sample.txt \
  simulators/standin/Tessmet.so simulators/standin/tessmet.cfg \
  simulators/flightgear/Tessmet.so simulators/flightgear/tessmet.cfg; do
  [ -f "$lib/$file" ] || fail "the package lacks usr/lib/vantrel/$file"
done
[ "$(readlink "$lib/Tessmet.so")" = simulators/standin/Tessmet.so ] ||
  fail "usr/lib/vantrel/Tessmet.so is not a link to the stand-in's"
commands=(vantrel:Vantrel vantrelctl:vantrelctl vantrel-voice:voice fs98sim:fs98sim)
for link in "${commands[@]}"; do
  command=${link%%:*} program=${link#*:}
  [ "$(readlink "$root/usr/bin/$command")" = "../lib/vantrel/$program" ] ||
    fail "usr/bin/$command is not a link to ../lib/vantrel/$program"
  page=$root/usr/share/man/man1/$command.1.gz
  [ -f "$page" ] || fail "no manual page for $command"
  zcat "$page" | grep -q "^\\.TH \"\\?${command^^}" || fail "$command.1.gz is not $command's page"
done
[ "$(ls "$root/usr/bin")" = "$(printf '%s\n' "${commands[@]%%:*}" | sort)" ] ||
  fail "usr/bin holds $(ls "$root/usr/bin" | tr '\n' ' ')"
zcat "$root/usr/share/man/man1/vantrelctl.1.gz" | grep -q 'use\\-simulator' ||
  fail "vantrelctl's manual page does not list its commands"
doc=$root/usr/share/doc/vantrel
zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^vantrel ($version) " ||
  fail "changelog.Debian.gz does not start with version $version"
grep -q '^Copyright' "$doc/copyright" || fail "the copyright file has no copyright notice"
# The manual pages point to the README's table of every settings file.
grep -q '^## Settings files$' "$doc/README.md" || fail "the README has no section Settings files"
for command in vantrel vantrelctl vantrel-voice; do
  zcat "$root/usr/share/man/man1/$command.1.gz" | grep -q 'Settings files' ||
    fail "$command's manual page does not point to the README's Settings files"
done
for entry in vantrel vantrel-standin vantrel-voice; do
  desktop=$root/usr/share/applications/$entry.desktop
  desktop-file-validate "$desktop" || fail "$entry.desktop is not valid"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "no icon $icon for $entry.desktop"
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ -L "$root/usr/bin/${exec_line%% *}" ] || fail "$entry.desktop runs $exec_line, not a command of the package"
done
# The station database holds stations and no weather.
stations=$(sqlite3 "$lib/tolmdb.mdb" 'SELECT COUNT(*) FROM Stations')
weather=$(sqlite3 "$lib/tolmdb.mdb" 'SELECT COUNT(*) FROM Weather')
[ "$stations" -gt 1000 ] && [ "$weather" -eq 0 ] ||
  fail "the packaged tolmdb.mdb holds $stations stations and $weather weather rows"

# The installed files as they are, to compare with after the user's work:
# every entry's type, mode, size, time, link target and checksum.
listing() {
  local top=$1
  shift
  (cd "$top" && printf '%s\0' "$@" | xargs -0 stat -c '%n %F %a %s %Y %N' | sort &&
    printf '%s\0' "$@" | xargs -0 sh -c 'for f; do [ -L "$f" ] || [ ! -f "$f" ] || sha256sum "$f"; done' listing)
}
# Every path of the package, from the package itself.
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; s|/$||' | grep -v '^$' |
  grep -Ev '^(usr|usr/bin|usr/lib|usr/share|usr/share/applications|usr/share/doc|usr/share/icons|usr/share/icons/hicolor|usr/share/icons/hicolor/scalable|usr/share/icons/hicolor/scalable/apps|usr/share/man|usr/share/man/man1)$')

if ! $system; then
  # Installed files cannot be written by a user, as in /usr (root still can:
  # the listing catches that).
  chmod -R a-w "$root"
  listing "$root" "${paths[@]}" >"$scratch/before.txt"
  step "a user of the unpacked package"
  mkdir -p "$scratch/home"
  HOME=$scratch/home XDG_DATA_HOME=$scratch/data bash "$here/package_user_checks.sh" "$root" ||
    fail "the user's checks failed"
  step "the unpacked tree is unchanged"
  listing "$root" "${paths[@]}" >"$scratch/after.txt"
  diff "$scratch/before.txt" "$scratch/after.txt" || fail "the unpacked tree changed"
  echo "PASS"
  exit 0
fi

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$scratch/"
# apt reads a local package as the user _apt; it must be able to.
chmod 755 "$scratch"
(cd "$scratch" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "./$(basename "$deb")") || fail "apt-get install failed"
[ "$(dpkg-query -W -f='${Status}' vantrel)" = "install ok installed" ] || fail "vantrel is not installed"
listing / "${paths[@]}" >"$scratch/before.txt"

step "lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

step "a fresh user of the installed package"
account=vantrelcheck$$
useradd --create-home --shell /bin/bash "$account" || fail "cannot make the user $account"
home=$(getent passwd "$account" | cut -d: -f6)
install -m 755 "$here/package_user_checks.sh" "$scratch/package_user_checks.sh"
runuser -u "$account" -- env -i HOME="$home" USER="$account" LOGNAME="$account" \
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TMPDIR=/tmp \
  bash "$scratch/package_user_checks.sh" / || fail "the user's checks failed"

step "dpkg -V: the installed files are as packaged"
dpkg -V vantrel || fail "dpkg -V reports changed files"
listing / "${paths[@]}" >"$scratch/after.txt"
diff "$scratch/before.txt" "$scratch/after.txt" || fail "the installed files changed"

step "apt-get purge vantrel"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vantrel || fail "apt-get purge failed"
! dpkg-query -W -f='${Status}' vantrel 2>/dev/null | grep -q installed || fail "vantrel is still installed"
left=()
for path in "${paths[@]}"; do
  [ ! -e "/$path" ] && [ ! -L "/$path" ] || left+=("/$path")
done
while IFS= read -r -d '' path; do left+=("$path"); done < <(find /usr -path '*vantrel*' -print0)
[ ${#left[@]} -eq 0 ] || fail "left under /usr after the purge: ${left[*]}"
# The user's own folder is the user's: a purge leaves it (the README says
# how to remove it).
[ -f "$home/.local/share/vantrel/tolmdb.mdb" ] || fail "the purge took the user's folder"
echo "PASS"
