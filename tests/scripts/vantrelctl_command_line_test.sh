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

exit $((failures > 0))
