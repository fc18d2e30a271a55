#!/usr/bin/env bash
# Measures the web page: the whole site's size compressed with gzip, then in
# Debian's headless chromium from the local server the time from navigation
# to the first frame on the canvas (median of RUNS), the frames a second and
# the main thread's time a frame over SECONDS, then the time from the first
# gesture to the first level heard (median of RUNS) and, over LISTEN seconds
# of playback, the worklet's render time a quantum and its underruns
# (bench/web_page.mjs).
#   usage: scripts/web-bench.sh [RUNS] [SECONDS] [LISTEN]   (7, 5 and 60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
seconds=${2:-5}
listen=${3:-60}
scripts/deps.sh webtest
scripts/web.sh --build-only >/dev/null
if ! command -v npm >/dev/null; then
  echo "No npm. Install it as root with: sudo apt-get install -y --no-install-recommends npm" >&2
  exit 1
fi
export PUPPETEER_SKIP_DOWNLOAD=1
npm ci --no-audit --no-fund --loglevel=error

# What a server sending it with gzip (its default level) sends, file by file.
echo "the site compressed with gzip (goal at most 3 MB):"
total=0
for file in build-web/site/*; do
  size=$(gzip -c "$file" | wc -c)
  total=$((total + size))
  printf '  %-18s %9d bytes, %9d compressed\n' "${file##*/}" "$(stat -c %s "$file")" "$size"
done
printf '  all                %9s         %9d compressed (%.2f MB)\n' "" "$total" "$(awk -v b="$total" 'BEGIN { print b / 1e6 }')"

port=${PORT:-8133}
source web/start_server.sh
start_site_server "$port"
node bench/web_page.mjs "http://127.0.0.1:$port/" "$runs" "$seconds" "$listen"
