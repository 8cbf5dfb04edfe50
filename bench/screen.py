"""The screen the benchmark runs on: a private Xvfb with the openbox window
manager, as a desktop gives it, and what the benchmark reads from it: the
window of a process, the windows the window manager manages and where they
are, the input focus, and the pixels of a strip of the screen in which the
page's header shows when it has been painted."""

import os
import subprocess
import time

from Xlib import X, display as xdisplay

WIDTH, HEIGHT = 1920, 1080


def _free_display():
    # Far from the numbers other X test wrappers take, so that a test run on
    # the same machine never meets this screen.
    for number in range(300, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise RuntimeError("no free X display number")


class Screen:
    """Xvfb and openbox, started together and ended together."""

    def __init__(self, log_path=None, width=WIDTH, height=HEIGHT):
        self.name = _free_display()
        self.log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.xvfb = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            stdout=self.log, stderr=self.log)
        socket = f"/tmp/.X11-unix/X{self.name[1:]}"
        deadline = time.monotonic() + 10
        while not os.path.exists(socket):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.02)
        self.display = self._connect()
        env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        deadline = time.monotonic() + 10
        while self.display.screen().root.get_full_property(check, X.AnyPropertyType) is None:
            if time.monotonic() > deadline:
                raise RuntimeError("openbox did not start")
            time.sleep(0.02)
        self.root = self.display.screen().root
        self._pid_atom = self.display.intern_atom("_NET_WM_PID")
        self._clients_atom = self.display.intern_atom("_NET_CLIENT_LIST")

    def _connect(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                return xdisplay.Display(self.name)
            except Exception:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def pids(self):
        return [self.xvfb.pid, self.wm.pid]

    def alive(self):
        return self.xvfb.poll() is None and self.wm.poll() is None

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        try:
            self.display.close()
        except Exception:
            pass
        if self.log is not subprocess.DEVNULL:
            self.log.close()

    def _windows(self, window):
        try:
            children = window.query_tree().children
        except Exception:
            return
        for child in children:
            yield child
            yield from self._windows(child)

    def window_of(self, pid):
        """The visible top-level window that the process pid has mapped, or None."""
        for window in self._windows(self.root):
            try:
                value = window.get_full_property(self._pid_atom, X.AnyPropertyType)
                if (value and value.value[0] == pid
                        and window.get_attributes().map_state == X.IsViewable
                        and window.get_geometry().width > 32):
                    return window
            except Exception:
                continue
        return None

    def client_windows(self):
        """The ids of the top-level windows the window manager manages."""
        try:
            value = self.root.get_full_property(self._clients_atom, X.AnyPropertyType)
        except Exception:
            return []
        return list(value.value) if value else []

    def place_of(self, window_id):
        """(left, top, width, height) of a window's own area on the screen,
        or None when it is gone or not shown."""
        try:
            window = self.display.create_resource_object("window", window_id)
            if window.get_attributes().map_state != X.IsViewable:
                return None
            geometry = window.get_geometry()
            origin = window.translate_coords(self.root, 0, 0)
            return -origin.x, -origin.y, geometry.width, geometry.height
        except Exception:
            return None

    def move(self, window_id, left, top):
        """Asks the window manager to move a window's frame to left, top."""
        subprocess.run(["xdotool", "windowmove", str(window_id), str(left), str(top)],
                       env=dict(os.environ, DISPLAY=self.name), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)

    def focus_is_in(self, window):
        focus = self.display.get_input_focus().focus
        while focus and not isinstance(focus, int) and focus != self.root:
            if focus.id == window.id:
                return True
            try:
                focus = focus.query_tree().parent
            except Exception:
                return False
        return False

    def focus(self, window):
        self.display.set_input_focus(window, X.RevertToParent, X.CurrentTime)
        self.display.sync()

    def column(self, x, top, height):
        """The pixels of one column of the screen, from top down height
        pixels, as the server gives them (24-bit Xvfb: B, G, R, pad)."""
        return self.root.get_image(x, top, 1, height, X.ZPixmap, 0xFFFFFFFF).data

    @staticmethod
    def count_colour(pixels, rgb, tolerance=3):
        """How many of the pixels have the colour rgb (each channel within tolerance)."""
        r, g, b = rgb
        count = 0
        for offset in range(0, len(pixels) - 3, 4):
            if (abs(pixels[offset + 2] - r) <= tolerance and abs(pixels[offset + 1] - g) <= tolerance
                    and abs(pixels[offset] - b) <= tolerance):
                count += 1
        return count
