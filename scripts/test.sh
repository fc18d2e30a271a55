#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test through CTest, headless; then builds the Debian package
# (a Release build of its own) and checks it with Debian's tools; then builds
# the core without the desktop and checks it needs none of the desktop's
# libraries; then builds the web page over that core and runs its tests in
# chromium and firefox-esr; then fuzzes the pack reader (over the core) for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
# CMakePresets.json: the sanitizer build in build-test/; its test preset holds
# ctest's options and the sanitizers' ASAN_OPTIONS and UBSAN_OPTIONS.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
# The core build runs beside the tests and the package's build at the lowest
# priority: it takes the cores while they wait (the soak, the runs under X),
# so it adds little to the whole.
mkdir -p build-core
nice -n 19 scripts/check-core.sh >build-core/check-core.log 2>&1 &
core=$!
ctest --preset sanitize -j"$(nproc)"
tests/package/check.sh
if ! wait "$core"; then
  tail -n 60 build-core/check-core.log >&2
  echo "test: the core build or its check failed (build-core/check-core.log)" >&2
  exit 1
fi
tail -n 1 build-core/check-core.log
tests/web/run.sh
scripts/ci-fuzz.sh "${VARTOK_FUZZ_SECONDS:-60}"
