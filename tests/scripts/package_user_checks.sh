#!/usr/bin/env bash
# What one user does with the installed package, run as that user from the
# home folder: the README's examples of the installed commands, the user's
# folder they prepare, and Vantrel started and ended under Xvfb. The package
# is installed under ROOT (/ when installed for real, a scratch root when
# unpacked); its commands are found on PATH.
# Usage: package_user_checks.sh ROOT
set -euo pipefail
root=${1%/}
lib=$root/usr/lib/vantrel
export PATH="$root/usr/bin:$PATH"
user=${XDG_DATA_HOME:-$HOME/.local/share}/vantrel
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_user_checks.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

cd "$HOME"
[ "$(command -v vantrelctl)" = "$root/usr/bin/vantrelctl" ] ||
  fail "vantrelctl on PATH is $(command -v vantrelctl), not the package's"

step "vantrelctl as the README shows it, from the home folder"
# The answer alone on standard output, the status texts on standard error.
count=$(vantrelctl decode "$lib/sample.txt" --count 2>"$scratch/err") ||
  fail "vantrelctl decode failed: $(cat "$scratch/err")"
[ "$count" -gt 0 ] || fail "vantrelctl decode counted '$count' reports"
if vantrelctl decode sample.txt --count 2>"$scratch/err"; then
  fail "vantrelctl decode found a sample.txt in $HOME"
fi
grep -q "cannot read \"$(pwd -P)/sample.txt\"" "$scratch/err" ||
  fail "decode of a missing relative file does not say where it looked: $(cat "$scratch/err")"
# Without a terminal and without --yes nothing is loaded, and it says why.
if vantrelctl load "$lib/sample.txt" </dev/null >"$scratch/out" 2>"$scratch/err"; then
  fail "vantrelctl load without --yes and without a terminal succeeded"
fi
cat "$scratch/err"
grep -q 'nothing loaded' "$scratch/err" && grep -q -- '--yes' "$scratch/err" ||
  fail "vantrelctl load without an answer does not say why nothing was loaded"
[ ! -s "$scratch/out" ] || fail "vantrelctl load printed on standard output: $(cat "$scratch/out")"
vantrelctl load "$lib/sample.txt" --yes >"$scratch/out" || fail "vantrelctl load --yes failed"
[ ! -s "$scratch/out" ] || fail "vantrelctl load printed on standard output: $(cat "$scratch/out")"
[ -d "$user" ] || fail "no folder $user"
[ "$(stat -c %a "$(dirname "$user")")" = 700 ] && [ "$(stat -c %a "$user")" = 700 ] ||
  fail "the user's folders are not 0700"
for file in tolmdb.mdb codes.bin cv98.par sample.txt mike.acs Tessmet.so \
  simulators/flightgear/Tessmet.so .installed-copies; do
  [ -f "$user/$file" ] && [ ! -L "$user/$file" ] || fail "$user/$file was not prepared"
done
cmp -s "$user/Tessmet.so" "$lib/simulators/standin/Tessmet.so" ||
  fail "the user's Tessmet.so is not the stand-in's"
for program in Vantrel vantrelctl voice fs98sim vantrel-installed; do
  [ ! -e "$user/$program" ] || fail "$program was copied into the user's folder"
done
[ "$(sqlite3 "$user/tolmdb.mdb" 'SELECT COUNT(*) FROM Weather')" -gt 0 ] ||
  fail "the load stored no weather in the user's tolmdb.mdb"
closest=$(vantrelctl closest 51.47 -0.46 2>"$scratch/err") || fail "vantrelctl closest failed"
echo "$closest"
[ "$(wc -l <<<"$closest")" -eq 1 ] && grep -q '^EGLL - ' <<<"$closest" ||
  fail "closest to Heathrow printed '$closest', not one line with EGLL"
grep -q 'Weather Engine Active' "$scratch/err" || fail "closest's status texts are not on standard error"
vantrelctl brief EGLL >"$scratch/out" || fail "vantrelctl brief failed"
grep -q '^Current Weather for: EGLL' "$scratch/out" || fail "no briefing of EGLL: $(cat "$scratch/out")"
vantrelctl apply EGLL >"$scratch/out" 2>/dev/null || fail "vantrelctl apply failed"
grep -q '^upd_visib ' "$scratch/out" || fail "vantrelctl apply printed no calls"
grep -q '^upd_visib ' "$user/tessmet.log" || fail "the library's tessmet.log is not in the user's folder"
vantrelctl use-simulator flightgear >"$scratch/out" || fail "use-simulator flightgear failed"
# FlightGear's HTTP server on the shipped port, bound to 127.0.0.1.
grep -q -- '--httpd=5400 --prop:/sim/http/options/listening-port=127.0.0.1:5400' "$scratch/out" ||
  fail "use-simulator flightgear printed no command line for FlightGear on 127.0.0.1: $(cat "$scratch/out")"
vantrelctl use-simulator standin >/dev/null || fail "use-simulator standin failed"
cmp -s "$user/Tessmet.so" "$lib/Tessmet.so" || fail "use-simulator standin did not bring the stand-in back"
# A relative FILE is taken from the current folder: the user's copy of the
# sample, from the user's folder.
(cd "$user" && vantrelctl coverage sample.txt >/dev/null) ||
  fail "vantrelctl coverage sample.txt in $user failed"

if [ -n "${XDG_DATA_HOME:-}" ]; then
  step "without XDG_DATA_HOME: the folder in HOME"
  (unset XDG_DATA_HOME && vantrelctl coverage "$lib/sample.txt" >/dev/null) ||
    fail "vantrelctl coverage failed without XDG_DATA_HOME"
  [ -f "$HOME/.local/share/vantrel/cv98.par" ] || fail "no folder in \$HOME/.local/share"
fi

step "a data folder that is not a folder"
echo notes >"$scratch/file"
if XDG_DATA_HOME=$scratch/file vantrelctl closest 0 0 2>"$scratch/error.txt"; then
  fail "vantrelctl ran with a data folder that is a file"
fi
cat "$scratch/error.txt"
grep -q 'is not a folder' "$scratch/error.txt" || fail "no clear error for a data folder that is a file"

step "Vantrel, under Xvfb"
rm -f "$user/vantrel.cfg"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  vantrel &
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
' || fail "Vantrel did not start and end"
[ -f "$user/vantrel.cfg" ] || fail "Vantrel wrote no vantrel.cfg in the user's folder"
cat "$user/vantrel.cfg"
echo "user checks passed"
