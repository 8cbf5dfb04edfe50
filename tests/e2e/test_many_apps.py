"""Several web apps at once, started as a user would: a later start in the same
environment hands its launch over to the program that runs already and ends;
each web app still shows as itself and writes its own preferences file when
its own last window closes, while the others run on. A start whose host does
not answer goes on alone after a short wait, a host that dies is replaced by
the next start, and a start in another environment gets a program of its own."""

import os
import signal
import subprocess
import time
import unittest

from desktop import Screen, wait_gone
from harness import Home, Program, Server, wait_for

HEADER = b"# Vantor prefs\n"


class ManyApps(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.server = Server()
        self.screen = Screen()
        self.programs = []
        self.pids = []
        for name in ("Alpha", "Beta", "Gamma"):
            self.server.serve(f"/{name.lower()}", f"<title>{name.lower()}</title><p>{name}")
            self.home.write_prefs(f"vntr_{name.lower()}.ini", HEADER
                                  + self.server.url(f"/{name.lower()}").encode()
                                  + f"\t{name};\n".encode())

    def tearDown(self):
        for pid in self.pids:
            try:
                os.kill(pid, signal.SIGCONT)
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for program in self.programs:
            program.kill()
        self.screen.close()
        self.server.stop()
        self.home.cleanup()

    def start(self, name, env=None):
        program = Program(self.home, self.home.link(name), env=env)
        self.programs.append(program)
        return program

    def window_of(self, name):
        """The one main window of the web app, once it shows its page."""
        def shown():
            windows = [w for w in self.screen.windows_of_class(name)
                       if self.screen.title(w) is not None]
            self.assertLessEqual(len(windows), 1, f"{name} shows once")
            return windows[0] if windows else None
        window = wait_for(shown, timeout=60, what=f"the window of {name}")
        self.pids.append(self.screen.pid(window))
        return window

    def wait_until_host(self, pid):
        """Until the program pid answers later starts: it takes the bus name
        once its first window is on its way, not before."""
        def owner():
            listing = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                 "--object-path", "/org/freedesktop/DBus",
                 "--method", "org.freedesktop.DBus.ListNames"],
                capture_output=True, text=True, check=True).stdout
            for name in listing.replace("'", " ").replace(",", " ").split():
                if name.startswith("org.vantor.Host."):
                    answer = subprocess.run(
                        ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                         "--object-path", "/org/freedesktop/DBus", "--method",
                         "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
                        capture_output=True, text=True).stdout
                    if f" {pid}," in answer:
                        return True
            return None
        wait_for(owner, timeout=60, what=f"program {pid} to take later starts")

    def prefs(self, name):
        return self.home.read_prefs(f"vntr_{name.lower()}.ini")

    def test_later_starts_hand_over_and_each_web_app_closes_alone(self):
        alpha = self.start("Alpha")
        host = self.screen.pid(self.window_of("Alpha"))
        self.assertEqual(host, alpha.process.pid)
        self.wait_until_host(host)
        for name in ("Beta", "Gamma"):
            later = self.start(name)
            self.assertEqual(later.wait(timeout=30), 0, "the start hands over and ends")
            window = self.window_of(name)
            self.assertEqual(self.screen.pid(window), host, f"{name} runs in the first program")
            self.assertEqual(window.get_wm_class(), (name, name))
            wait_for(lambda: self.server.requested(f"/{name.lower()}"), what=f"{name}'s page")

        self.screen.close_window(self.window_of("Beta"))
        wait_for(lambda: b"win:" in self.prefs("Beta"), what="Beta's file at its close")
        self.assertNotIn(b"win:", self.prefs("Alpha"), "Alpha runs on, its file untouched")
        self.assertEqual(self.screen.pid(self.window_of("Gamma")), host)
        self.assertIsNone(alpha.process.poll())

        for name in ("Gamma", "Alpha"):
            self.screen.close_window(self.window_of(name))
        self.assertEqual(alpha.wait(timeout=30), 0, "the last window ends the program")
        for name in ("Alpha", "Beta", "Gamma"):
            self.assertTrue(self.prefs(name).endswith(b"win:0:45:640:480\n"), name)

    def test_a_host_that_hangs_or_dies_never_keeps_a_start_from_its_window(self):
        alpha = self.start("Alpha")
        host = self.screen.pid(self.window_of("Alpha"))
        self.wait_until_host(host)
        os.kill(host, signal.SIGSTOP)
        began = time.monotonic()
        beta = self.start("Beta")
        beta_window = self.window_of("Beta")
        self.assertEqual(self.screen.pid(beta_window), beta.process.pid,
                         "after a short wait the start goes on alone")
        self.assertLess(time.monotonic() - began, 30)
        os.kill(host, signal.SIGCONT)
        time.sleep(1)
        self.assertEqual(len(self.screen.windows_of_class("Beta")), 1,
                         "the host, awake again, does not open it a second time")

        # The host dies: the next start takes its place, and the one after
        # that hands over to the new one.
        os.kill(host, signal.SIGKILL)
        wait_gone(host)
        alpha.kill()
        gamma = self.start("Gamma")
        new_host = self.screen.pid(self.window_of("Gamma"))
        self.assertEqual(new_host, gamma.process.pid)
        self.wait_until_host(new_host)
        again = self.start("Alpha")
        self.assertEqual(again.wait(timeout=30), 0)
        self.assertEqual(self.screen.pid(self.window_of("Alpha")), new_host)

    def test_a_start_in_another_environment_gets_a_program_of_its_own(self):
        self.start("Alpha")
        host = self.screen.pid(self.window_of("Alpha"))
        beta = self.start("Beta", env={"LANGUAGE": "de"})
        self.assertEqual(self.screen.pid(self.window_of("Beta")), beta.process.pid)
        self.assertNotEqual(beta.process.pid, host)


if __name__ == "__main__":
    unittest.main()
