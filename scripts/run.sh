#!/usr/bin/env bash
# Builds the program, its tools and the pack data.dat, then starts the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARTOK_TESTS=OFF -DVARTOK_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/out/vartok
