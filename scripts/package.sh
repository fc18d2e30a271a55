#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-package/ of only what
# the package holds (the program, data.dat, the menu icons, the manual page
# and the changelog), then `cpack -G DEB`. Prints the package's path.
#   scripts/package.sh            -> build-package/vartok_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
# Debian's own compiler and linker flags (hardening included), as a build on
# Debian's machines would use them; CMake reads them at the first configure.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# The preset package (CMakePresets.json): installing, and so packing, does not
# build everything first; its build preset builds just the targets the
# package needs.
cmake --preset package >/dev/null
cmake --build --preset package -j"$(nproc)"
rm -f build-package/vartok_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/vartok_*.deb
