#!/usr/bin/env bash
# Measures the disk on this machine: the Google Benchmark cases (medians of 5),
# then the whole program next to openmpt123 playing the same module: time from
# process start to the first sound, CPU over a minute of playing, peak memory.
# usage: scripts/bench.sh [SECONDS]   (how long the CPU runs last; 60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/e2e/xserver.sh
seconds=${1:-60}
scripts/deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVARTOK_TESTS=OFF -DVARTOK_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null

build-bench/bench/vartok_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^(Benchmark|-+$|.*_median)'

program=build-bench/out/vartok
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-bench/tools/packtool extract build-bench/out/data.dat "$work" >/dev/null
module=$work/fl_1.xm  # the first track, the one the program starts with

# CPU seconds (user + system) and peak resident KiB of a command.
measure() { /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
            awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"; }
percent() { awk -v c="$1" -v s="$2" 'BEGIN { printf "%.2f %% of one core", 100 * c / s }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

echo
echo "process start to the first sound (median of 5)"
echo "  vartok, headless, SDL's disk audio driver:  $(build-bench/bench/first_sound file 5 -- "$program" | tail -n 1)"
echo "  openmpt123 --batch --stdout, on a pipe:     $(build-bench/bench/first_sound pipe 5 -- \
  openmpt123 --batch --quiet --no-float --stdout "$module" | tail -n 1)"

echo
echo "playing for $seconds s with the effect running"
read -r cpu rss < <(measure env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout --preserve-status -s TERM "$seconds" "$program")
echo "  vartok, headless:    $(percent "$cpu" "$seconds"), peak $(mib "$rss")"

start_xvfb
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r cpu rss < <(measure env SDL_AUDIODRIVER=dummy \
  timeout --preserve-status -s TERM "$seconds" "$program")
echo "  vartok, under Xvfb:  $(percent "$cpu" "$seconds"), peak $(mib "$rss")"

# openmpt123 finds no sound device here, so the peer renders the whole module
# to a file: its CPU per second of music is what playing costs it.
length=$(openmpt123 --info "$module" 2>/dev/null | awk -F'[.:]+' '/^Duration/ { print $2 * 60 + $3 }')
read -r cpu rss < <(measure openmpt123 --render --force --quiet "$module")
echo "  openmpt123 --render: $(percent "$cpu" "$length") per second of music, peak $(mib "$rss")"
