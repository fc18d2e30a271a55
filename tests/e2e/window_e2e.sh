#!/usr/bin/env bash
# The program in a real X server (Xvfb): its window, a screenshot of the skin
# with the panels and the scroller, and the buttons and dragging driven with
# xdotool as a person would; the media controls driven over a session bus of
# the run's own. The screenshots stay in ARTEFACTS for a person
# to open.
# usage: window_e2e.sh PROGRAM ARTEFACTS
set -u
source "$(dirname "$0")/xserver.sh"
program=$1
artefacts=$2
mkdir -p "$artefacts"

pid="" xvfb="" bus=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
}
trap cleanup EXIT
start_xvfb || { echo "0 passed, 1 failed"; exit 1; }
start_session_bus || { echo "0 passed, 1 failed"; exit 1; }

# Under X11, SDL loads D-Bus, whose library keeps buffers for the whole
# process: the leak check belongs to the headless runs.
open_disk "$artefacts/stdout.txt" "$artefacts/stderr.txt" \
  env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy "$program"
sleep 0.5  # a few frames

# The colour of a window pixel as #rrggbb.
pixel() { convert "$artefacts/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
shot() {
  read_geometry
  import -window root png:- | convert - -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$artefacts/$1.png"
}
click() { read_geometry; xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.4; }

check "the window is there" test -n "$window"
[ -n "$window" ] || { echo "$passed passed, $failed failed"; exit 1; }
check "its caption" test "$(xdotool getwindowname "$window")" = "Vartok #1"
read_geometry
check "its size is 296 x 205" test "${WIDTH}x$HEIGHT" = 296x205

shot window
check "the scroller sits in the top bar's dark slot" test "$(pixel window 9 7)" = 373F47
check "the author panel's background" test "$(pixel window 203 173)" = 535F6B
check "the side strips' rim" test "$(pixel window 1 100)" = 636F7B
white=$(convert "$artefacts/window.png" -crop 204x13+8+6 -fill black +opaque '#FFFFFF' -format '%[fx:mean*w*h]' info:)
check "the scroller shows white text" test "${white%.*}" -gt 0

convert "$artefacts/window.png" -crop 158x13+8+174 "$artefacts/title-before.png"
click 66 193  # next
shot after-next
convert "$artefacts/after-next.png" -crop 158x13+8+174 "$artefacts/title-after.png"
check "next changes the title panel" \
  test "$(compare -metric AE "$artefacts/title-before.png" "$artefacts/title-after.png" null: 2>&1)" != 0

# The keyboard, as a person at the window would use it.
xdotool windowfocus "$window"
sleep 0.2
xdotool key Right
sleep 0.4
shot after-right
convert "$artefacts/after-right.png" -crop 158x13+8+174 "$artefacts/title-right.png"
check "Right steps to the next title" \
  test "$(compare -metric AE "$artefacts/title-after.png" "$artefacts/title-right.png" null: 2>&1)" != 0
xdotool key Left
sleep 0.4
shot after-left
convert "$artefacts/after-left.png" -crop 158x13+8+174 "$artefacts/title-left.png"
check "Left steps back to the title before" \
  test "$(compare -metric AE "$artefacts/title-after.png" "$artefacts/title-left.png" null: 2>&1)" = 0

# The desktop's media controls: Next over the bus, as a panel applet sends it.
mpris() {  # mpris METHOD
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.vartok /org/mpris/MediaPlayer2 \
    "org.mpris.MediaPlayer2.Player.$1" >/dev/null
}
check "Next over the bus is answered" mpris Next
sleep 0.4
shot after-bus-next
convert "$artefacts/after-bus-next.png" -crop 158x13+8+174 "$artefacts/title-bus-next.png"
check "Next over the bus changes the title panel" \
  test "$(compare -metric AE "$artefacts/title-left.png" "$artefacts/title-bus-next.png" null: 2>&1)" != 0
check "to the title Right showed for that track" \
  test "$(compare -metric AE "$artefacts/title-right.png" "$artefacts/title-bus-next.png" null: 2>&1)" = 0
title=$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.vartok /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata |
  grep -A1 '"xesam:title"' | tail -n 1 | grep -o '"[^"]*"$')
echo "the bus names the title $title"
check "the bus names the title that follows" test "$title" = '"the kettle sings"'
mpris Previous

click 256 12  # collapse
read_geometry
check "collapse makes the window 296 x 53" test "${WIDTH}x$HEIGHT" = 296x53
shot collapsed
click 256 12  # expand, at the same place
read_geometry
check "expand makes it 296 x 205 again" test "${WIDTH}x$HEIGHT" = 296x205

check "a drag on the top bar moves the window by the pointer's distance" \
  test "$(drag_window 120 3 40 25)" = "40,25"

click 284 11  # quit
status=""
start=$(date +%s%N)
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
  sleep 0.1
done
echo "quit took $(( ($(date +%s%N) - start) / 1000000 )) ms"
check "quit ends the program with status 0" test "$status" = 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
