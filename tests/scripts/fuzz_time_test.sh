#!/usr/bin/env bash
# scripts/fuzz's time: 0 fuzzes nothing, anything but a whole number is
# refused with a message. The script runs from a copy in a scratch folder
# holding no project, so that a time it wrongly takes fails at once instead
# of building and fuzzing.
# Usage: fuzz_time_test.sh PATH/TO/scripts/fuzz
set -uo pipefail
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

exit $((failures > 0))
