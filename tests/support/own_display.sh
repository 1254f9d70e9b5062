#!/bin/sh
# Runs a test program on an X server of its own: a fresh Xvfb whose single
# screen is 1024 x 768 at 24 bits, with no window manager, so tests that
# draw, capture and measure windows see only their own windows and a screen
# of known size, whatever else runs in parallel. The server takes the first
# free display number itself (-displayfd), so parallel runs never collide.
# It does not reset when its last client leaves: a program a test starts
# again right after its previous one ended would meet the reset, which drops
# the connections made meanwhile.
set -u
tmp=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/log" &
server=$!
while ! grep -q . "$tmp/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$tmp/log" >&2
    rm -rf "$tmp"
    echo "own_display: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.01
done
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY
"$@"
status=$?
# The server checks for a stop request just before it sleeps until its next
# event or timer (minutes away with no client left): a request landing in
# between is seen only then. So it is asked again until it is gone, and
# killed if it still stands after ten seconds (an ended server stays a
# zombie until it is waited for: it counts as gone).
running() {
  state=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}
for _ in $(seq 200); do
  kill "$server" 2>/dev/null
  sleep 0.05
  running "$server" || break
done
kill -KILL "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$tmp"
exit $status
