# Sourced by the scripts that run the disk in a virtual X server.

# One check of a run, counted in passed and failed and printed as it goes.
passed=0
failed=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok: $name"
  else
    failed=$((failed + 1)); echo "FAILED: $name"
  fi
}

# Starts Xvfb on a display no other server holds (it picks the number itself),
# exports DISPLAY and leaves its process id in xvfb; fails when the server
# does not answer. -noreset: the server does not start over each time its last
# client (a probe such as xdpyinfo) leaves. The screen takes the window at
# 3x in its designed place.
start_xvfb() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n 1 "$number")
  rm -f "$number"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "no X server answered on $DISPLAY"
  return 1
}

# Leaves the id of the disk's window in window, waiting up to 10 s for it to
# show; fails when it does not, at once when the process PID has ended.
find_window() {  # find_window [PID]
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Vartok #1$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    if [ -n "${1:-}" ] && ! kill -0 "$1" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
  return 1
}

# The disk's window on the screen: sets X Y WIDTH HEIGHT.
read_geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

# Drags the window with the pointer held down at (X, Y) of the window and
# moved by (DX, DY) from where the drag began; prints how far the window
# went, as "dx,dy".
drag_window() {  # drag_window X Y DX DY
  local x0 y0
  read_geometry
  x0=$X y0=$Y
  xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1
  sleep 0.1
  xdotool mousemove $((X + $1 + 1)) $((Y + $2))  # the first move with the button held starts the drag
  sleep 0.1
  xdotool mousemove $((X + $1 + 1 + $3)) $((Y + $2 + $4))
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
  read_geometry
  echo "$((X - x0)),$((Y - y0))"
}

# Starts the disk in the background (COMMAND, its output into the two files),
# leaves its process id in pid and waits for its window (find_window). A start
# that could not reach the display is shown and tried once more; any other end
# before the window shows is a failure.
open_disk() {  # open_disk STDOUT STDERR COMMAND...
  local out=$1 err=$2 try
  shift 2
  for try in 1 2; do
    "$@" >"$out" 2>"$err" &
    pid=$!
    find_window "$pid" && return 0
    kill -0 "$pid" 2>/dev/null && return 1
    echo "the program ended before its window showed (start $try):"
    sed 's/^/  /' "$err"
    grep -q "no display to open the window on" "$err" || return 1
  done
  return 1
}

# Starts a session bus of the run's own (a socket of a fresh name), exports
# DBUS_SESSION_BUS_ADDRESS and leaves its process id in bus.
start_session_bus() {
  local address
  address=$(mktemp)
  dbus-daemon --session --nofork --address="unix:tmpdir=${TMPDIR:-/tmp}" --print-address=3 \
    3>"$address" 2>/dev/null &
  bus=$!
  for _ in $(seq 100); do [ -s "$address" ] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$address")
  rm -f "$address"
  [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || { echo "no session bus started"; return 1; }
}
