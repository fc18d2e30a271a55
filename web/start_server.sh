# Sourced by the scripts that open the built site in a browser.

# Serves build-web/site on 127.0.0.1:PORT in the background (web/serve.mjs),
# leaves its process id in server, ends it when the script exits and waits
# up to 5 s for it to take connections.
start_site_server() {  # start_site_server PORT
  node web/serve.mjs build-web/site "$1" >/dev/null &
  server=$!
  trap 'kill "$server" 2>/dev/null' EXIT
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the site's server did not answer on port $1" >&2
  return 1
}
