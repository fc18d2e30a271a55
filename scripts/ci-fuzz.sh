#!/usr/bin/env bash
# CI: fuzzes the pack reader for a bounded time and fails on a finding.
#   usage: scripts/ci-fuzz.sh [seconds]      (default 60)
# Runs scripts/fuzz-pack.sh with a per-input time limit, so that a hanging
# input is a finding too rather than a stalled job. The fuzzer's output goes
# to build-fuzz/ci-fuzz.log; on a finding its end is printed together with
# the inputs written to build-fuzz/findings/ during this run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
per_input=10

mkdir -p build-fuzz/findings
log=build-fuzz/ci-fuzz.log
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT

status=0
scripts/fuzz-pack.sh "$seconds" -timeout="$per_input" >"$log" 2>&1 || status=$?

# Inputs kept by this run: a crash, leak, out-of-memory or slow input.
new_findings=$(find build-fuzz/findings -type f -newer "$marker" | sort)
if ((status != 0)) || [[ -n $new_findings ]]; then
  tail -n 60 "$log" >&2
  echo "ci-fuzz: the pack fuzz target failed (status $status) after at most ${seconds}s" >&2
  [[ -z $new_findings ]] || printf 'ci-fuzz: finding %s\n' $new_findings >&2
  exit 1
fi
grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$log" | tail -n 2 || true
echo "ci-fuzz: no finding in ${seconds}s"
