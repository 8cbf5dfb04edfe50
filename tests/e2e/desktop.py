"""What the desktop sees of the program, read from outside: a window's class
(WM_CLASS, as xprop shows it) and icon (_NET_WM_ICON), programs started
through their desktop entry as a launcher starts them (gio launch), small
images to serve as site icons (and one that claims a huge size), and a snapshot of every file in a folder to
prove that nothing changed."""

import os
import signal
import stat
import struct
import subprocess
import zlib

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

from harness import wait_for, windows_below


def png_of(rgb, size):
    """A square PNG image of one colour (r, g, b)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    row = b"\0" + bytes(rgb) * size
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * size))
            + chunk(b"IEND", b""))


def huge_png():
    """A PNG image that declares 100000 x 100000 pixels, in a few bytes."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


def snapshot(folder, leave_out=()):
    """Every entry below folder: its kind, mode, and its bytes or link target."""
    entries = {}
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            if any(relative.startswith(prefix) for prefix in leave_out):
                continue
            info = os.lstat(path)
            if stat.S_ISLNK(info.st_mode):
                entries[relative] = ("link", os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                entries[relative] = ("folder", stat.S_IMODE(info.st_mode))
            else:
                with open(path, "rb") as f:
                    entries[relative] = ("file", stat.S_IMODE(info.st_mode), f.read())
    return entries


def xprop_class(window_id):
    """The WM_CLASS line that xprop prints for the window."""
    done = subprocess.run(["xprop", "-id", str(window_id), "WM_CLASS"], capture_output=True,
                          text=True, timeout=20)
    return done.stdout.strip()


def xprop_quoted(text):
    """A text as xprop quotes it."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Screen:
    """The X server, as a dock or task bar reads it."""

    def __init__(self):
        self.display = xdisplay.Display()

    def close(self):
        self.display.close()

    def windows_of_class(self, name):
        """Mapped client windows whose WM_CLASS instance is name, with a title."""
        found = []
        for window in windows_below(self.display.screen().root):
            try:
                wm_class = window.get_wm_class()
                if (wm_class and wm_class[0] == name
                        and window.get_attributes().map_state == X.IsViewable
                        and window.get_wm_transient_for() is None
                        and window.get_geometry().width > 32):
                    found.append(window)
            except Exception:
                continue
        return found

    def title(self, window):
        name = window.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                        self.display.intern_atom("UTF8_STRING"))
        return name.value.decode() if name else None

    def pid(self, window):
        value = window.get_full_property(self.display.intern_atom("_NET_WM_PID"),
                                         X.AnyPropertyType)
        return value.value[0] if value else None

    def icon(self, window):
        """The window's icon images as (width, height, centre pixel ARGB)."""
        value = window.get_full_property(self.display.intern_atom("_NET_WM_ICON"),
                                         X.AnyPropertyType, sizehint=1 << 24)
        if not value:
            return []
        items, images, at = list(value.value), [], 0
        while at + 2 <= len(items):
            width, height = items[at], items[at + 1]
            if width <= 0 or height <= 0 or at + 2 + width * height > len(items):
                break
            centre = items[at + 2 + (height // 2) * width + width // 2] & 0xffffffff
            images.append((width, height, centre))
            at += 2 + width * height
        return images

    def close_window(self, window):
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        window.send_event(xevent.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        self.display.flush()


def launch(entry, env, cwd):
    """Starts the program of a desktop entry the way a desktop's launcher does:
    GIO reads the entry and runs its Exec line. The program writes to a log
    file in cwd: a pipe would stay open as long as it runs."""
    with open(os.path.join(cwd, "launched.log"), "ab") as log:
        done = subprocess.run(["gio", "launch", entry], env=env, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=log, timeout=60)
    assert done.returncode == 0, f"gio launch {entry} failed; see {log.name}"


def wait_gone(pid, timeout=30.0):
    """Waits until the process has ended (it is no child of ours)."""
    def ended():
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(") ", 1)[1].startswith("Z")
        except FileNotFoundError:
            return True

    wait_for(ended, timeout, what=f"process {pid} to end")


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
