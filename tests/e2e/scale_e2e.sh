#!/usr/bin/env bash
# The window at 2x and 3x in a real X server (Xvfb): the scale the desktop
# asks for (GDK_SCALE, or Xft.dpi set with xrdb), every pixel of the 1x
# window a square, the buttons, the triggers, collapse and the drag at their
# scaled places, and Ctrl with + = - 0 changing the size while it runs.
# usage: scale_e2e.sh PROGRAM ARTEFACTS
set -u
source "$(dirname "$0")/xserver.sh"
program=$1
artefacts=$2
mkdir -p "$artefacts"

pid="" xvfb=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; }
trap cleanup EXIT
start_xvfb || { echo "0 passed, 1 failed"; exit 1; }

shot() {
  read_geometry
  import -window root png:- | convert - -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$artefacts/$1.png"
}
# click X Y at scale S: the place of the 1x window's pixel (X, Y).
click() { read_geometry; xdotool mousemove $((X + $1 * $3 + $3 / 2)) $((Y + $2 * $3 + $3 / 2)) click 1; sleep 0.4; }
# Differing pixels between two crops (W H X Y) of two shots.
differ() {  # differ SHOT_A SHOT_B W H X Y
  compare -metric AE "$artefacts/$1.png[$3x$4+$5+$6]" "$artefacts/$2.png[$3x$4+$5+$6]" null: 2>&1 | cut -d' ' -f1
}
start() {  # start NAME ENV...
  local name=$1
  shift
  open_disk "$artefacts/$name-stdout.txt" "$artefacts/$name-stderr.txt" \
    env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$@" "$program"
  sleep 0.5
}
press() { xdotool windowfocus "$window"; sleep 0.1; xdotool key "$@"; }
stop() {
  press ctrl+q
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" 2>/dev/null
  pid=""
}

# The regions that do not move while the first track plays: the top bar's
# buttons, a side strip, the transport buttons with the first trigger, and
# the title and author panels.
regions=("78x20+218+0" "8x151+0+20" "112x18+0+187" "158x13+8+174" "90x15+202+172")

start one GDK_SCALE=1
[ -n "$window" ] || { echo "0 passed, 1 failed"; exit 1; }
shot one
stop

start two GDK_SCALE=2
check "GDK_SCALE=2 gives a 2x window" test -n "$window"
[ -n "$window" ] || { echo "$passed passed, $((failed + 1)) failed"; exit 1; }
read_geometry
check "at 2x the window is 592 x 410" test "${WIDTH}x$HEIGHT" = 592x410
check "it stands in the designed place" test "$X,$Y" = 474,164
shot two
for region in "${regions[@]}"; do
  IFS='x+' read -r w h x y <<<"$region"
  convert "$artefacts/one.png" -crop "$region" +repage -sample 200% "$artefacts/region-1x.png"
  convert "$artefacts/two.png" -crop "$((w * 2))x$((h * 2))+$((x * 2))+$((y * 2))" +repage "$artefacts/region-2x.png"
  check "the region $region is the 1x picture scaled by two" \
    test "$(compare -metric AE "$artefacts/region-1x.png" "$artefacts/region-2x.png" null: 2>&1)" = 0
done

click 66 193 2  # next
shot next
check "next, clicked at 2x, changes the title panel" test "$(differ two next 316 26 16 348)" != 0
press Right
sleep 0.4
shot right
check "Right steps to the next title" test "$(differ next right 316 26 16 348)" != 0
press Left
sleep 0.4
shot left
check "Left steps back" test "$(differ next left 316 26 16 348)" = 0

click 47 194 2  # pause
sleep 0.3
shot paused-a
sleep 0.5
shot paused-b
check "pause, clicked at 2x, stills the picture" test "$(differ paused-a paused-b 560 302 16 40)" = 0
press space
sleep 0.5
shot playing
check "Space plays again" test "$(differ paused-b playing 560 302 16 40)" != 0

click 108 192 2  # first trigger
click 187 184 2  # second trigger
click 33 194 2   # play: the hidden part
shot hidden-a
sleep 0.5
shot hidden-b
check "the hidden part shows a still picture" test "$(differ playing hidden-a 560 302 16 40)" != 0
check "and it stands still" test "$(differ hidden-a hidden-b 560 302 16 40)" = 0
click 50 100 2  # the portrait leaves it
sleep 0.3
shot back-a
sleep 0.5
shot back-b
check "a click on the portrait leaves it" test "$(differ back-a back-b 560 302 16 40)" != 0

click 256 12 2  # collapse
read_geometry
check "collapse at 2x gives 106 rows" test "${WIDTH}x$HEIGHT" = 592x106
click 256 12 2  # expand, at the same place
read_geometry
check "expand gives 410 again" test "${WIDTH}x$HEIGHT" = 592x410

check "a drag at 2x moves the window by the pointer's distance" test "$(drag_window 240 6 40 25)" = "40,25"

size_after() {  # size_after KEY: the window's size after Ctrl+KEY
  press "ctrl+$1"
  sleep 0.4
  read_geometry
  echo "${WIDTH}x$HEIGHT"
}
check "Ctrl+plus makes it 3x" test "$(size_after plus)" = 888x615
check "Ctrl+minus makes it 2x" test "$(size_after minus)" = 592x410
check "Ctrl+equal makes it 3x" test "$(size_after equal)" = 888x615
check "Ctrl+KP_Subtract makes it 2x" test "$(size_after KP_Subtract)" = 592x410
check "Ctrl+minus makes it 1x" test "$(size_after minus)" = 296x205
check "Ctrl+0 goes back to the starting 2x" test "$(size_after 0)" = 592x410
shot rescaled
convert "$artefacts/one.png" -crop 78x20+218+0 +repage -sample 200% "$artefacts/region-1x.png"
convert "$artefacts/rescaled.png" -crop 156x40+436+0 +repage "$artefacts/region-2x.png"
check "after the changes the picture is still the 1x one scaled" \
  test "$(compare -metric AE "$artefacts/region-1x.png" "$artefacts/region-2x.png" null: 2>&1)" = 0
stop

# The X resource, as a desktop sets it, when GDK_SCALE is not set.
echo "Xft.dpi: 288" | xrdb -merge
start xrdb
read_geometry
check "Xft.dpi 288 gives a 3x window" test "${WIDTH}x$HEIGHT" = 888x615
stop
echo "Xft.dpi: 192" | xrdb -merge
start xrdb-gdk GDK_SCALE=1
read_geometry
check "GDK_SCALE comes before Xft.dpi" test "${WIDTH}x$HEIGHT" = 296x205
stop
xrdb -remove

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
