#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it with
# Debian's tools: lintian (no error, no warning, no overrides shipped),
# appstreamcli (no error or warning), desktop-file-validate, the manual page
# rendered with warnings on, the exact list of files (contents.txt), and the
# program unpacked with dpkg -x started headless with SDL's disk audio driver
# and heard.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../.."
source "$here/heard.sh"

deb="$(scripts/package.sh | tail -n 1)"
echo "package: $deb"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The files, exactly.
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort >"$work/contents"
if ! diff -u <(sort "$here/contents.txt") "$work/contents"; then bad "the package's files differ from tests/package/contents.txt"; fi
if grep -q lintian "$work/contents"; then bad "the package ships lintian overrides"; fi

lintian --fail-on error,warning --info "$deb" 2>/dev/null || bad "lintian"

dpkg -x "$deb" "$work/root"
metainfo="$work/root/usr/share/metainfo/org.vartok.Vartok.metainfo.xml"
appstreamcli validate --no-net "$metainfo" | tee "$work/appstream"
if grep -q '^[EW]:' "$work/appstream"; then bad "appstreamcli reports an error or a warning"; fi

desktop="$work/root/usr/share/applications/org.vartok.Vartok.desktop"
desktop-file-validate "$desktop" >"$work/desktop" 2>&1 || true
if [[ -s "$work/desktop" ]]; then cat "$work/desktop"; bad "desktop-file-validate"; fi
grep -qx 'Icon=org.vartok.Vartok' "$desktop" || bad "the desktop entry names another icon"

LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 \
  -l "$work/root/usr/share/man/man6/vartok.6.gz" 2>"$work/man" >/dev/null || bad "man cannot render the page"
if [[ -s "$work/man" ]]; then cat "$work/man"; bad "the manual page renders with warnings"; fi

# The unpacked program, through its /usr/bin link: it finds its pack beside
# its real path and plays. Four seconds, then it is asked to end.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" DBUS_SESSION_BUS_ADDRESS= \
  timeout -s TERM 4 "$work/root/usr/bin/vartok" >"$work/run.log" 2>&1 || status=$?
if [[ "${status:-0}" != 124 ]]; then cat "$work/run.log"; bad "the unpacked program ended early (status ${status:-0})"; fi
grep -q 'qp::qp klar' "$work/run.log" || bad "the unpacked program did not read its pack"
echo -n "sound: "
heard "$work/sound.raw" || bad "the unpacked program was not heard"

if [[ $fail -ne 0 ]]; then echo "package check failed"; exit 1; fi
echo "package check passed"
