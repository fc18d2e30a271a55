#!/usr/bin/env bash
# Measures the disk on this machine: the Google Benchmark cases (medians of 5),
# then the whole program next to openmpt123 playing the same module: time from
# process start to the first sound, CPU over a minute of playing, peak memory.
# Under Xvfb it also gives the frames presented and the loop's wake-ups a
# second (the program's own counts, VARTOK_STATS=1) and the X server's CPU, at
# 1x, at GDK_SCALE=2 and minimised (openbox as the window manager), and each
# thread's voluntary and involuntary switches a second and its CPU, visible
# and unseen apart. The runs under X play through SDL's disk audio driver
# writing to /dev/null, which keeps a real device's pace.
# usage: scripts/bench.sh [SECONDS]   (how long the CPU runs last; 60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/e2e/xserver.sh
seconds=${1:-60}
scripts/deps.sh bench
cmake --preset bench >/dev/null  # CMakePresets.json: the Release build in build-bench/
cmake --build --preset bench -j"$(nproc)" >/dev/null

build-bench/bench/vartok_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^(Benchmark|-+$|.*_median)'

program=build-bench/out/vartok
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-bench/tools/packtool extract build-bench/out/data.dat "$work" >/dev/null
module=$work/fl_1.xm  # the first track, the one the program starts with

# CPU seconds (user + system) and peak resident KiB of a command.
measure() { /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>"$work/stats" || true
            awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"; }
percent() { awk -v c="$1" -v s="$2" 'BEGIN { printf "%.2f %% of one core", 100 * c / s }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
# The user + system CPU seconds of a process so far, from /proc.
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($12 + $13) / hz }' "/proc/$1/stat"; }
# "presents N, wake-ups M, seconds S" -> "P frames/s, W wake-ups/s".
rates() { awk -F'[ ,]+' '/^presents/ { printf "%.1f frames/s, %.1f wake-ups/s", $2 / $6, $4 / $6 }' "$1"; }

echo
echo "process start to the first sound (median of 5)"
echo "  vartok, headless, SDL's disk audio driver:  $(build-bench/bench/first_sound file 5 -- "$program" | tail -n 1)"
echo "  openmpt123 --batch --stdout, on a pipe:     $(build-bench/bench/first_sound pipe 5 -- \
  openmpt123 --batch --quiet --no-float --stdout "$module" | tail -n 1)"

echo
echo "playing for $seconds s with the effect running"
read -r cpu rss < <(measure env VARTOK_STATS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout --preserve-status -s TERM "$seconds" "$program")
echo "  vartok, headless:    $(percent "$cpu" "$seconds"), peak $(mib "$rss"), $(rates "$work/stats")"

# One run under the X server: the program plays for SECONDS; its CPU and the
# server's are read from /proc over that time, after a second of settling
# (and, for "minimised", after the window was minimised).
under_x() {  # under_x LABEL minimised|shown [ENV...]
  local label=$1 how=$2 before xbefore
  shift 2
  open_disk "$work/out" "$work/stats" env VARTOK_STATS=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    "$@" "$program" || {
    echo "  $label: the window did not show"; return; }
  [ "$how" = minimised ] && xdotool windowminimize "$window"
  sleep 1
  before=$(cpu_of "$pid") xbefore=$(cpu_of "$xvfb")
  sleep "$seconds"
  local after xafter
  after=$(cpu_of "$pid") xafter=$(cpu_of "$xvfb")
  kill -TERM "$pid"; wait "$pid" || true
  pid=""
  echo "  $label: $(percent "$(awk -v a="$after" -v b="$before" 'BEGIN { print a - b }')" "$seconds")," \
       "$(rates "$work/stats"), X server $(percent "$(awk -v a="$xafter" -v b="$xbefore" 'BEGIN { print a - b }')" "$seconds")"
  # The program's own figures a thread, over its whole run.
  sed -n 's/^threads*/   &/p' "$work/stats"
}

start_xvfb
pid="" wm=""
trap 'kill $pid $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r cpu rss < <(measure env VARTOK_STATS=1 SDL_AUDIODRIVER=dummy \
  timeout --preserve-status -s TERM "$seconds" "$program")
echo "  vartok, under Xvfb:  $(percent "$cpu" "$seconds"), peak $(mib "$rss"), $(rates "$work/stats")"
under_x "under Xvfb, 1x          " shown
# The window's scale follows GDK_SCALE where the program scales its window.
under_x "under Xvfb, GDK_SCALE=2 " shown GDK_SCALE=2
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
under_x "under Xvfb, minimised   " minimised

# openmpt123 finds no sound device here, so the peer renders the whole module
# to a file: its CPU per second of music is what playing costs it.
length=$(openmpt123 --info "$module" 2>/dev/null | awk -F'[.:]+' '/^Duration/ { print $2 * 60 + $3 }')
read -r cpu rss < <(measure openmpt123 --render --force --quiet "$module")
echo "  openmpt123 --render: $(percent "$cpu" "$length") per second of music, peak $(mib "$rss")"
