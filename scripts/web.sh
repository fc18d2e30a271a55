#!/usr/bin/env bash
# Builds the disk's web page from the sources and serves it on
# http://127.0.0.1:8000/ (PORT to change it). The core build (build-core/)
# makes data.dat, the skin, the icons and the catalogue; Debian's emscripten
# compiles the program over them into build-web/site/, one static folder any
# web server can host; zlib is compiled from Debian's source package, fetched
# once into build-web/zlib-source/, and libopenmpt from Debian's source of the
# desktop's version, built once into a cache outside the clone
# (/var/cache/vartok as root, ~/.cache/vartok otherwise; VARTOK_CACHE).
#   usage: scripts/web.sh [--build-only]
# As root it installs what is missing (Debian's emscripten; nodejs only when
# there is no node), as the other scripts do.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
case "${1:-}" in
  "") ;;
  --build-only) serve=0 ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac

scripts/deps.sh web
if ! command -v node >/dev/null; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "No node. Install it as root with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends nodejs" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs
fi

# apt-get source needs the archive's source lines, which a machine set up
# for binaries alone lacks: each of the release, its updates and its security
# archive (where a fixed libopenmpt would come from) that has none gets a
# deb-src stanza, in one file of ours, at the address the machine's own deb
# line for that suite uses (its mirror or proxy, whatever it is).
source_lines() {
  local codename have file=/etc/apt/sources.list.d/vartok-web-sources.sources wanted=()
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  have=$(apt-get indextargets --format '$(CODENAME)' 'Identifier: Sources' | sort -u)
  for suite in "$codename" "$codename-updates" "$codename-security"; do
    grep -qxF "$suite" <<<"$have" || wanted+=("$suite")
  done
  [[ ${#wanted[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "apt-get source needs deb-src lines for ${wanted[*]} in /etc/apt/sources.list.d/; add them as root." >&2
    exit 1
  fi
  {
    [[ -f $file ]] && cat "$file" && echo
    for suite in "${wanted[@]}"; do
      uri=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' "Release: $suite" | sort -u | head -n 1)
      if [[ -z $uri ]]; then
        echo "No deb line for $suite in this machine's apt sources to take a deb-src line's address from; add one." >&2
        exit 1
      fi
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n' \
        "$uri" "$suite"
    done
  } >"$file.new"
  mv "$file.new" "$file"
  apt-get update -qq
}

# zlib's source, once: the version of the desktop's zlib1g, not the newest
# the source lines name (an archive's security pool may list a source it
# does not serve).
zlib_dir=build-web/zlib-source
if ! compgen -G "$zlib_dir/zlib-*/zlib.h" >/dev/null; then
  source_lines
  mkdir -p "$zlib_dir"
  (cd "$zlib_dir" && apt-get source -qq "zlib=$(dpkg-query -W -f='${source:Version}' zlib1g)")
fi

# libopenmpt for the page's player, compiled from Debian's source of the very
# version the desktop program links (libopenmpt0), once per version and
# recipe into a cache outside the clone: it takes about 13 minutes on two
# cores, longer than the rest of the site. VARTOK_CACHE names the cache.
export NODE_PATH=/usr/share/nodejs
if [[ -z "${VARTOK_CACHE:-}" ]]; then
  if [[ $(id -u) -eq 0 ]]; then VARTOK_CACHE=/var/cache/vartok; else VARTOK_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/vartok; fi
fi
openmpt_version=$(dpkg-query -W -f='${source:Version}' libopenmpt0)
recipe=$(cat web/libopenmpt/CMakeLists.txt <(emcc --version | head -1) | sha256sum | cut -c1-12)
openmpt_dir=$VARTOK_CACHE/libopenmpt-$openmpt_version-$recipe
if [[ ! -f $openmpt_dir/lib/libopenmpt.a ]]; then
  echo "web.sh: building libopenmpt $openmpt_version for the page into $openmpt_dir (once)"
  source_lines
  mkdir -p "$VARTOK_CACHE"
  work=$(mktemp -d "$VARTOK_CACHE/build.XXXXXX")
  (cd "$work" && apt-get source -qq "libopenmpt=$openmpt_version")
  sources=("$work"/libopenmpt-*/)
  emcmake cmake -S web/libopenmpt -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DVARTOK_OPENMPT_SOURCE="${sources[0]}" -DCMAKE_INSTALL_PREFIX="$work/made" >/dev/null
  cmake --build "$work/build" -j"$(nproc)"
  cmake --install "$work/build" >/dev/null
  rm -rf "$openmpt_dir"
  mv "$work/made" "$openmpt_dir"
  rm -rf "$work"
fi

# What the web build takes from the native core build, and nothing more of it.
cmake --preset core >/dev/null
cmake --build --preset core -j"$(nproc)" --target vartok_data vartok_skin vartok_icons vartok_playback \
  vartok_web_line_scripts
cmake --preset web -DVARTOK_LIBOPENMPT="$openmpt_dir" >/dev/null
cmake --build --preset web -j"$(nproc)"
echo "web.sh: the site is in build-web/site/"
((serve)) || exit 0
exec node web/serve.mjs build-web/site "${PORT:-8000}"
