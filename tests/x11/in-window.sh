#!/usr/bin/env bash
# Runs the game binary in a real X window (a virtual X server) with the default, GL, renderer:
#   in-window.sh resize  DOCTOR   turns the window through several shapes from outside, the way a
#                                 window manager does, and the game must still run and quit cleanly
#   in-window.sh autoplay DOCTOR N  the play bot plays N levels in the window
# Exits 77 (skipped) only when no virtual X server or xdotool is installed
# (tools/setup-deps.sh --dev installs both).
set -uo pipefail
mode=$1 doctor=$2 levels=${3:-2}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and writes its number when it is ready.
Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "the virtual X server did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy GAME_PREFS_DIR="$work/prefs" XDG_CACHE_HOME="$work/cache"
# Under the leak checker (the sanitizer build): what the X11 path's system libraries keep is theirs.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

if [ "$mode" = autoplay ]; then
  timeout 600 "$doctor" --autoplay "$levels" >"$work/out" 2>&1
  rc=$?
  cat "$work/out"
  [ $rc -eq 0 ] || { echo "the autoplay ended with $rc" >&2; exit 1; }
  exit 0
fi

"$doctor" >"$work/out" 2>&1 &
game_pid=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)
[ -n "$win" ] || { cat "$work/out"; echo "no game window appeared" >&2; exit 1; }
sleep 1
for size in "960 540" "720 1280" "1600 900" "1280 720" "800 800" "1920 1080"; do
  xdotool windowsize "$win" $size
  sleep 0.4
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid"; rc=$?; game_pid=""
    cat "$work/out"
    echo "the game ended with $rc when its window was resized to $size" >&2
    exit 1
  fi
done
if grep -q "using software" "$work/out"; then
  cat "$work/out"; echo "the game did not get the GL renderer" >&2; exit 1
fi
kill -TERM "$game_pid"
wait "$game_pid"; rc=$?; game_pid=""
cat "$work/out"
[ $rc -eq 0 ] || { echo "the game ended with $rc after the resizes" >&2; exit 1; }
echo "the game ran through 6 window sizes"
