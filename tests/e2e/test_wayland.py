"""The built program on a Wayland desktop with no X server at all (sway, under
scripts/wrun.sh): each window carries the launch name as its application id,
which is what docks match to the desktop entry; the menu's accelerators answer
the keyboard; the page is painted. And the session itself: the command's exit
status comes through, and nothing of a session outlives it."""

import json
import os
import re
import subprocess
import unittest

from harness import SANITIZED, Home, wait_for

SCRIPTS = os.path.abspath(os.path.join(os.path.dirname(__file__), "../../scripts"))
# The sanitizer build takes several times as long to show its first window.
START_TIMEOUT = 180.0 if SANITIZED else 60.0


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


class Program:
    """One run of the program under a launch name, found by its process id."""

    def __init__(self, home, name):
        self.log_path = os.path.join(home.path, f"stderr-{name}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([home.link(name)], env=home.env(), cwd=home.path,
                                            stdout=subprocess.DEVNULL, stderr=log)

    def windows(self):
        return [view for view in views() if view["pid"] == self.process.pid]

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

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class OnWayland(unittest.TestCase):
    def setUp(self):
        self.assertNotIn("DISPLAY", os.environ, "the suite runs under scripts/wrun.sh")
        self.home = Home()
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.kill()
        self.home.cleanup()

    def start(self, name):
        program = Program(self.home, name)
        self.programs.append(program)
        return program

    def test_windows_carry_the_launch_name_as_application_id(self):
        # A name with capitals and one with dots: the id is the launch name
        # exactly as started, for the dialog as for the main window.
        for name in ("Portal", "mail.example.invalid"):
            with self.subTest(name=name):
                program = self.start(name)
                (main,) = program.wait_windows(1, timeout=START_TIMEOUT)
                self.assertEqual(main["app_id"], name)
                # The seat's keyboard gives the new window the focus, and
                # with it Ctrl+comma reaches the menu's accelerator.
                wait_for(lambda: program.windows()[0]["focused"], what="the keyboard focus")
                press("ctrl+comma")
                windows = program.wait_windows(2)
                dialog = next(view for view in windows if view["id"] != main["id"])
                self.assertEqual((dialog["name"], dialog["app_id"]), ("Preferences", name))
                self.assertTrue(dialog["focused"], "the dialog takes the keyboard focus")
                program.kill()

    def test_the_page_is_painted(self):
        program = self.start("Welcome")
        (window,) = program.wait_windows(1, timeout=START_TIMEOUT)
        rect = window["rect"]
        # The lower half of the window is page only, below the menu bar.
        page = dict(rect, y=rect["y"] + rect["height"] // 2, height=rect["height"] // 2)

        def text_shown():
            _, _, pixels = screenshot(page)
            colours = {pixels[i:i + 3] for i in range(0, len(pixels), 3)}
            # Text brings the shades of its edges; an empty page is one colour.
            return len(colours) > 16

        wait_for(text_shown, timeout=START_TIMEOUT, interval=0.5, what="the welcome text")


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
