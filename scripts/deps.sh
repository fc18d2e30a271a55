#!/usr/bin/env bash
# Makes sure the Debian packages that a command needs are installed.
# usage: scripts/deps.sh run|test|bench|package|web|webtest
# As root it installs what is missing; otherwise it prints the exact
# apt-get line and fails.
set -euo pipefail

run_pkgs=(cmake g++ make pkg-config libsdl2-dev libopenmpt-dev zlib1g-dev
          libebur128-dev libfftw3-dev libpng-dev libx11-dev libxext-dev libgtest-dev libbenchmark-dev libsystemd-dev)
test_pkgs=(xvfb xauth xdotool x11-utils x11-xserver-utils clang libclang-rt-14-dev libxmp-dev imagemagick
           dbus-daemon dbus-bin lintian appstream desktop-file-utils man-db)
bench_pkgs=(openmpt123 time xvfb xauth x11-utils xdotool openbox)
# scripts/package.sh: cpack's Debian generator reads Depends off the binary
# with dpkg-shlibdeps and takes the architecture from dpkg.
package_pkgs=(dpkg-dev file)
# scripts/web.sh: the core build that makes the pack and the skin (without
# the desktop's libraries), emscripten, and dpkg-dev for apt-get source zlib.
web_pkgs=(cmake g++ make pkg-config libopenmpt-dev zlib1g-dev libebur128-dev libfftw3-dev libpng-dev
          libgtest-dev emscripten dpkg-dev)
# tests/web/run.sh: the browsers the tests drive, and the core's test that
# draws the window's first picture.
webtest_pkgs=(chromium firefox-esr)

case "${1:-}" in
  run) want=("${run_pkgs[@]}") ;;
  test) want=("${run_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}") ;;
  bench) want=("${run_pkgs[@]}" "${bench_pkgs[@]}") ;;
  package) want=("${run_pkgs[@]}" "${package_pkgs[@]}") ;;
  web) want=("${web_pkgs[@]}") ;;
  webtest) want=("${web_pkgs[@]}" "${webtest_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|bench|package|web|webtest" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages. Install them as root with:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$line -qq
