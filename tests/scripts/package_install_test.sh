#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from a built tree,
# unpacked into a scratch root with dpkg -x, its vantrelctl and Vantrel run
# from there (Vantrel under Xvfb) by a user whose data folder is a scratch
# folder. Checks the package's name, dependencies, commands and menu entries,
# that the user's folder is prepared and written, and that not one installed
# file changed.
# Usage: package_install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_package_test.XXXXXX")
cleanup() {
  chmod -R u+w "$scratch"
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

step "building the package"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, got: ${debs[*]:-none}"
deb=${debs[0]}
version=$(grep -o 'CPACK_PACKAGE_VERSION "[^"]*"' "$build/CPackConfig.cmake" | cut -d'"' -f2)
[ "$(basename "$deb")" = "vantrel_${version}_amd64.deb" ] ||
  fail "package named $(basename "$deb"), not vantrel_${version}_amd64.deb"
echo "$(basename "$deb")"

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends"
for needed in fonts-liberation espeak-ng-data qt6-qpa-plugins libqt6widgets6 \
  libsqlite3-0 libcurl4 libespeak-ng1 libpulse0; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done

step "unpacking into a scratch root"
root=$scratch/root
dpkg -x "$deb" "$root"
lib=$root/usr/lib/vantrel
for file in Vantrel vantrelctl voice fs98sim vantrel-installed Tessmet.so \
  tolmdb.mdb codes.bin wpt.lst cv98.par metlinks.txt mike.acs sample.txt \
  simulators/standin/Tessmet.so simulators/standin/tessmet.cfg \
  simulators/flightgear/Tessmet.so simulators/flightgear/tessmet.cfg; do
  [ -f "$lib/$file" ] || fail "the package lacks usr/lib/vantrel/$file"
done
for link in vantrel:Vantrel vantrelctl:vantrelctl voice:voice fs98sim:fs98sim; do
  command=${link%%:*} program=${link#*:}
  [ "$(readlink "$root/usr/bin/$command")" = "../lib/vantrel/$program" ] ||
    fail "usr/bin/$command is not a link to ../lib/vantrel/$program"
done
for entry in vantrel vantrel-voice; do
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

# Installed files cannot be written by a user, as in /usr (root still can:
# the listing below catches that).
chmod -R a-w "$root"
# The installed tree as it is, to compare with afterwards: every entry's
# type, mode, size, time, link target and checksum.
listing() {
  (cd "$root" && find . -printf '%p %y %m %s %T@ %l\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
listing >"$scratch/before.txt"

export HOME=$scratch/home XDG_DATA_HOME=$scratch/data
mkdir -p "$HOME"
user=$XDG_DATA_HOME/vantrel
ctl=$root/usr/bin/vantrelctl

step "vantrelctl from the package"
(cd "$scratch" && "$ctl" load "$lib/sample.txt" --yes) || fail "vantrelctl load failed"
[ -d "$user" ] || fail "no folder $user"
[ "$(stat -c %a "$XDG_DATA_HOME")" = 700 ] && [ "$(stat -c %a "$user")" = 700 ] ||
  fail "the user's folders are not 0700"
for file in tolmdb.mdb codes.bin cv98.par sample.txt Tessmet.so \
  simulators/flightgear/Tessmet.so .installed-copies; do
  [ -f "$user/$file" ] && [ ! -L "$user/$file" ] || fail "$user/$file was not prepared"
done
for program in Vantrel vantrelctl voice fs98sim vantrel-installed; do
  [ ! -e "$user/$program" ] || fail "$program was copied into the user's folder"
done
[ "$(sqlite3 "$user/tolmdb.mdb" 'SELECT COUNT(*) FROM Weather')" -gt 0 ] ||
  fail "the load stored no weather in the user's tolmdb.mdb"
closest=$("$ctl" closest 33.64 -84.43) || fail "vantrelctl closest failed"
echo "$closest"
grep -q KATL <<<"$closest" || fail "closest to Atlanta is not KATL"
"$ctl" apply KATL >/dev/null || fail "vantrelctl apply failed"
grep -q '^upd_visib ' "$user/tessmet.log" || fail "the library's tessmet.log is not in the user's folder"
"$ctl" use-simulator flightgear >/dev/null || fail "use-simulator flightgear failed"
"$ctl" use-simulator standin >/dev/null || fail "use-simulator standin failed"
cmp -s "$user/Tessmet.so" "$lib/Tessmet.so" || fail "use-simulator standin did not bring the stand-in back"

step "without XDG_DATA_HOME: the folder in HOME"
(unset XDG_DATA_HOME && "$ctl" coverage "$lib/sample.txt" >/dev/null) ||
  fail "vantrelctl coverage failed without XDG_DATA_HOME"
[ -f "$HOME/.local/share/vantrel/cv98.par" ] || fail "no folder in \$HOME/.local/share"

step "a data folder that is not a folder"
echo notes >"$scratch/file"
if XDG_DATA_HOME=$scratch/file "$ctl" closest 0 0 2>"$scratch/error.txt"; then
  fail "vantrelctl ran with a data folder that is a file"
fi
cat "$scratch/error.txt"
grep -q 'is not a folder' "$scratch/error.txt" || fail "no clear error for a data folder that is a file"

step "Vantrel from the package, under Xvfb"
rm -f "$user/vantrel.cfg"
cd "$scratch"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  "$1" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name "^Vantrel\$" | head -n 1)
  echo "window $window"
  # Exit, at the middle of its button; clicked again every 2 s should the
  # window not take clicks yet (ending twice is harmless).
  for i in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    if ((i % 20 == 1)); then
      xdotool mousemove --window "$window" 247 112 click 1 || true
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "Vantrel did not end at Exit" >&2
    exit 1
  fi
  wait "$pid"
' vantrel "$root/usr/bin/vantrel" || fail "Vantrel did not start and end"
[ -f "$user/vantrel.cfg" ] || fail "Vantrel wrote no vantrel.cfg in the user's folder"
cat "$user/vantrel.cfg"

step "the installed tree is unchanged"
listing >"$scratch/after.txt"
diff "$scratch/before.txt" "$scratch/after.txt" || fail "the installed tree changed"
echo "PASS"
