"""The built program on a Wayland desktop with no X server at all (sway, under
scripts/wrun.sh), as docks see it: every window carries the application id of
its launch name (org.vantor.app.<id>, the desktop entry's id), for the
program's own start and for a web app made by vantor-webapp and started from
its entry in the same process, dialogs included; the page loads and takes
keys; the menu's accelerators open the Preferences dialog; the window comes
back at its stored size, and the quit writes the new size while the record
keeps the place it had, which Wayland leaves to the compositor; a compositor
that ends takes the program with it, its preferences written. And the session
itself: the command's exit status comes through, and nothing of a session
outlives it."""

import json
import os
import re
import signal
import subprocess
import sys
import unittest

from desktop import launch
from harness import SANITIZED, Home, Server, wait_for

SCRIPTS = os.path.abspath(os.path.join(os.path.dirname(__file__), "../../scripts"))
WEBAPP = os.environ.get("VANTOR_WEBAPP_BIN",
                        os.path.join(os.path.dirname(__file__), "../../build/vantor-webapp"))
# The sanitizer build takes several times as long to show its first window.
START_TIMEOUT = 180.0 if SANITIZED else 60.0
HEADER = b"# Vantor prefs\n"


def views():
    """Every window the compositor shows, as sway describes it."""
    tree = json.loads(subprocess.run(["swaymsg", "--raw", "-t", "get_tree"], check=True,
                                     capture_output=True, text=True).stdout)
    found = []

    def walk(node):
        if node.get("type") in ("con", "floating_con") and node.get("pid"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)

    walk(tree)
    return found


def view(con_id):
    return next((each for each in views() if each["id"] == con_id), None)


def sway(command):
    subprocess.run(["swaymsg", command], check=True, capture_output=True)


def press(*keys):
    subprocess.run([os.path.join(SCRIPTS, "wkey.py"), *keys], check=True)


def screenshot(rect):
    """The pixels of a part of the screen, as (width, height, RGB bytes)."""
    area = f"{rect['x']},{rect['y']} {rect['width']}x{rect['height']}"
    data = subprocess.run(["grim", "-t", "ppm", "-g", area, "-"], check=True,
                          capture_output=True).stdout
    # A binary PPM: "P6", width, height, the largest value, one blank, pixels.
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


def page_size(window):
    """The width and height of the window's client area, menu bar included."""
    return window["window_rect"]["width"], window["window_rect"]["height"]


def resize(window, width, height):
    """Gives the window's client area that size, as a user dragging its edge
    would. sway sizes a window with its borders and its title bar, and reports
    the size it asked for before the program has taken it."""
    border_width = window["rect"]["width"] - window["window_rect"]["width"]
    border_height = (window["rect"]["height"] - window["window_rect"]["height"]
                     + window["deco_rect"]["height"])
    sway(f"[con_id={window['id']}] resize set width {width + border_width} px"
         f" height {height + border_height} px")
    wait_for(lambda: page_size(view(window["id"])) == (width, height), what="the new size")


