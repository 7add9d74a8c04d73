#!/usr/bin/env bash
# Installs the sample files of the program folder (settings, a METAR file)
# from their templates, never over what a user changed there:
# - a file missing from the program folder is installed;
# - a file still as it was installed follows its template when that changes;
# - a file the user changed (or made a link) is kept, and a change of its
#   template is told once, for the user to take what they need from it.
# RECORD keeps each template as it was last installed, to tell them apart.
# Usage: install_app_templates.sh TEMPLATES APP RECORD
set -euo pipefail
templates=$1
app=$2
record=$3
mkdir -p "$app" "$record"

# Writes a copy beside TARGET and renames it over, so that a reader never sees
# half a file; a replaced file keeps its mode, a new one takes the template's.
put() {
  local from=$1 target=$2 copy
  copy=$(mktemp "$target.XXXXXX")
  cp "$from" "$copy"
  if [ -e "$target" ]; then
    chmod --reference="$target" "$copy"
  else
    chmod --reference="$from" "$copy"
  fi
  mv -f "$copy" "$target"
}

for template in "$templates"/*; do
  [ -f "$template" ] || continue
  name=$(basename "$template")
  target=$app/$name
  last=$record/$name
  if [ ! -e "$target" ] && [ ! -L "$target" ]; then
    put "$template" "$target"
  elif cmp -s "$template" "$target"; then
    : # already the template
  elif [ -f "$target" ] && [ ! -L "$target" ] && [ -f "$last" ] &&
    cmp -s "$last" "$target"; then
    put "$template" "$target"
    echo "Updated $target from its changed template $template"
  elif ! { [ -f "$last" ] && cmp -s "$last" "$template"; }; then
    echo "Kept $target as changed there; its template $template differs:" \
      "take from it what you need"
  fi
  cmp -s "$template" "$last" || put "$template" "$last"
done
