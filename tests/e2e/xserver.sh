# Sourced by the scripts that run the disk in a virtual X server.

# Starts Xvfb on a display no other server holds (it picks the number itself),
# exports DISPLAY and leaves its process id in xvfb.
start_xvfb() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n 1 "$number")
  rm -f "$number"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Leaves the id of the disk's window in window, waiting up to 10 s for it to
# show; fails when it does not.
find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Vartok #1$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
