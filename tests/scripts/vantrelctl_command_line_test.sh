#!/usr/bin/env bash
# vantrelctl's command line: the help of the program and of each command (one
# text, whichever way it is asked for), usage errors (exit status 2, the
# message and the command's usage line on standard error, nothing on standard
# output), and the spellings the README, the scripts and the tests use. The
# program runs from a copy in a scratch folder, which is its program folder,
# so that nothing here touches the build's.
# Usage: vantrelctl_command_line_test.sh PATH/TO/vantrelctl SAMPLE_METAR_FILE
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_ctl_line_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$1" "$scratch/vantrelctl"
ctl=$scratch/vantrelctl
sample=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs vantrelctl with nothing to read; sets status, out and err.
run() {
  "$ctl" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}

run --help
help=$out
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "--help: exit $status: $err"
for spelling in -h help; do
  run "$spelling"
  [ "$status" -eq 0 ] && [ "$out" = "$help" ] || fail "'$spelling' is not --help"
done

# Every command the README and the scripts use is listed, and each listed
# line is the usage line of the command's own help.
listed=$(grep -P '^  [a-z]' <<<"$help" | sed 's/^  //')
names=$(cut -d' ' -f1 <<<"$listed" | tr '\n' ' ')
[ "$names" = "decode load closest build-stations coverage brief build-wpt build-codes apply use-simulator download help " ] ||
  fail "the help lists: $names"
while read -r line; do
  name=${line%% *}
  run "$name" --help
  [ "$status" -eq 0 ] || fail "$name --help: exit $status: $err"
  [ "$(head -n 1 <<<"$out")" = "usage: vantrelctl $line" ] ||
    fail "$name --help begins '$(head -n 1 <<<"$out")', the list says '$line'"
done <<<"$listed"

# Usage errors, one a line (words as the shell splits them).
while read -r words; do
  eval "run $words"
  command=${words%% *}
  if [ "$status" -ne 2 ] || [ -n "$out" ] || [[ $err != "vantrelctl: "* ]]; then
    fail "'$words': exit $status, output '$out', error '$err'"
  elif [[ $command != -* && $command != nope ]] &&
    [[ $err != *$'\n'"usage: vantrelctl $command"* ]]; then
    fail "'$words' does not show the usage of $command: $err"
  fi
done <<'EOF'
decode
decode ''
decode "$sample" "$sample"
decode "$sample" --bogus
decode "$sample" --seed
decode "$sample" --seed x
decode "$sample" --seed -1
decode "$sample" --seed 0x10
decode "$sample" --seed ' 1'
load
load --yes
load ''
load "$sample" --last
load "$sample" --seed x
closest 51.47
closest 91 0
closest 0 -180.5
closest nan 0
closest 1,5 0
closest 51.47 -0.46 0
brief
brief ''
apply ''
use-simulator
build-codes a b
build-wpt a
coverage "$sample" --db
build-stations --out ''
build-stations --stations ''
build-stations --airports ''
help nope
nope
--bogus
EOF

# Options before or after the file, given twice (the last counts), or with
# "=": the same reports.
run decode "$sample" --count
count=$out
[ "$status" -eq 0 ] && [ "$count" -gt 0 ] || fail "decode --count: exit $status, '$out'"
run decode --count "$sample"
[ "$out" = "$count" ] || fail "decode --count FILE gave '$out', not $count"
run decode "$sample" --seed 7
seeded=$out
[ "$(wc -l <<<"$seeded")" = "$count" ] || fail "decode printed other than $count reports"
for spelling in "--seed=7" "--seed 1 --seed 7" "--seed 007"; do
  eval "run decode $spelling \"\$sample\""
  [ "$out" = "$seeded" ] || fail "decode $spelling differs from --seed 7"
done

# Negative degrees are numbers, not options; these fail for want of a
# database, not as usage errors.
for position in "51.47 -0.46" "-33.95 151.18" "-0.5 -180"; do
  eval "run closest $position"
  [ "$status" -eq 1 ] && [[ $err != *usage:* ]] ||
    fail "closest $position: exit $status: $err"