class Program:
    """One run of the program as `path`, found by its process id."""

    def __init__(self, path, env, cwd):
        self.log_path = os.path.join(cwd, f"stderr-{os.path.basename(path)}.log")
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen([path], env=env, cwd=cwd,
                                            stdout=subprocess.DEVNULL, stderr=log)

    def windows(self):
        return [each for each in views() if each["pid"] == self.process.pid]

    def wait_windows(self, count, timeout=20.0):
        def shown():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}\n"
                                     + self.log_tail())
            windows = self.windows()
            return windows if len(windows) >= count else None

        return wait_for(shown, timeout=timeout, what=f"{count} window(s) of the program")

    def log_tail(self, lines=40):
        with open(self.log_path, "rb") as log:
            return b"\n".join(log.read().splitlines()[-lines:]).decode(errors="replace")

    def wait(self, timeout=60.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end\n" + self.log_tail())

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def focused(con_id):
    return lambda: (view(con_id) or {}).get("focused")


class OnWayland(unittest.TestCase):
    def setUp(self):
        self.assertNotIn("DISPLAY", os.environ, "the suite runs under scripts/wrun.sh")
        self.home = Home()
        self.server = Server()
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.kill()
        self.server.stop()
        self.home.cleanup()

    def start(self, name):
        program = Program(self.home.link(name), self.home.env(), self.home.path)
        self.programs.append(program)
        return program

    def test_each_window_carries_the_application_id_of_its_launch_name(self):
        # The program's own start: the id of its own desktop entry.
        program = self.start("vantor")
        (own,) = program.wait_windows(1, timeout=START_TIMEOUT)
        self.assertEqual(own["app_id"], "org.vantor.app.vantor")

        # A web app made by vantor-webapp, started from its desktop entry as
        # a launcher does: it opens in the same process, and its window
        # carries the id of the entry that started it, whatever the process's
        # own name.
        self.server.serve("/mail", "<title>mail</title><p>Mail"
                          "<script>addEventListener('keydown', (event) =>"
                          " fetch('/key?' + event.key));</script>")
        done = subprocess.run([WEBAPP, "add", "Mail", self.server.url("/mail")],
                              env=self.home.env(), capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        entry = os.path.join(self.home.env()["XDG_DATA_HOME"],
                             "applications/org.vantor.app.Mail.desktop")
        launch(entry, self.home.env(), self.home.path)
        windows = program.wait_windows(2)
        mail = next(each for each in windows if each["id"] != own["id"])
        self.assertEqual(mail["app_id"], os.path.basename(entry)[:-len(".desktop")])
        wait_for(lambda: self.server.requested("/mail"), what="the page loaded")
        self.assertEqual(view(own["id"])["app_id"], "org.vantor.app.vantor")

        # Keys reach the page in front, and the menu's accelerator opens the
        # web app's Preferences dialog, which carries its id too.
        wait_for(focused(mail["id"]), what="the keyboard focus on the new window")
        wait_for(lambda: view(mail["id"])["name"] == self.server.url("/mail"),
                 what="the window titled with its address")
        press("--type", "m")
        wait_for(lambda: self.server.requested("/key?m"), what="the key reaching the page")
        press("ctrl+comma")
        windows = program.wait_windows(3)
        dialog = next(each for each in windows if each["id"] not in (own["id"], mail["id"]))
        self.assertEqual((dialog["name"], dialog["app_id"]), ("Preferences", "org.vantor.app.Mail"))
        wait_for(focused(dialog["id"]), what="the keyboard focus on the dialog")

    def test_the_size_comes_back_and_the_quit_writes_it_the_place_as_it_was(self):
        self.server.serve("/", "<title>home</title><p>" + "Words on the page. " * 500)
        address = self.server.url("/").encode()
        self.home.write_prefs("vntr_portal.ini",
                              HEADER + address + b"\tPortal;\n" + b"win:300:200:700:500\n")
        program = self.start("Portal")
        (window,) = program.wait_windows(1, timeout=START_TIMEOUT)
        width, height = page_size(window)
        menu_bar = height - 500
        self.assertEqual(width, 700)
        self.assertTrue(0 < menu_bar < 200, f"a window of {height} rows")
        wait_for(lambda: self.server.requested("/"), what="the page loaded")

        # The page is painted: text brings the shades of its edges, where an
        # unpainted view is one colour. The lower half is page only.
        rect = view(window["id"])["rect"]
        lower = dict(rect, y=rect["y"] + rect["height"] // 2, height=rect["height"] // 2)
        def text_shown():
            _, _, pixels = screenshot(lower)
            return len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}) > 16

        wait_for(text_shown, timeout=START_TIMEOUT, interval=0.5, what="the page's text painted")

        resize(view(window["id"]), 810, 590 + menu_bar)
        # The close button of the compositor, as a user would press it.
        sway(f"[con_id={window['id']}] kill")
        self.assertEqual(program.wait(), 0, program.log_tail())
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"),
                         HEADER + address + b"\tPortal;\n" + b"win:300:200:810:590\n")

    def test_a_compositor_that_ends_ends_the_program_with_its_preferences_written(self):
        # The page says when it has its new size, that is when the program
        # has taken it (sway reports the size it asked for at once).
        self.server.serve("/", "<title>home</title><script>const size = () =>"
                          " fetch(`/size?${innerWidth}x${innerHeight}`);"
                          " addEventListener('resize', size); size();</script>")
        address = self.server.url("/").encode()
        self.home.write_prefs("vntr_portal.ini",
                              HEADER + address + b"\tPortal;\n" + b"win:300:200:700:500\n")
        # In a session of its own, whose compositor the helper below ends.
        helper = subprocess.Popen(
            [os.path.join(SCRIPTS, "wrun.sh"), sys.executable, "-c",
             f"import test_wayland; test_wayland.end_compositor_under({self.home.link('Portal')!r})"],
            env=self.home.env(), cwd=os.path.dirname(os.path.abspath(__file__)),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            self.assertEqual(helper.stdout.readline(), "resized\n")
            wait_for(lambda: self.server.requested("/size?640x400"), timeout=START_TIMEOUT,
                     what="the page at its new size")
            out, err = helper.communicate("end\n", timeout=3 * START_TIMEOUT)
        finally:
            if helper.poll() is None:
                helper.kill()
                helper.wait()
        self.assertIn("program ended with 0", out, out + err)
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"),
                         HEADER + address + b"\tPortal;\n" + b"win:300:200:640:400\n")


