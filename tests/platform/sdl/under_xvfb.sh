#!/usr/bin/env bash
# Runs a command in an X server of its own (Xvfb), which ends with it.
# usage: under_xvfb.sh COMMAND...
set -u
source "$(dirname "$0")/../../e2e/xserver.sh"
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
start_xvfb >&2 || exit 1
"$@"