done

# Calls that fail or answer, in a program folder of their own: the exit
# status, and a pattern each of standard output and standard error must
# match whole (empty: nothing there). Usage errors end with 2; a file or a
# station that is not there is an ordinary failure (1). The sample's weather
# is loaded first, for the briefings; "EMPTY" runs in a folder whose Weather
# table is empty.
app=$scratch/app
mkdir "$app"
cp "$1" "$app/vantrelctl"
for file in tolmdb.mdb codes.bin cv98.par; do
  cp "$(dirname "$1")/$file" "$app/$file"
done
cp -r "$app" "$scratch/empty"
sqlite3 "$scratch/empty/tolmdb.mdb" 'DELETE FROM Weather' || fail "cannot empty the Weather table"
ctl=$app/vantrelctl
run load "$sample" --yes
[ "$status" -eq 0 ] || fail "load --yes of the sample: exit $status: $err"
[[ $err != *Loaded* ]] ||
  fail "load without a terminal shows its progress: $(grep -c Loaded <<<"$err") lines"
while IFS='|' read -r words want_status want_out want_err; do
  if [[ $words == EMPTY* ]]; then
    ctl=$scratch/empty/vantrelctl
    words=${words#EMPTY }
  else
    ctl=$app/vantrelctl
  fi
  eval "run $words"
  # shellcheck disable=SC2053 # the wanted texts are patterns
  if [ "$status" -ne "$want_status" ] || [[ $out != $want_out ]] || [[ $err != $want_err ]]; then
    fail "'$words': exit $status (not $want_status), output '$out', error '$err'"
  fi
done <<'EOF'
brief EGLL|0|Current Weather for: EGLL *|report of EGLL: 2026-12-16 1220Z, * hours old
brief egll|0|Current Weather for: EGLL *|report of EGLL: *
brief EgLl|0|Current Weather for: EGLL *|report of EGLL: *
brief ZZZZ|1||vantrelctl brief: ICAO Weather Station Not Found. ZZZZ is neither a station with weather nor a waypoint code near one.
EMPTY brief EGLL|1||vantrelctl brief: ICAO Weather Station Not Found. No station has weather stored, EGLL included; load a METAR file first (vantrelctl load FILE).
apply zzzz|1||*no weather stored for ZZZZ*
bogus|2||vantrelctl: unknown command "bogus"; the commands are decode, load, closest, *, help *
build-codes /nonexistent|1||vantrelctl: *nonexistent*
decode /nonexistent.txt|1||vantrelctl: decode: cannot read "/nonexistent.txt"
load /nonexistent.txt --yes|1||*/nonexistent.txt*
coverage /nonexistent.txt|1||vantrelctl: coverage: cannot read "/nonexistent.txt"*
closest 51.47 -0.46|0|EGLL - * 1220Z|Weather Engine Active*report of EGLL: 2026-12-16 1220Z, * hours old
decode "$sample" --count|0|27|
EOF

# Every argument and option is explained in its command's help and in the
# program's (of which the manual page is made): a line that begins with its
# name, and the explanation beside it or, for a long name, below it.
while read -r name option; do
  for help in "$name --help" "help"; do
    eval "run $help"
    grep -A1 -E "^ +${option}( [A-Z]+)?( |$)" <<<"$out" | tr '\n' ' ' |
      grep -q -E "^ +${option}( [A-Z]+)? +[A-Za-z(]" ||
      fail "'vantrelctl $help' does not explain $option of $name"
  done
done <<'EOF'
decode FILE
decode --seed
decode --count
load FILE
load --last
load --yes
closest LAT
closest LON
build-stations --out
build-stations --stations
build-stations --airports
build-stations --countries
build-stations --airport-data-js
build-stations --airport-data
coverage FILE
coverage --db
brief ID
build-wpt AIRPORTS_JSON
build-wpt WEATHER_UTIL_DIR
build-wpt OUTPUT
build-codes FOLDER
apply ID
use-simulator NAME
download URL
EOF

exit $((failures > 0))

