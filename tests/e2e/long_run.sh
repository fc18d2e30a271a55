#!/usr/bin/env bash
# A long run in a real X server: the next button every 5 seconds for a given
# time, and the program's resident memory after the first minute and at the
# end. It must still run, and its memory must not grow.
# usage: long_run.sh PROGRAM SECONDS [MAX_GROWTH_KIB]
# (an hour by hand: long_run.sh build/out/vartok 3600)
set -u
source "$(dirname "$0")/xserver.sh"
program=$1
seconds=$2
max_growth=${3:-4096}

pid="" xvfb=""
errors=$(mktemp)
trap 'kill $pid $xvfb 2>/dev/null; rm -f "$errors"' EXIT
start_xvfb || { echo "0 passed, 1 failed"; exit 1; }

# Freed memory goes back at once, so that what is measured is the program's
# own; the leak check belongs to the headless runs (libdbus under X11).
open_disk /dev/null "$errors" env ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0 SDL_AUDIODRIVER=dummy "$program" ||
  { echo "FAILED: no window"; echo "0 passed, 1 failed"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"

rss() { awk '/VmRSS/ { print $2 }' "/proc/$pid/status"; }
start=$(date +%s)
changes=0
warm=""
while (( $(date +%s) - start < seconds )); do
  xdotool mousemove $((X + 66)) $((Y + 193)) click 1
  changes=$((changes + 1))
  if [ -z "$warm" ] && (( $(date +%s) - start >= 60 || seconds < 120 && changes == 2 )); then warm=$(rss); fi
  sleep 5
done
kill -0 "$pid" 2>/dev/null || { echo "FAILED: the program ended"; echo "0 passed, 1 failed"; exit 1; }
end=$(rss)
echo "$changes track changes in $seconds s; resident memory ${warm} KiB -> ${end} KiB"
if (( end - warm <= max_growth )); then echo "1 passed, 0 failed"; else echo "FAILED: grew by $((end - warm)) KiB"; echo "0 passed, 1 failed"; exit 1; fi
