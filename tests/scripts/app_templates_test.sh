#!/usr/bin/env bash
# The program folder's sample files: installed when missing, following their
# templates while unchanged, kept as the user changed them.
# Usage: app_templates_test.sh PATH/TO/install_app_templates.sh
set -uo pipefail
install=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel_app_templates_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
templates=$scratch/templates app=$scratch/app record=$scratch/record
mkdir "$templates"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
run() { bash "$install" "$templates" "$app" "$record"; }
holds() { [ "$(cat "$app/$1")" = "$2" ] || fail "$1 holds '$(cat "$app/$1")', not '$2'"; }

printf 'UOM=1\n' >"$templates/settings.par"
printf 'A\n' >"$templates/sample.txt"
printf 'L\n' >"$templates/linked.txt"
run >/dev/null || fail "first run failed"
holds settings.par "UOM=1"
holds sample.txt "A"

# The user's changes stay, build after build.
printf 'UOM=2\n' >"$app/settings.par"
printf 'mine\n' >"$scratch/mine.txt"
rm "$app/linked.txt"
ln -s "$scratch/mine.txt" "$app/linked.txt"
[ -z "$(run)" ] || fail "an unchanged template was told about"
holds settings.par "UOM=2"
[ -L "$app/linked.txt" ] || fail "a link was replaced"

# A changed template: an unchanged file follows it (keeping its mode), a
# changed one is kept and the change is told once.
chmod 600 "$app/sample.txt"
printf 'UOM=1\nWind=1\n' >"$templates/settings.par"
printf 'B\n' >"$templates/sample.txt"
told=$(run) || fail "run after a template change failed"
holds settings.par "UOM=2"
holds sample.txt "B"
[ "$(stat -c %a "$app/sample.txt")" = 600 ] || fail "sample.txt lost its mode"
[[ $told == *"Kept $app/settings.par"* ]] || fail "the kept file was not told: $told"
[ -z "$(run)" ] || fail "the kept file was told twice"
holds settings.par "UOM=2"

# A file removed from the program folder comes back as its template is.
rm "$app/settings.par"
run >/dev/null
holds settings.par $'UOM=1\nWind=1'
[ -z "$(ls -A "$app" | grep -v -x -e settings.par -e sample.txt -e linked.txt)" ] ||
  fail "scratch copies left in the program folder: $(ls -A "$app")"

exit $((failures > 0))
