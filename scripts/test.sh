#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test through CTest, headless; then builds the Debian package
# (a Release build of its own) and checks it with Debian's tools; then builds
# the core without the desktop and checks it needs none of the desktop's
# libraries; then fuzzes the pack reader (over the core) for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
# CMakePresets.json: the sanitizer build in build-test/; its test preset holds
# ctest's options and the sanitizers' ASAN_OPTIONS and UBSAN_OPTIONS.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"
tests/package/check.sh
scripts/check-core.sh
scripts/ci-fuzz.sh "${VARTOK_FUZZ_SECONDS:-60}"
