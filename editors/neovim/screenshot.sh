#!/bin/sh
# Takes docs/images/editor-neovim.png: Neovim in an xterm under Xvfb, with the
# diagnostic of a misspelt keyword and the quick fix offered for it.
# Needs Debian's xvfb, xterm, imagemagick and neovim.
#   editors/neovim/screenshot.sh SCENARIO_TOOL [OUT.png]
set -eu
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/../../docs/images/editor-neovim.png}
work=$(mktemp -d)
xvfb='' term=''
cleanup() {
  [ -z "$term" ] || kill "$term" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/scenario" "$work/home"
timeout 60 "$tool" new --out "$work/scenario" --line Prova --train R1 >/dev/null
cr=$(printf '\r')
sed -i "s/^velocita,   1000,   100$cr\$/velocta,   1000,   100$cr/" "$work/scenario/Prova_R1-.txt"

display=:$((90 + $$ % 9))
Xvfb "$display" -screen 0 1400x560x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
i=0
until DISPLAY=$display xdpyinfo >/dev/null 2>&1 || [ -e "/tmp/.X11-unix/X${display#:}" ]; do
  i=$((i + 1)); [ $i -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" \
XDG_STATE_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
SCENARIO_TOOL="$tool" SCENARIO_READY="$work/ready" \
  xterm -display "$display" -geometry 142x25+0+0 -fa 'DejaVu Sans Mono' -fs 11 \
    -bg '#1e1e1e' -fg '#d4d4d4' -cr '#d4d4d4' -b 8 \
    -e nvim -n -i NONE -u "$here/screenshot-init.lua" "$work/scenario/Prova_R1-.txt" &
term=$!
i=0
until [ -e "$work/ready" ]; do
  i=$((i + 1)); [ $i -lt 300 ] || { echo "Neovim did not show the quick fix" >&2; exit 1; }
  sleep 0.1
done
sleep 1
window=$(xwininfo -display "$display" -root -tree | awk '/"xterm"/ {print $1; exit}')
import -display "$display" -window "${window:-root}" "$out"
echo "$out"
