#!/usr/bin/env bash
# The web page's tests in Debian's chromium and firefox-esr: builds the site
# (scripts/web.sh), the core's window picture to hold the page's first
# picture against, serves the site on a port of its own, runs
# tests/web/page_test.mjs and, in Node, the worklet's player
# (tests/web/player_test.mjs), then the page's sound against the desktop's
# (tests/web/sound_test.mjs), and says how long all of it took.
#   usage: tests/web/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS
scripts/deps.sh webtest
scripts/web.sh --build-only
# npm's packages, as the lock pins them; puppeteer-core drives the
# machine's browsers and downloads none.
export PUPPETEER_SKIP_DOWNLOAD=1
if ! command -v npm >/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "No npm. Install it as root with: sudo apt-get install -y --no-install-recommends npm" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi
npm ci --no-audit --no-fund --loglevel=error

# The desktop program's window right after start-up, as the core's panels
# test draws it headless (build-core/panels.bmp).
cmake --build --preset core -j"$(nproc)" --target render_panels_test desktop_sound
ctest --test-dir build-core -R '^render/PanelsTest.TheWindowShowsThePanelsAndTheScroller$' --output-on-failure >/dev/null

port=${PORT:-8123}
source web/start_server.sh
start_site_server "$port"
status=0
export VARTOK_URL="http://127.0.0.1:$port/" VARTOK_PACK=build-core/out/data.dat
VARTOK_FIRST=build-core/panels.bmp VARTOK_SITE=build-web/site \
  node --test tests/web/page_test.mjs tests/web/player_test.mjs || status=$?
# The page's sound against the desktop's, in a browser of its own after the
# others: it renders every song.
VARTOK_DESKTOP_SOUND=build-core/tests/web/desktop_sound node --test tests/web/sound_test.mjs || status=$?
echo "tests/web/run.sh: $((SECONDS - started)) s"
exit "$status"
