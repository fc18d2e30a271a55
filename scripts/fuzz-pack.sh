#!/usr/bin/env bash
# Fuzzes the pack reader (fuzz/fuzz_pack.cpp) with libFuzzer.
#   usage: scripts/fuzz-pack.sh [seconds [libFuzzer flags...]]   (default 60)
# Configures the clang build in build-fuzz (the preset fuzz in
# CMakePresets.json: the core settings, so no desktop library is needed),
# builds the target and its seed writer, writes the seed packs into fuzz/corpus-work
# together with any inputs kept in fuzz/corpus, and runs the target on that
# copy for the given time. The status is non-zero on a finding; the input
# that caused it is left in build-fuzz/findings/ (crash-*, leak-*, oom-*,
# timeout-*); add it to fuzz/corpus once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if (($#)); then shift; fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"  # fuzz_pack and fuzz_pack_seeds

rm -rf fuzz/corpus-work
mkdir -p fuzz/corpus-work build-fuzz/findings
if [[ -d fuzz/corpus ]]; then cp -R fuzz/corpus/. fuzz/corpus-work/; fi
build-fuzz/fuzz/fuzz_pack_seeds fuzz/corpus-work

exec build-fuzz/fuzz/fuzz_pack -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix=build-fuzz/findings/ "$@" fuzz/corpus-work
