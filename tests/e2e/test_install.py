"""make install and make uninstall through the real Makefile, into a folder of
the test's own (DESTDIR): exactly the program, its help page and pictures in
PREFIX/lib/vantor, the link PREFIX/bin/vantor, vantor-webapp, the Web Apps
window, desktop entries that desktop-file-validate accepts, the icon in the
hicolor theme and the manual pages, which man reads without a warning. The
installed program, started through the link, finds its help page and
pictures; the installed vantor-webapp finds the installed program. make
uninstall leaves no file."""

import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import Screen
from harness import Home, Program, wait_for

SOURCE = os.environ.get("VANTOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))
BUILD = os.environ.get("VANTOR_BUILD_DIR", os.path.join(SOURCE, "build"))
PREFIX = "/usr/local"

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PICTURES = [f"vntr{size}{scale}.png" for size in ("064", "152") for scale in ("", "@2x", "@3x")]
INSTALLED = sorted(
    ["bin/vantor", "bin/vantor-webapp", "bin/vantor-webapps", "lib/vantor/vantor",
     "lib/vantor/vantor.html", "lib/vantor/identity-providers", "lib/vantor/installed-files",
     "share/applications/org.vantor.app.vantor.desktop",
     "share/applications/org.vantor.WebApps.desktop",
     "share/icons/hicolor/scalable/apps/vantor.svg", "share/man/man1/vantor.1.gz",
     "share/man/man1/vantor-webapp.1.gz", "share/man/man1/vantor-webapps.1.gz",
     "share/doc/vantor/copyright",
     "share/doc/vantor/changelog.gz"]
    + [f"lib/vantor/{picture}" for picture in PICTURES]
    + [f"share/icons/hicolor/{size}x{size}/apps/vantor.png" for size in ICON_SIZES])


def make(*args):
    """Runs a target of the project's Makefile on this build tree."""
    done = subprocess.run(["make", "--no-print-directory", "-C", SOURCE, f"BUILD={BUILD}", *args],
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, f"make {' '.join(args)}:\n{done.stdout}\n{done.stderr}"


def text_of(path):
    """What the file holds, or "" while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def files_below(folder):
    """Every file and link below folder, relative to it."""
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in files]
    return sorted(found)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="vantor-install-")
        cls.prefix = cls.destdir + PREFIX
        make("install", f"DESTDIR={cls.destdir}", f"PREFIX={PREFIX}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def test_installs_the_program_its_files_and_the_command_and_nothing_else(self):
        self.assertEqual(files_below(self.destdir),
                         [os.path.join(PREFIX.lstrip("/"), path) for path in INSTALLED])
        self.assertEqual(os.readlink(os.path.join(self.prefix, "bin/vantor")),
                         "../lib/vantor/vantor", "a relative link, so DESTDIR can move")
        for program in ("lib/vantor/vantor", "bin/vantor-webapp", "bin/vantor-webapps"):
            self.assertTrue(os.access(os.path.join(self.prefix, program), os.X_OK), program)

    def test_the_desktop_entry_validates_and_the_manual_pages_read_without_warnings(self):
        if not shutil.which("desktop-file-validate") or not shutil.which("man"):
            self.skipTest("desktop-file-validate or man is not installed")
        entries = os.path.join(self.prefix, "share/applications")
        for entry, expected in (("org.vantor.app.vantor.desktop",
                                 ("Exec=vantor", "Icon=vantor", "StartupWMClass=vantor")),
                                ("org.vantor.WebApps.desktop",
                                 ("Name=Web Apps", "Exec=vantor-webapps", "Icon=vantor"))):
            entry = os.path.join(entries, entry)
            done = subprocess.run(["desktop-file-validate", entry], capture_output=True,
                                  text=True)
            self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""), entry)
            with open(entry) as f:
                lines = f.read().splitlines()
            for line in expected:
                self.assertIn(line, lines)

        env = dict(os.environ, MANPATH=os.path.join(self.prefix, "share/man"), LC_ALL="C.UTF-8",
                   MANWIDTH="80", MAN_KEEP_FORMATTING="0")
        for page, heading in (("vantor-webapp", "vantor-webapp - make and manage the web apps"),
                              ("vantor-webapps", "vantor-webapps - the Web Apps window of Vantor"),
                              ("vantor", "vantor - one web address in a window")):
            done = subprocess.run(["man", "--warnings", "-P", "cat", page], env=env,
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual((done.returncode, done.stderr), (0, ""), page)
            self.assertIn(heading, done.stdout)

    def test_the_installed_program_finds_its_help_page_and_pictures_through_the_link(self):
        home = Home()
        self.addCleanup(home.cleanup)
        # A browser of the test's own, the desktop's handler for web pages,
        # writes down what it is asked to open.
        opened = os.path.join(home.path, "opened")
        browser = os.path.join(home.path, "browser")
        with open(browser, "w") as f:
            f.write(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
        os.chmod(browser, 0o755)
        applications = os.path.join(home.env()["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "browser.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Browser\nExec={browser} %u\n"
                    "MimeType=text/html;\n")
        os.makedirs(home.config)
        with open(os.path.join(home.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=browser.desktop\n")

        program = Program(home, os.path.join(self.prefix, "bin/vantor"))
        self.addCleanup(program.kill)
        window = program.window()
        screen = Screen()
        self.addCleanup(screen.close)
        self.assertIn(64, [width for width, _, _ in screen.icon(window)],
                      "the window shows the program's picture, read beside the program")
        wait_for(lambda: program.focused_title() == program.title(), what="the focus")
        # Help > Help from the keyboard: F10 opens the first menu, Left the last.
        program.key("F10", "Left", "Down", "Return")
        # The browser's shell makes the file before it writes the line: read
        # it once the line is whole.
        wait_for(lambda: text_of(opened).endswith("\n"), what="the help page to be opened")
        # GIO hands a local file's address to the handler as its path.
        self.assertEqual(text_of(opened).split(), [f"{self.prefix}/lib/vantor/vantor.html"])
        program.close()
        self.assertEqual(program.wait(), 0, program.log_tail())

    def test_the_installed_command_links_its_web_apps_to_the_installed_program(self):
        home = Home()
        self.addCleanup(home.cleanup)
        done = subprocess.run([os.path.join(self.prefix, "bin/vantor-webapp"), "add", "Portal",
                               "portal.example"], env=home.env(), capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        link = os.path.join(home.env()["XDG_DATA_HOME"], "vantor-webapp/bin/Portal")
        self.assertEqual(os.readlink(link), os.path.join(self.prefix, "lib/vantor/vantor"))

    def test_uninstall_takes_away_everything_installed_under_another_prefix(self):
        destdir = tempfile.mkdtemp(prefix="vantor-uninstall-")
        self.addCleanup(shutil.rmtree, destdir, True)
        make("install", f"DESTDIR={destdir}", "PREFIX=/opt/vantor")
        self.assertIn("opt/vantor/bin/vantor", files_below(destdir))
        make("uninstall", f"DESTDIR={destdir}", "PREFIX=/opt/vantor")
        self.assertEqual(files_below(destdir), [])
        self.assertFalse(os.path.exists(os.path.join(destdir, "opt/vantor/lib/vantor")))


if __name__ == "__main__":
    unittest.main()
