"""Drives the built program as a user would: started under a launch name with
its own home folder, watched through the X server, closed with the close box,
and served pages by a local web server on 127.0.0.1."""

import ctypes
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

VANTOR = os.environ.get("VANTOR_BIN", os.path.join(os.path.dirname(__file__), "../../build/vantor"))
# Whether VANTOR is the AddressSanitizer build.
SANITIZED = os.environ.get("VANTOR_SANITIZED") == "1"


def wait_for(predicate, timeout=20.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class Home:
    """A user's home folder of its own, with the XDG folders inside it."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="vantor-e2e-")
        self.config = os.path.join(self.path, ".config")
        self.bin = os.path.join(self.path, "bin")
        os.makedirs(self.bin)

    def cleanup(self):
        # The web engine's helper processes outlive a killed program for a
        # moment, and would write into the home after it is gone.
        try:
            wait_for(lambda: not self._processes_inside(), timeout=10,
                     what="the program's helper processes to end")
        except AssertionError:
            pass
        shutil.rmtree(self.path, ignore_errors=True)

    def _processes_inside(self):
        """Processes working in this home (the program and its helpers start there)."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                cwd = os.readlink(f"/proc/{pid}/cwd")
            except OSError:
                continue
            if cwd == self.path or cwd.startswith(self.path + "/"):
                found.append(pid)
        return found

    def env(self):
        env = dict(os.environ)
        env.update(HOME=self.path, XDG_CONFIG_HOME=self.config,
                   XDG_DATA_HOME=os.path.join(self.path, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(self.path, ".cache"),
                   LC_ALL="C.UTF-8", TZ="UTC")
        return env

    def link(self, name):
        """The program installed under another name, as a symlink."""
        path = os.path.join(self.bin, name)
        if not os.path.lexists(path):
            os.symlink(os.path.abspath(VANTOR), path)
        return path

    def prefs_path(self, file_name):
        return os.path.join(self.config, file_name)

    def write_prefs(self, file_name, data: bytes):
        os.makedirs(self.config, exist_ok=True)
        with open(self.prefs_path(file_name), "wb") as f:
            f.write(data)

    def read_prefs(self, file_name) -> bytes:
        with open(self.prefs_path(file_name), "rb") as f:
            return f.read()


def windows_below(window):
    """Every window below window in the X tree, depth first. A window that goes
    while the tree is read ends its branch."""
    try:
        children = window.query_tree().children
    except Exception:
        return
    for child in children:
        yield child
        yield from windows_below(child)


class Program:
    """One run of the program, started as `path` with the home's environment.
    `wrapper` is a command that sets something up and then execs the program
    in its own place (`prlimit --fsize=...`), so the process stays the same;
    `env` adds to the home's environment."""

    def __init__(self, home, path, wrapper=(), env=None):
        self.display = xdisplay.Display()
        self.log_path = os.path.join(home.path, f"stderr-{time.monotonic_ns()}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([*wrapper, path], env={**home.env(), **(env or {})},
                                            cwd=home.path, stdout=subprocess.DEVNULL, stderr=log)
        self._window = None

    def _shown_windows(self, matches):
        """The program's client windows on screen for which matches(window) holds."""
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        for window in windows_below(self.display.screen().root):
            try:
                pid = window.get_full_property(pid_atom, X.AnyPropertyType)
                if (pid and pid.value[0] == self.process.pid
                        and window.get_attributes().map_state == X.IsViewable
                        and matches(window)):
                    yield window
            except Exception:
                continue

    def _find_window(self):
        return next(self._shown_windows(lambda window: window.get_wm_transient_for() is None
                                        and window.get_geometry().width > 32), None)

    def window(self, timeout=60.0):
        """The main window, once it is on screen (a start under the sanitizers
        on a busy machine can take most of a minute). Fails at once when the
        program has ended instead."""
        def found():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with status {self.process.returncode}"
                                     " before its main window was on screen")
            return self._find_window()

        if self._window is None:
            self._window = wait_for(found, timeout, what="the main window")
        return self._window

    def forget_window(self):
        """After the main window closed: the next window() looks for a new one."""
        self._window = None

    def _title_of(self, window):
        name = window.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                        self.display.intern_atom("UTF8_STRING"))
        return name.value.decode() if name else None

    def find(self, title):
        """The program's visible window of that title, or None."""
        return next(self._shown_windows(lambda window: self._title_of(window) == title), None)

    def messages(self):
        """The program's visible message boxes: dialog windows without a title
        (the program's other dialogs all have one)."""
        type_atom = self.display.intern_atom("_NET_WM_WINDOW_TYPE")
        dialog = self.display.intern_atom("_NET_WM_WINDOW_TYPE_DIALOG")

        def is_message(window):
            kind = window.get_full_property(type_atom, X.AnyPropertyType)
            return bool(kind) and dialog in kind.value and not self._title_of(window)

        return list(self._shown_windows(is_message))

    def answer_message(self, timeout=20.0):
        """Waits for the one message box, presses its OK (Return) and waits for
        it to go. Fails when more than one is on screen at once."""
        shown = wait_for(self.messages, timeout, what="a message box")
        assert len(shown) == 1, f"{len(shown)} message boxes at once"
        self.focus(shown[0])
        self.key("Return")
        wait_for(lambda: not self.messages(), timeout, what="the message box to close")

    def wait_window(self, title, timeout=20.0):
        """Waits for a window of that title and for it to have the keyboard focus."""
        window = wait_for(lambda: self.find(title), timeout, what=f"window '{title}'")
        wait_for(lambda: self.focused_title() == title, timeout, what=f"focus on '{title}'")
        return window

    def focused_title(self):
        focus = self.display.get_input_focus().focus
        while focus and focus != self.display.screen().root and not isinstance(focus, int):
            try:
                title = self._title_of(focus)
                if title is not None:
                    return title
                focus = focus.query_tree().parent
            except Exception:
                return None
        return None

    def key(self, *keys):
        """Presses keys on the keyboard ("ctrl+comma", "Return"), into the focused window."""
        subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)

    def click(self, x, y):
        """A mouse click at x, y inside the main window."""
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window().id), str(x), str(y),
                        "click", "1"], check=True)

    def focus(self, window):
        """Gives a window the keyboard focus, as a click on it would."""
        self.display.set_input_focus(window, X.RevertToParent, X.CurrentTime)
        self.display.sync()

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def close_window(self, window):
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        window.send_event(xevent.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        self.display.flush()

    def title(self):
        return self._title_of(self.window())

    def frame(self):
        """The window's frame, the window manager's parent of the client window."""
        window = self.window()
        root = self.display.screen().root
        while True:
            parent = window.query_tree().parent
            if parent == root or parent is None:
                return window
            window = parent

    def geometry(self):
        """left, top of the frame and width, height of the page below the menu
        bar: what the program stores."""
        frame = self.frame().get_geometry()
        client = self.window().get_geometry()
        return frame.x, frame.y, client.width, client.height - menu_bar_height()

    def resize(self, width, height):
        """Makes the page width x height, as a user dragging the frame would."""
        subprocess.run(["xdotool", "windowsize", str(self.window().id), str(width),
                        str(height + menu_bar_height())], check=True)

    def close(self):
        """Presses the main window's close box: the window manager's delete request."""
        self.close_window(self.window())

    def pixels(self):
        """The window's content as a list of RGB rows."""
        geometry = self.window().get_geometry()
        image = self.window().get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
        data, rows = image.data, []
        for y in range(geometry.height):
            row = data[y * geometry.width * 4:(y + 1) * geometry.width * 4]
            rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, len(row), 4)])
        return rows

    def log_tail(self, lines=40):
        """The end of what the program wrote to stderr (sanitizer reports among it)."""
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode(errors="replace")

    def wait(self, timeout=20.0):
        try:
            return self.process.wait(timeout)
        finally:
            self._close_display()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._close_display()

    def _close_display(self):
        if self.display is not None:
            self.display.close()
            self.display = None


