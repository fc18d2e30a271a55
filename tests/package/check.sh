#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it with
# Debian's tools: lintian (no error, no warning, no overrides shipped),
# appstreamcli (no error or warning), desktop-file-validate, the manual page
# rendered with warnings on, the exact list of files (contents.txt), the one
# summary and description in the desktop entry, the AppStream file, the
# manual page and the package (and awkward ones through the same escapes),
# and the program unpacked with dpkg -x started headless with SDL's disk
# audio driver and heard.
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

# The summary and the description as each format hands them to a reader,
# its escapes undone; runs of white space read as one space.
squeeze() { tr -s ' \t\n' ' ' | sed 's/^ //; s/ $//'; }
desktop_summary() {
  perl -ne 'if (s/^Comment=//) { chomp; s/\\(.)/{s => " ", n => "\n", t => "\t", r => "\r"}->{$1} \/\/ $1/ge; print; exit }' "$1"
}
appstream_text() { perl -MXML::LibXML -e 'print XML::LibXML->load_xml(location => $ARGV[0])->findvalue($ARGV[1])' "$@"; }
appstream_summary() { appstream_text "$1" /component/summary; }
appstream_description() { appstream_text "$1" '/component/description/p[1]' | squeeze; }
# The page rendered wide enough for a paragraph to stay on one line.
man_text() { LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=2000 man -E UTF-8 -l "$1" 2>/dev/null; }
man_summary() { man_text "$1" | awk 'last == "NAME" { sub(/^ *vartok - /, ""); print; exit } { last = $0 }'; }
man_description() { man_text "$1" | awk 'last == "DESCRIPTION" { print; exit } { last = $0 }' | squeeze; }
debian_summary() { dpkg-deb -f "$1" Description | head -n 1; }
debian_description() { dpkg-deb -f "$1" Description | tail -n +2 | squeeze; }
same() {  # WHAT GOT WANT
  if [[ "$2" != "$3" ]]; then printf 'FAIL: %s\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"; fail=1; fi
}
# The one summary in all four, the one description in all three.
same_texts() {  # DESKTOP METAINFO PAGE DEB SUMMARY DESCRIPTION
  [[ -n "$5" && -n "$6" ]] || bad "no summary or no description in $4"
  same "the desktop entry's Comment" "$(desktop_summary "$1")" "$5"
  same "the AppStream summary" "$(appstream_summary "$2")" "$5"
  same "the manual page's NAME line" "$(man_summary "$3")" "$5"
  same "the package's summary" "$(debian_summary "$4")" "$5"
  same "the AppStream description" "$(appstream_description "$2")" "$6"
  same "the manual page's description" "$(man_description "$3")" "$6"
  same "the package's description" "$(debian_description "$4")" "$6"
}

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

# The package's summary and description, written once in CMake, are the ones
# the desktop entry, the AppStream file and the manual page give.
page="$work/root/usr/share/man/man6/vartok.6.gz"
same_texts "$desktop" "$metainfo" "$page" "$deb" "$(debian_summary "$deb")" "$(debian_description "$deb")"
echo "summary: $(debian_summary "$deb")"

# An awkward summary and description through the same escapes
# (packaging/texts.cmake run as a script): a leading '.' or ''', '&', '<',
# '>', backslashes, the formats' own escapes as plain text, a lone '.' and a
# line to wrap still give files that the same tools accept and read back
# word for word.
summary=$'.dots & <tags> a\\back-slash "quoted"; [it\'s] \\e \\- \\s \\\\ &amp; x'
description=$'\'Starts with a quote, has a lone . dot, <b>no tags</b> & no entities &lt; or \\n or \\e;\n'
description+=$'  a long-winded line that must wrap before the eightieth column of the package\'s description,'
description+=$' and its last line is filled right up to the last column .'
texts="$work/texts"
mkdir -p "$texts" "$work/tiny/DEBIAN"
cmake -DVARTOK_NAME="Vartok #1" -DVARTOK_SUMMARY="$summary" -DVARTOK_DESCRIPTION="$description" -DVARTOK_DESKTOP_ID=org.vartok.Vartok \
  -DPROJECT_VERSION=0.0.1 -DVARTOK_RELEASE_DATE=2000-01-01 -DOUT="$texts" -P packaging/texts.cmake
desktop-file-validate "$texts/org.vartok.Vartok.desktop" || bad "desktop-file-validate, awkward summary"
appstreamcli validate --no-net "$texts/org.vartok.Vartok.metainfo.xml" >"$work/appstream" || true
if grep -q '^[EW]:' "$work/appstream"; then cat "$work/appstream"; bad "appstreamcli, awkward texts"; fi
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$texts/vartok.6" 2>"$work/man" >/dev/null
if [[ -s "$work/man" ]]; then cat "$work/man"; bad "the manual page renders with warnings, awkward texts"; fi
if tail -n +2 "$texts/description" | awk 'length > 80 || $0 == " ."' | grep -q .; then
  bad "the awkward description has a line past 80 columns or one that reads as empty"
fi
printf 'Package: texts\nVersion: 1\nArchitecture: all\nMaintainer: Vartok team <team@vartok.org>\nDescription: %s\n' \
  "$(cat "$texts/description")" >"$work/tiny/DEBIAN/control"
dpkg-deb --root-owner-group --build "$work/tiny" "$work/texts.deb" >/dev/null || bad "dpkg-deb, awkward texts"
same_texts "$texts/org.vartok.Vartok.desktop" "$texts/org.vartok.Vartok.metainfo.xml" "$texts/vartok.6" \
  "$work/texts.deb" "$summary" "$(squeeze <<<"$description")"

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