def end_compositor_under(path):
    """Inside a session of its own: starts the program and gives its page a
    new size; once told to on standard input, ends the compositor and says
    how the program ended."""
    program = Program(path, dict(os.environ), os.environ["HOME"])
    try:
        (window,) = program.wait_windows(1, timeout=START_TIMEOUT)
        menu_bar = page_size(window)[1] - 500
        resize(window, 640, 400 + menu_bar)
        print("resized", flush=True)
        sys.stdin.readline()
        compositor = int(re.search(r"sway-ipc\.\d+\.(\d+)\.sock$",
                                   os.environ["SWAYSOCK"]).group(1))
        os.kill(compositor, signal.SIGTERM)
        print(f"program ended with {program.wait(timeout=START_TIMEOUT)}", flush=True)
    finally:
        program.kill()
        print(program.log_tail(), file=sys.stderr)


class Session(unittest.TestCase):
    """scripts/wrun.sh itself, started anew inside this session."""

    def wrun(self, script):
        return subprocess.run([os.path.join(SCRIPTS, "wrun.sh"), "sh", "-c", script],
                              capture_output=True, text=True, timeout=120)

    def test_exit_status_of_the_command_is_the_sessions(self):
        for script, status in (("exit 0", 0), ("exit 7", 7), ("kill -TERM $$", 128 + 15)):
            with self.subTest(script=script):
                self.assertEqual(self.wrun(script).returncode, status)

    def test_session_is_wayland_only_private_and_gone_with_the_command(self):
        run = self.wrun('echo "${DISPLAY-unset} $GDK_BACKEND $XDG_RUNTIME_DIR $SWAYSOCK"; '
                        'stat -c %a "$XDG_RUNTIME_DIR"; swaymsg -t get_version >/dev/null')
        self.assertEqual(run.returncode, 0, run.stderr)
        first, mode = run.stdout.split("\n")[:2]
        display, backend, runtime, command_socket = first.split(" ")
        self.assertEqual((display, backend, mode), ("unset", "wayland", "700"))
        self.assertNotEqual(runtime, os.environ["XDG_RUNTIME_DIR"], "a folder of its own")
        compositor = re.search(r"sway-ipc\.\d+\.(\d+)\.sock$", command_socket).group(1)
        self.assertFalse(os.path.exists(runtime))
        self.assertFalse(os.path.exists(f"/proc/{compositor}"), "the compositor ended")


if __name__ == "__main__":
    unittest.main()
