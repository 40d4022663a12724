#!/bin/sh
# Runs the headless Neovim session on a fresh scenario whose service
# description has a misspelt "[generale]" (so that nothing in it is read) and
# a misspelt, badly laid out keyword row, then checks that
# the file Neovim wrote checks clean, is laid out as `scenario-tool fmt` lays
# out the scenario before the mistake, and compiles to the same bytes.
#   session.sh SCENARIO_TOOL NVIM WORK_DIR
set -eu
tool=$1 nvim=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/scenario" "$work/home" "$work/expected" "$work/compiled" "$work/compiled-expected"
timeout 60 "$tool" new --out "$work/scenario" --line Prova --train R1 >/dev/null
# A name outside ASCII, in the files' code page, must come back byte for
# byte: 0xC8 (E grave) is the same in Latin-1, 0x8C (OE) is Windows-1252's own.
name="CASAL$(printf '\310') $(printf '\214')"
sed -i "s/CASALE/$name/" "$work/scenario/"*
grep -q "$name" "$work/scenario/Prova_R1-.txt"
cp "$work/scenario/"* "$work/expected/"
timeout 60 "$tool" fmt --dir "$work/expected" --line Prova --train R1

service="$work/scenario/Prova_R1-.txt"
cr=$(printf '\r')
row=$(grep -n "^velocita,   1000,   100$cr\$" "$service" | cut -d: -f1)
[ -n "$row" ] || { echo "the new scenario has no row 'velocita,   1000,   100'" >&2; exit 1; }
sed -i "${row}s/.*/velocta,1000,100$cr/" "$service"
# The keyword row's mistake shows only once the header is fixed.
sed -i "1s/^\[generale\]$cr\$/[genrale]$cr/" "$service"
head -n 1 "$service" | grep -q '^\[genrale\]' || { echo "the service description does not open with [generale]" >&2; exit 1; }

HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" \
XDG_STATE_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
SCENARIO_TOOL="$tool" SCENARIO_FILE="$service" SCENARIO_ROWS="1 $row" \
  timeout 150 "$nvim" --headless -n -i NONE -u "$here/init.lua" </dev/null ||
  { echo "the Neovim session failed ($?)" >&2; exit 1; }

out=$(timeout 60 "$tool" check --dir "$work/scenario" --line Prova --train R1 2>&1) ||
  { echo "the file Neovim wrote does not check clean:" >&2; echo "$out" >&2; exit 1; }
[ -z "$out" ] || { echo "the file Neovim wrote does not check clean:" >&2; echo "$out" >&2; exit 1; }
cmp "$work/expected/Prova_R1-.txt" "$service" || {
  echo "the file Neovim wrote is not laid out as scenario-tool fmt lays it out:" >&2
  diff "$work/expected/Prova_R1-.txt" "$service" >&2
  exit 1
}
timeout 60 "$tool" compile --dir "$work/scenario" --line Prova --train R1 --out "$work/compiled" >/dev/null
timeout 60 "$tool" compile --dir "$work/expected" --line Prova --train R1 --out "$work/compiled-expected" >/dev/null
for f in "$work/compiled-expected/"*; do
  cmp "$f" "$work/compiled/$(basename "$f")"
done
echo "rows 1 and $row fixed, formatted and written; the scenario checks clean and compiles as before"
