#!/usr/bin/env bash
# Runs a command on a private headless Wayland compositor (sway, one 1920x1080
# output drawn in memory without a GPU) with its own D-Bus session bus, as a
# Wayland desktop would give it. DISPLAY is unset and GDK_BACKEND is wayland,
# so nothing can fall back to X. The compositor and the bus end with the
# command, whose exit status is this script's. Any number of these may run
# side by side: each compositor has a runtime folder of its own, and its
# sockets live there.
#
# The command finds the compositor through XDG_RUNTIME_DIR and WAYLAND_DISPLAY,
# and sway's command socket through SWAYSOCK (swaymsg, grim). The seat has one
# keyboard all along, as a desktop has; scripts/wkey.py presses keys on it.
#
# WAYLAND_DISPLAY is the socket's name, not its full path: WebKit's sandbox
# lets its web processes reach the socket only at the runtime folder joined
# with that name. So a child that is given another XDG_RUNTIME_DIR (or none:
# g_test_dbus_up() unsets it) loses the compositor.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/wrun.XXXXXX")
compositor_pid=""
keyboard_pid=""
finish() {
    for pid in $keyboard_pid $compositor_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap finish EXIT

# sway refuses to start when it could regain root after dropping it, which as
# root it always could. So root runs it in a user namespace of its own as an
# ordinary user; outside, its sockets and files still belong to root.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(unshare --user --map-user=1000 --map-group=1000)

# The compositor writes one line to descriptor 3 when it is up (see the last
# line of the configuration). It holds the descriptor open while it runs, so
# if it ends first the read below sees the end of the pipe; if it hangs, the
# read gives up after a minute, where a busy machine needs well under one
# second.
ready="$runtime/ready"
mkfifo -m 600 "$ready"
env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK \
    XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    "${as_user[@]}" sway --config "$here/wrun-sway.conf" 3>"$ready" >"$runtime/session.log" 2>&1 &
compositor_pid=$!
line=""
read -r -t 60 line <"$ready" || true
rm -f "$ready"
socket=${line%% *}
command_socket=${line#* }
if [ -z "$socket" ] || [ "$command_socket" = "$line" ]; then
    echo "wrun: the compositor did not start" >&2
    tail -n 20 "$runtime/session.log" >&2 || true
    exit 1
fi

export WAYLAND_DISPLAY="$socket"
export SWAYSOCK="$command_socket"
export XDG_RUNTIME_DIR="$runtime"
export XDG_SESSION_TYPE=wayland
export GDK_BACKEND=wayland
export NO_AT_BRIDGE=1
unset DISPLAY

# The keyboard is there before the first window, which then gets the keyboard
# focus as it would on a desktop.
"$here/wkey.py" --hold >>"$runtime/session.log" 2>&1 &
keyboard_pid=$!
for _ in $(seq 1 1500); do
    [ -S "$runtime/$socket.keys" ] && break
    kill -0 "$keyboard_pid" 2>/dev/null || break
    sleep 0.02
done
if [ ! -S "$runtime/$socket.keys" ]; then
    echo "wrun: the keyboard did not start" >&2
    tail -n 20 "$runtime/session.log" >&2 || true
    exit 1
fi

dbus-run-session -- "$@" && status=0 || status=$?
exit $status
