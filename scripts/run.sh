#!/usr/bin/env bash
# Builds the program, its tools and the pack data.dat, then starts the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset release >/dev/null  # CMakePresets.json: the Release build in build/
cmake --build --preset release -j"$(nproc)"
exec build/out/vartok
