#!/usr/bin/env bash
# Runs a command on a private virtual screen (Xvfb, 1920x1080) with a window
# manager (openbox) and its own D-Bus session bus, as a desktop would give it.
# The screen, the window manager and the bus end with the command. Any number
# of these may run side by side: the X server takes the first free display
# number itself and says which once it accepts connections.
set -euo pipefail

ready=$(mktemp -u "${TMPDIR:-/tmp}/xrun.XXXXXX")
mkfifo -m 600 "$ready"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
number=""
read -r number <"$ready" || true
rm -f "$ready"
[ -n "$number" ] || { echo "xrun: the virtual screen did not start" >&2; exit 1; }

export DISPLAY=":$number"
export NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY

# The window manager runs inside the bus session, and so does the command.
dbus-run-session -- bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    "$@"; status=$?
    kill "$wm" 2>/dev/null || true
    exit $status
' xrun "$@" && status=0 || status=$?
exit $status
