#!/usr/bin/env bash
# The package on a fresh Debian 12: a minimal bookworm root made by
# debootstrap in a temporary folder, the package installed into it with apt
# (only what Depends names may come along), the disk started there headless
# with SDL's disk audio driver and heard, the desktop entry and icons where a
# desktop looks for them, and nothing left after apt-get remove.
# Run by hand, as root, with the network (not part of CI):
#   tests/package/fresh_machine.sh [build-package/vartok_<version>_amd64.deb]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
source "$here/heard.sh"
# The archive this machine's own apt sources take bookworm from (its mirror
# or proxy, whatever it is).
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Release: bookworm' | sort -u | head -n 1)

if [[ $(id -u) -ne 0 ]]; then echo "run as root (debootstrap and chroot)" >&2; exit 2; fi
deb="${1:-$(ls build-package/vartok_*_amd64.deb 2>/dev/null | tail -n 1)}"
if [[ ! -f "$deb" ]]; then echo "no package; build it with scripts/package.sh" >&2; exit 2; fi
command -v debootstrap >/dev/null || { export DEBIAN_FRONTEND=noninteractive; apt-get install -y -qq debootstrap; }
if [[ -z $mirror ]]; then echo "no deb line for bookworm in this machine's apt sources" >&2; exit 2; fi
mirror_host=$(sed -E 's|^[a-z+]+://([^/:]+).*|\1|' <<<"$mirror")
if ! getent hosts "$mirror_host" >/dev/null; then echo "the mirror $mirror cannot be reached" >&2; exit 2; fi

work="$(mktemp -d /tmp/vartok-fresh.XXXXXX)"
root="$work/root"
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  mountpoint -q "$root/tmp" && umount "$root/tmp"
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

echo "== debootstrap bookworm (minbase) from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/tmp"
cp "$deb" "$root/tmp/vartok.deb"
echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"
in_root apt-get update -qq

echo "== apt-get install --no-install-recommends ./$(basename "$deb")"
in_root dpkg-query -W -f '${Package}\n' | sort >"$work/before"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/vartok.deb \
  >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log"; bad "apt-get install"; }
in_root dpkg-query -W -f '${Package}\n' | sort >"$work/after"
comm -13 "$work/before" "$work/after" | grep -vx vartok >"$work/added" || true
echo "$(wc -l <"$work/added") packages came with it"
# Everything Depends reaches, alternatives and pre-dependencies included.
in_root apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances vartok | grep -v '^ ' | grep -v '^<' | sort -u >"$work/closure"
extra="$(comm -23 "$work/added" "$work/closure")"
if [[ -n "$extra" ]]; then echo "$extra"; bad "packages outside the Depends closure were installed"; fi
for dep in $(in_root dpkg-query -W -f '${Depends}' vartok | sed 's/([^)]*)//g; s/|[^,]*//g; s/,/ /g'); do
  grep -qx "$dep" "$work/after" || bad "$dep (in Depends) is not installed"
done

echo "== the desktop entry and the icons"
entry="$root/usr/share/applications/org.vartok.Vartok.desktop"
[[ -f "$entry" ]] || bad "no desktop entry in /usr/share/applications"
icon="$(sed -n 's/^Icon=//p' "$entry" 2>/dev/null)"
for size in 16 32 48 64 128 256; do
  [[ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ]] || bad "no ${size}x${size} icon named $icon"
done
[[ "$(readlink -f "$root/usr/bin/vartok")" == "$root/usr/lib/vartok/vartok" ]] || bad "/usr/bin/vartok"
[[ -f "$root/usr/share/metainfo/org.vartok.Vartok.metainfo.xml" ]] || bad "no AppStream metadata"

echo "== vartok, headless, for four seconds"
status=0
in_root env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/sound.raw \
  timeout -s TERM 4 vartok >"$work/run.log" 2>&1 || status=$?
[[ $status == 124 ]] || { cat "$work/run.log"; bad "vartok ended early (status $status)"; }
grep -q 'qp::qp klar' "$work/run.log" || bad "vartok did not read its pack"
echo -n "sound: "
heard "$root/tmp/sound.raw" || bad "vartok was not heard"

echo "== apt-get remove vartok"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq vartok >"$work/remove.log" 2>&1 ||
  { tail -n 20 "$work/remove.log"; bad "apt-get remove"; }
left="$(in_root dpkg -L vartok 2>&1 || true)"
echo "dpkg -L vartok: $left"
[[ -z "$left" || "$left" == *"is not installed"* ]] || bad "dpkg still lists files"
[[ ! -e "$root/usr/lib/vartok" ]] || bad "/usr/lib/vartok is still there"

if [[ $fail -ne 0 ]]; then echo "fresh machine check failed"; exit 1; fi
echo "fresh machine check passed ($(date -u +%Y-%m-%d))"
