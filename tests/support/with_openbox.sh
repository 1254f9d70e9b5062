#!/bin/sh
# Runs a test program under a window manager from Debian (openbox) on the
# X server named by DISPLAY, which the test owns (see own_display.sh): the
# manager reparents, decorates and places the program's windows as on a
# desktop. It is started before the program, so the toolkit finds it at its
# first look, and ended afterwards, so nothing is left running.
set -u
tmp=$(mktemp -d) || exit 1
# Its own configuration folder: nothing of the user's set-up applies.
XDG_CONFIG_HOME="$tmp" openbox --sm-disable 2>"$tmp/log" &
manager=$!
# The manager is in charge once it names its check window on the root.
while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if ! kill -0 "$manager" 2>/dev/null; then
    cat "$tmp/log" >&2
    rm -rf "$tmp"
    echo "with_openbox: openbox did not start" >&2
    exit 1
  fi
  sleep 0.01
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
rm -rf "$tmp"
exit $status
