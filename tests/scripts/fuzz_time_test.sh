#!/usr/bin/env bash
# scripts/fuzz's time: 0 fuzzes nothing, anything but a whole number is
# refused with a message, and the time is shared evenly among the targets,
# each at least 3 s, never more in all than it was given when that covers
# those 3 s. The list of targets is every target fuzz/CMakeLists.txt builds,
# each with seeds and a longest input of a few kilobytes at most. The script
# runs from a copy in a scratch folder holding no project, so that a time it
# wrongly takes fails at once instead of building and fuzzing.
# Usage: fuzz_time_test.sh PATH/TO/scripts/fuzz
set -uo pipefail
project=$(cd "$(dirname "$1")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_fuzz_time_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/scripts"
cp "$1" "$scratch/scripts/fuzz"
failures=0

for zero in 0 00; do
  if ! output=$("$scratch/scripts/fuzz" "$zero" 2>&1); then
    echo "FAIL: scripts/fuzz $zero failed: $output"
    failures=$((failures + 1))
  elif [[ $output != *"fuzzing skipped"* ]]; then
    echo "FAIL: scripts/fuzz $zero did not say it skipped: $output"
    failures=$((failures + 1))
  fi
done

for bad in -1 1.5 1e3 abc 60s " 60" "1 2" 1234567890; do
  if output=$("$scratch/scripts/fuzz" "$bad" 2>&1); then
    echo "FAIL: scripts/fuzz '$bad' succeeded"
    failures=$((failures + 1))
  elif [[ $output != *"must be a whole number of seconds"* ]]; then
    echo "FAIL: scripts/fuzz '$bad' gave no clear message: $output"
    failures=$((failures + 1))
  fi
done

# Every target built, and nothing else, in the order built.
built=$(grep -oP '^vantrel_fuzz_target\(\K\w+' "$project/fuzz/CMakeLists.txt")
if ! listed=$("$scratch/scripts/fuzz" --list 60 2>&1); then
  echo "FAIL: scripts/fuzz --list 60 failed: $listed"
  failures=$((failures + 1))
elif [ "$(cut -d' ' -f1 <<<"$listed")" != "$built" ]; then
  echo "FAIL: scripts/fuzz fuzzes"
  cut -d' ' -f1 <<<"$listed"
  echo "while fuzz/CMakeLists.txt builds"
  echo "$built"
  failures=$((failures + 1))
fi
while read -r name longest _; do
  if [ -z "$(ls -A "$project/fuzz/seeds/$name" 2>/dev/null)" ]; then
    echo "FAIL: $name has no seeds in fuzz/seeds/$name"
    failures=$((failures + 1))
  fi
  if ! [[ $longest =~ ^[0-9]+$ ]] || ((longest < 1 || longest > 8192)); then
    echo "FAIL: $name is given inputs up to '$longest' bytes"
    failures=$((failures + 1))
  fi
done <<<"$listed"

# How the time is shared, for times below, at and above 3 s a target.
targets=$(wc -l <<<"$built")
for seconds in 1 $((3 * targets - 1)) $((3 * targets)) 60 61 3600; do
  if ! listed=$("$scratch/scripts/fuzz" --list "$seconds" 2>&1); then
    echo "FAIL: scripts/fuzz --list $seconds failed: $listed"
    failures=$((failures + 1))
    continue
  fi
  shares=$(cut -d' ' -f3 <<<"$listed" | sort -u)
  if [ "$(wc -l <<<"$shares")" != 1 ] || ! [[ $shares =~ ^[0-9]+$ ]]; then
    echo "FAIL: $seconds s are not shared evenly: $listed"
    failures=$((failures + 1))
    continue
  fi
  if ((seconds >= 3 * targets)); then
    if ((shares < 3 || shares * targets > seconds ||
      shares * targets <= seconds - targets)); then
      echo "FAIL: $seconds s among $targets targets gives each $shares s"
      failures=$((failures + 1))
    fi
  elif ((shares != 3)); then
    echo "FAIL: $seconds s among $targets targets gives each $shares s, not 3"
    failures=$((failures + 1))
  fi
done

exit $((failures > 0))
