#!/usr/bin/env bash
# Builds the core (the preset core in CMakePresets.json: every target but the
# desktop program and its backends, configured with VARTOK_DESKTOP=OFF) and
# checks that it stands without the desktop's libraries: configuring looked
# for none of SDL2, X11 and libsystemd, and no program it built needs one of
# them (readelf -d lists what each one loads).
#   usage: scripts/check-core.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset core >/dev/null
cmake --build --preset core -j"$(nproc)"

status=0
if grep -E '^(SDL2|X11|XEXT|SYSTEMD)_[A-Z_]*:' build-core/CMakeCache.txt; then
  echo "check-core: configuring the core looked for a desktop library (above)" >&2
  status=1
fi
checked=0
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || continue
  checked=$((checked + 1))
  if needed=$(readelf -d "$file" | grep NEEDED | grep -Ei 'libSDL2|libX11|libXext|libsystemd'); then
    echo "check-core: $file needs a desktop library:" >&2
    echo "$needed" >&2
    status=1
  fi
done < <(find build-core -type f -perm -u+x -not -path '*/CMakeFiles/*' -print0)
if ((checked == 0)); then
  echo "check-core: build-core holds no program to check" >&2
  exit 1
fi
((status == 0)) && echo "check-core: $checked programs, none needs SDL2, X11 or libsystemd"
exit "$status"