_menu_bar_height = None


def menu_bar_height():
    """The rows of the main window above the page. Learned once, from a first
    start, whose page is 640 x 480, so the theme and fonts decide it, not a
    number written here."""
    global _menu_bar_height
    if _menu_bar_height is None:
        home = Home()
        program = Program(home, home.link("MenuBarHeight"))
        try:
            client = wait_for(lambda: (lambda g: g if g.width == 640 else None)(
                program.window().get_geometry()), what="the first start's size")
            assert 0 < client.height - 480 < 200, f"a window of {client.height} rows"
            _menu_bar_height = client.height - 480
        finally:
            program.kill()
            home.cleanup()
    return _menu_bar_height


def private_mounts():
    """Moves this process, and the programs it starts from now on, into a mount
    namespace of its own, so that it may mount read-only folders and small
    file systems that nobody else sees and that vanish with it. Must run
    before the process starts any thread. Returns None when done, or why it
    cannot be done (not root, no permission to mount)."""
    if os.geteuid() != 0:
        return "mounting needs root"
    clone_newns = 0x00020000
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(clone_newns) != 0:
        return f"unshare(CLONE_NEWNS) failed: {os.strerror(ctypes.get_errno())}"
    done = subprocess.run(["mount", "--make-rprivate", "/"], capture_output=True, text=True)
    if done.returncode != 0:
        return f"mount --make-rprivate / failed: {done.stderr.strip()}"
    return None


def mount(*args):
    """Runs mount(8) with these arguments; fails with its message."""
    done = subprocess.run(["mount", *args], capture_output=True, text=True)
    assert done.returncode == 0, f"mount {' '.join(args)}: {done.stderr.strip()}"


def unmount(path):
    subprocess.run(["umount", "--lazy", path], capture_output=True)


def clipboard():
    """The text on the clipboard."""
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=10).stdout.decode(errors="replace")


class Server:
    """An HTTP server on 127.0.0.1 with fixed pages; it records each request."""

    def __init__(self):
        self.pages = {}
        self.streams = {}
        self.requests = []
        self.stopping = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append((self.path, dict(self.headers)))
                if self.path in server.streams:
                    self.stream(server.streams[self.path])
                    return
                page = server.pages.get(self.path)
                if page is None:
                    self.send_error(404)
                    return
                body, headers, content_type = page
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                for key, value in headers.items():
                    self.send_header(key, value)
                self.end_headers()
                self.wfile.write(body)

            def stream(self, headers):
                """Sends bytes until the client goes or the server stops."""
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                for key, value in headers.items():
                    self.send_header(key, value)
                self.send_header("Connection", "close")
                self.end_headers()
                try:
                    while not server.stopping.wait(0.02):
                        self.wfile.write(b"x" * 65536)
                except OSError:
                    pass

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}{path}"

    def serve(self, path, body, headers=None, content_type="text/html; charset=utf-8"):
        """Serves a text (str) or any bytes under path."""
        data = body.encode() if isinstance(body, str) else body
        self.pages[path] = (data, headers or {}, content_type)

    def stream(self, path, headers=None):
        """Serves under path a body that never ends, a few megabytes a second."""
        self.streams[path] = headers or {}

    def requested(self, path):
        return [headers for p, headers in self.requests if p == path]

    def stop(self):
        self.stopping.set()
        self.httpd.shutdown()
        self.httpd.server_close()
