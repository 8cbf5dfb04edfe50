"""The built program started as a user would: each launch name keeps its own
preferences file, foreign lines of that file survive a start and a quit byte
for byte, a stored address is loaded and shown, the stored geometry is where
the window appears, a resize reaches the file, and web logins persist per
launch name."""

import os
import unittest

from harness import Home, Program, Server, wait_for

HEADER = b"# Vantor prefs\n"


class StartAndQuit(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.server = Server()
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.kill()
        self.server.stop()
        self.home.cleanup()

    def start(self, name, env=None):
        program = Program(self.home, self.home.link(name), env=env)
        self.programs.append(program)
        return program

    def close_and_wait(self, program):
        program.close()
        status = program.wait()
        self.assertEqual(status, 0, "closing the last window quits with status 0\n"
                         + program.log_tail())

    def test_two_link_names_are_two_web_apps_with_two_files(self):
        for name in ("mail.example.invalid", "Portal"):
            program = self.start(name)
            wait_for(lambda: program.title() == name, what=f"title {name}")
            self.close_and_wait(program)
        self.assertEqual(self.home.read_prefs("vntr_mail.example.invalid.ini"),
                         HEADER + b"win:0:45:640:480\n")
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"), HEADER + b"win:0:45:640:480\n")

    def test_turkish_locale_names_the_file_as_every_other_locale(self):
        # Under Turkish rules a capital I lower-cases to a dotless one; the
        # program's file names must not follow them, or a user's settings
        # would be lost with a change of language.
        for name in ("INTRANET", "Intranet"):
            program = self.start(name, env={"LC_ALL": "tr_TR.UTF-8"})
            wait_for(lambda: program.title() == name, what=f"title {name}")
            self.close_and_wait(program)
        self.assertEqual(sorted(os.listdir(self.home.config)), ["vntr_intranet.ini"])

    def test_foreign_lines_survive_start_and_quit_byte_for_byte(self):
        self.server.serve("/Inbox?Folder=A", "<title>inbox</title><p>inbox")
        address = self.server.url("/Inbox?Folder=A").encode()
        fixture = (HEADER
                   + b"# a comment the user wrote \xe2\x80\x94 keep it\n"
                   + b"https://other.example/\tOther;\n"
                   + b"pbkdf2-sha256$1$00$00\tOther:password\n"
                   + b"   indented text\twith\ttabs   \n"
                   + b"junk \xff\xfe not utf-8 \x00 with a NUL\n"
                   + address + b"\tPortal;\n"
                   + b" win:1:2:3:4 indented, so not a window record\n"
                   + b"win:120:80:700:500\n"
                   + b"#trailing comment")
        self.home.write_prefs("vntr_portal.ini", fixture)
        program = self.start("Portal")
        wait_for(lambda: self.server.requested("/Inbox?Folder=A"), what="the stored page")
        self.assertEqual(program.title(), address.decode())
        self.close_and_wait(program)
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"), fixture + b"\n")

    def test_stored_geometry_is_where_the_window_appears_and_a_resize_is_stored(self):
        self.home.write_prefs("vntr_portal.ini", HEADER + b"win:300:200:700:500\n")
        program = self.start("Portal")
        program.window()
        self.assertEqual(program.geometry(), (300, 200, 700, 500))
        program.resize(810, 590)
        wait_for(lambda: program.geometry()[2:] == (810, 590), what="the new size")
        left, top, _, _ = program.geometry()
        self.close_and_wait(program)
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"),
                         HEADER + f"win:{left}:{top}:810:590\n".encode())

    def test_stored_page_is_shown(self):
        self.server.serve("/", "<!doctype html><body style='margin:0'>"
                               "<div style='background:#e53935;height:120px'></div>")
        self.home.write_prefs("vntr_portal.ini",
                              HEADER + self.server.url("/").encode() + b"\tPortal;\n")
        program = self.start("Portal")

        def header_on_screen():
            rows = program.pixels()
            return rows[60][100] == (0xe5, 0x39, 0x35) or None

        wait_for(header_on_screen, what="the page's red header on screen")
        self.close_and_wait(program)

    def test_login_persists_per_launch_name(self):
        self.server.serve("/login", "<p>signed in", {"Set-Cookie": "session=s3cret; Max-Age=3600"})
        self.server.serve("/", "<p>home")
        for name, path in (("Portal", "/login"), ("Portal", "/"), ("Other", "/")):
            file = f"vntr_{name.lower()}.ini"
            self.home.write_prefs(file, HEADER + self.server.url(path).encode()
                                  + f"\t{name};\n".encode())
            count = len(self.server.requested(path))
            program = self.start(name)
            wait_for(lambda: len(self.server.requested(path)) > count,
                     what=f"{name} loading {path}")
            self.close_and_wait(program)
        portal_home, other_home = self.server.requested("/")
        self.assertIn("session=s3cret", portal_home.get("Cookie", ""),
                      "the login is still there at the next start")
        self.assertNotIn("Cookie", other_home, "another launch name has its own web data")

    def test_web_storage_written_just_before_quitting_is_there_at_the_next_start(self):
        # The program ends without taking the web engine apart: what a page
        # stored must still reach the disk, through the engine's own end.
        self.server.serve("/write", "<script>localStorage.setItem('note', 'kept');"
                                    "fetch('/written');</script>")
        self.server.serve("/written", "")
        self.server.serve("/read", "<script>fetch('/seen?note=' +"
                                   " localStorage.getItem('note'));</script>")
        for path, signal in (("/write", "/written"), ("/read", "/seen?note=kept")):
            self.home.write_prefs("vntr_portal.ini",
                                  HEADER + self.server.url(path).encode() + b"\tPortal;\n")
            program = self.start("Portal")
            wait_for(lambda: self.server.requested(signal) or
                     any(p.startswith("/seen") for p, _ in self.server.requests),
                     what=f"the page at {path} to report")
            self.close_and_wait(program)
        seen = [p for p, _ in self.server.requests if p.startswith("/seen")]
        self.assertEqual(seen, ["/seen?note=kept"])


if __name__ == "__main__":
    unittest.main()
