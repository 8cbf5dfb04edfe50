#!/usr/bin/env bash
# Runs a command on a private virtual screen (Xvfb, 1920x1080) with a window
# manager (openbox) and its own D-Bus session bus, as a desktop would give it.
# The screen, the window manager and the bus end with the command.
set -euo pipefail

display=""
for n in $(seq 90 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "xrun: no free display number" >&2; exit 1; }

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
done

export DISPLAY="$display"
export NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY

# The window manager runs inside the bus session, and so does the command.
dbus-run-session -- bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
    done
    "$@"; status=$?
    kill "$wm" 2>/dev/null || true
    exit $status
' xrun "$@" && status=0 || status=$?
exit $status
