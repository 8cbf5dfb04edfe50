"""The menus and the Preferences dialog driven by the keyboard, as a user
would: Ctrl+, with and without a password, right and wrong passwords, Return
saving and Escape doing nothing, the page and title following a save, a save
after the main window was closed, and the editing commands on the page."""

import hashlib
import time
import unittest
import urllib.parse

from harness import Home, Program, Server, clipboard, wait_for

HEADER = b"# Vantor prefs\n"


def matches(password, record):
    """Checks a stored password record as any PBKDF2 implementation would."""
    marker, iterations, salt, digest = record.split("$")
    assert marker == "pbkdf2-sha256"
    return hashlib.pbkdf2_hmac("sha256", password.encode(), bytes.fromhex(salt),
                               int(iterations)).hex() == digest.lower()


class PreferencesDialog(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.server = Server()
        self.server.serve("/", "<title>home</title><p>home page")
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.kill()
        self.server.stop()
        self.home.cleanup()

    def start(self, prefs=None):
        if prefs is not None:
            self.home.write_prefs("vntr_portal.ini", prefs)
        self.program = Program(self.home, self.home.link("Portal"))
        self.program.window()
        wait_for(lambda: self.program.focused_title() == self.program.title(),
                 what="the main window's focus")
        return self.program

    def quit(self):
        self.program.close()
        self.assertEqual(self.program.wait(), 0, self.program.log_tail())
        return self.home.read_prefs("vntr_portal.ini").decode(errors="replace")

    def assert_stays_closed(self, title, seconds=1.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertIsNone(self.program.find(title), f"'{title}' opened")
            time.sleep(0.05)

    def test_ctrl_comma_opens_preferences_escape_does_nothing_return_saves(self):
        program = self.start()
        program.key("ctrl+comma")
        program.wait_window("Preferences")
        program.key("Escape")
        time.sleep(0.3)
        self.assertIsNotNone(program.find("Preferences"), "Escape does nothing")

        address = self.server.url("/Team/Start?View=All")
        self.server.serve("/Team/Start?View=All", "<title>team</title><p>team page")
        program.key("ctrl+a")
        program.type(address)
        program.key("Return")
        wait_for(lambda: program.find("Preferences") is None, what="Save to close the dialog")
        wait_for(lambda: program.title() == address, what="the title to follow")
        wait_for(lambda: self.server.requested("/Team/Start?View=All"), what="the new page")
        saved = self.home.read_prefs("vntr_portal.ini").decode()
        self.assertIn(f"\n{address}\tPortal;\n", saved, "written at once, not only at quit")
        self.assertIn(f"\n{address}\tPortal;\n", self.quit())

    def test_password_gate(self):
        program = self.start(HEADER + b"Geheim\tPortal:password\n")

        for attempt in ("wrong", " Geheim", "Geheim "):
            program.key("ctrl+comma")
            program.wait_window("Password")
            program.type(attempt)
            program.key("Return")
            wait_for(lambda: program.find("Password") is None, what="the prompt to close")
            self.assert_stays_closed("Preferences")

        program.key("ctrl+comma")
        prompt = program.wait_window("Password")
        program.close_window(prompt)
        wait_for(lambda: program.find("Password") is None, what="the close box")
        self.assert_stays_closed("Preferences")

        program.key("ctrl+comma")
        program.wait_window("Password")
        program.type("Geheim")
        program.key("Return")
        program.wait_window("Preferences")
        # The field holds the typed password: saving untouched keeps it.
        program.key("Return")
        wait_for(lambda: program.find("Preferences") is None, what="Save")

        saved = self.quit()
        record_line = [l for l in saved.splitlines() if l.endswith("\tPortal:password")]
        self.assertEqual(len(record_line), 1, saved)
        record = record_line[0].split("\t")[0]
        self.assertNotIn("Geheim", saved, "the password is never written in clear")
        self.assertTrue(matches("Geheim", record), record)

    def test_save_after_the_main_window_was_closed_shows_a_new_main_window(self):
        program = self.start()
        program.key("ctrl+comma")
        dialog = program.wait_window("Preferences")
        program.close()
        program.forget_window()
        time.sleep(0.3)
        self.assertIsNone(program.process.poll(), "the dialog keeps the program running")

        program.focus(dialog)
        wait_for(lambda: program.focused_title() == "Preferences", what="focus on Preferences")
        address = self.server.url("/")
        program.key("ctrl+a")
        program.type(address)
        program.key("Return")
        wait_for(lambda: program.find(address) is not None, what="a new main window")
        self.assertIn(f"\n{address}\tPortal;\n", self.quit())

    def test_select_all_copy_and_paste_act_on_the_page(self):
        self.server.serve("/page", """<!doctype html><title>page</title>
            <body style="margin:0">
            <p id="text">Quarterly numbers are ready</p>
            <input id="field" style="position:absolute;left:20px;top:200px;width:300px"
                   oninput="fetch('/typed?v=' + encodeURIComponent(this.value))">
            </body>""")
        program = self.start(HEADER + self.server.url("/page").encode() + b"\tPortal;\n")
        wait_for(lambda: self.server.requested("/page"), what="the page")
        time.sleep(0.5)
        program.key("ctrl+a", "ctrl+c")
        wait_for(lambda: "Quarterly numbers are ready" in clipboard(), what="the copied text")

        # Into the page's text field (the menu bar sits above the page).
        program.click(40, 230)
        program.key("ctrl+v")
        typed = wait_for(lambda: [p for p, _ in self.server.requests if p.startswith("/typed")],
                         what="the pasted text in the page's field")
        value = urllib.parse.unquote(typed[-1].split("v=", 1)[1])
        self.assertIn("Quarterly numbers are ready", value)
        self.quit()


if __name__ == "__main__":
    unittest.main()
