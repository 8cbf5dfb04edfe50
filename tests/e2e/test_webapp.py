"""The vantor-webapp command through the real programs: add writes the link,
the address record (foreign lines kept byte for byte, the old record replaced
in its place, mode 0600) and a desktop entry that desktop-file-validate
accepts and that, started as a launcher starts it, opens the address in a
window whose class is the name and whose icon becomes the site's; list shows
what add made; remove keeps the settings so add brings the web app back, and
remove --purge takes the records, settings, web data and cache and nothing
else; remove touches nothing of a name that is not a web app made here
(another with the same application id or the same folders) and --purge
nothing another web app shares; the sites kept in a web app's window are set
with add --keep-in-app, shown, changed with set, written into its settings
file beside lines of others, and kept in the window by the program; every bad
input is one line on stderr, status 2 and no file changed; a write that fails
says so and leaves every file as it was."""

import base64
import os
import re
import shutil
import stat
import subprocess
import unittest

from desktop import (Screen, huge_png, kill, launch, png_of, snapshot, wait_gone, xprop_class,
                     xprop_quoted)
from harness import VANTOR, Home, Program, Server, mount, private_mounts, unmount, wait_for

WEBAPP = os.environ.get("VANTOR_WEBAPP_BIN",
                        os.path.join(os.path.dirname(__file__), "../../build/vantor-webapp"))
HEADER = b"# Vantor prefs\n"
RED = 0xffff0000

# Set once, before any thread runs: mounts made by a test stay private to it.
MOUNTS_UNAVAILABLE = None


def setUpModule():
    global MOUNTS_UNAVAILABLE
    MOUNTS_UNAVAILABLE = private_mounts()


class WebAppCommand(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        env = self.home.env()
        self.data = env["XDG_DATA_HOME"]
        self.cache = env["XDG_CACHE_HOME"]
        self.links = os.path.join(self.data, "vantor-webapp/bin")
        self.applications = os.path.join(self.data, "applications")
        self.mounted = []
        self.pids = []

    def tearDown(self):
        for pid in self.pids:
            kill(pid)
        for path in reversed(self.mounted):
            unmount(path)
        self.home.cleanup()

    def webapp(self, *args):
        """Runs the command with the home's folders; gives its status, stdout, stderr."""
        done = subprocess.run([WEBAPP, *args], env=self.home.env(), cwd=self.home.path,
                              capture_output=True, timeout=60)
        return done.returncode, done.stdout.decode(errors="replace"), \
            done.stderr.decode(errors="replace")

    def add(self, *args):
        status, out, err = self.webapp("add", *args)
        self.assertEqual(status, 0, err)
        return out

    def entry_path(self, id_name):
        return os.path.join(self.applications, f"org.vantor.app.{id_name}.desktop")

    def entry(self, id_name):
        """The entry's values, their escapes read as the specification says."""
        escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
        unescape = lambda value: re.sub(r"\\(.)", lambda m: escapes[m.group(1)], value)  # noqa
        with open(self.entry_path(id_name), encoding="utf-8") as f:
            return {key: unescape(value) for key, value in
                    (line.rstrip("\n").split("=", 1) for line in f if "=" in line)}

    def assert_valid_entry(self, path):
        if not shutil.which("desktop-file-validate"):
            self.skipTest("desktop-file-validate (desktop-file-utils) is not installed")
        done = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def make_read_only(self, folder):
        """Read-only for everyone, root included (a read-only bind mount)."""
        if MOUNTS_UNAVAILABLE:
            self.skipTest(f"cannot mount in a private namespace: {MOUNTS_UNAVAILABLE}")
        mount("--bind", folder, folder)
        self.mounted.append(folder)
        mount("-o", "remount,bind,ro", folder)

    # -- add, and the web app started from its desktop entry -----------------

    def test_add_makes_a_launcher_that_opens_the_address_in_a_window_of_the_names_class(self):
        server = Server()
        self.addCleanup(server.stop)
        server.serve("/red.png", png_of((255, 0, 0), 32), content_type="image/png")
        server.serve("/app", "<title>the app</title><link rel=icon href=/red.png><p>app")
        address = server.url("/app")
        # Quotes, "$", "`", "\\" and blanks: the launcher must pass the name through as it is.
        name = 'Team "Chat" $HOME `id` \\o'
        file_name = 'vntr_team "chat" $home `id` \\o.ini'
        foreign = (HEADER + b"# a comment the user wrote \xe2\x80\x94 keep it\n"
                   + b"https://other.example/\tOther;\n"
                   + b"junk \xff\xfe not utf-8\n")
        old_record = b"https://old.example/\t" + name.encode() + b";\n"
        self.home.write_prefs(file_name, foreign + old_record + b"win:10:60:700:500\n")

        out = self.add(name, address)
        self.assertIn(self.entry_path("Team__Chat___HOME__id___o"), out)

        link = os.path.join(self.links, name)
        self.assertEqual(os.readlink(link), os.path.realpath(VANTOR))
        self.assertEqual(self.home.read_prefs(file_name),
                         foreign + address.encode() + b"\t" + name.encode() + b";\n"
                         + b"win:10:60:700:500\n", "the record replaced in its place")
        self.assertEqual(stat.S_IMODE(os.stat(self.home.prefs_path(file_name)).st_mode), 0o600)
        entry_path = self.entry_path("Team__Chat___HOME__id___o")
        self.assert_valid_entry(entry_path)
        entry = self.entry("Team__Chat___HOME__id___o")
        self.assertEqual((entry["Name"], entry["StartupWMClass"]), (name, name))
        self.assertEqual(entry["Icon"],
                         os.path.join(os.path.dirname(os.path.realpath(VANTOR)),
                                      "vntr064@3x.png"), "Vantor's picture before the site's")
        self.assertEqual(self.webapp("list"), (0, f"{name}\t{address}\n", ""))

        screen = Screen()
        self.addCleanup(screen.close)
        launch(entry_path, self.home.env(), self.home.path)
        window = wait_for(lambda: next(iter(screen.windows_of_class(name)), None),
                          what="the web app's window")
        pid = screen.pid(window)
        self.pids.append(pid)
        self.assertEqual(xprop_class(window.id),
                         f"WM_CLASS(STRING) = {xprop_quoted(name)}, {xprop_quoted(name)}")
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"), os.path.realpath(VANTOR))
        wait_for(lambda: server.requested("/app"), what="the address loaded")
        self.assertEqual(screen.title(window), address)
        wait_for(lambda: [image[2] for image in screen.icon(window)] == [RED],
                 what="the site's icon on the window")
        screen.close_window(window)
        wait_gone(pid)

    def test_web_apps_side_by_side_are_apart_in_one_program_and_one_web_app_runs_twice(self):
        server = Server()
        self.addCleanup(server.stop)
        server.serve("/", "<title>home</title>")
        self.add("Mail", server.url("/"))
        self.add("Chat", server.url("/"))
        screen = Screen()
        self.addCleanup(screen.close)
        for name in ("Mail", "Chat", "Mail"):
            shown = len(screen.windows_of_class(name))
            launch(self.entry_path(name), self.home.env(), self.home.path)
            wait_for(lambda: len(screen.windows_of_class(name)) == shown + 1,
                     what=f"a window of {name}")
        windows = screen.windows_of_class("Mail") + screen.windows_of_class("Chat")
        self.pids += [screen.pid(window) for window in windows]
        self.assertEqual([window.get_wm_class() for window in windows],
                         [("Mail", "Mail"), ("Mail", "Mail"), ("Chat", "Chat")])
        self.assertEqual(len(set(self.pids)), 1,
                         "one program runs them all: the later starts handed over to it")

    def test_an_icon_given_or_remembered_from_the_site_is_the_launchers(self):
        svg = os.path.join(self.home.path, "chat.svg")
        with open(svg, "w") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">'
                    '<rect width="48" height="48" fill="#00ff00"/></svg>')
        self.add("Chat", "chat.example.org", "--icon", svg)
        given = os.path.join(self.data, "vantor-webapp/icons/org.vantor.app.Chat.png")
        self.assertEqual(self.entry("Chat")["Icon"], given)
        with open(given, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n", "kept as a PNG image")
        self.assert_valid_entry(self.entry_path("Chat"))

        # Once the site has been opened, its remembered icon; the given one goes.
        site_icon = os.path.join(self.data, "vantor/chat/site-icon.png")
        os.makedirs(os.path.dirname(site_icon))
        with open(site_icon, "wb") as f:
            f.write(png_of((255, 0, 0), 16))
        self.add("Chat", "https://chat.example.org/", "--force")
        self.assertEqual(self.entry("Chat")["Icon"], site_icon)
        self.assertFalse(os.path.exists(given))

    # -- the sites kept in the window -------------------------------------------

    def test_kept_sites_are_set_ahead_shown_changed_and_kept_in_the_window(self):
        server = Server()
        self.addCleanup(server.stop)
        kept = server.url("/kept").replace("127.0.0.1", "localhost")
        server.serve("/", "<!doctype html><title>app</title><style>a{position:fixed;inset:0;"
                          f"background:#cde}}</style><a href='{kept}'>kept</a>")
        server.serve("/kept", "<title>kept</title>")
        address = server.url("/")
        settings = os.path.join(self.home.config, "vantor/portal.ini")

        self.add("Portal", address, "--keep-in-app", "localhost",
                 "--keep-in-app", "https://docs.example.org/guide")
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), b"[Links]\nKeepInApp=localhost;example.org;\n")
        self.assertEqual(stat.S_IMODE(os.stat(settings).st_mode), 0o600)
        self.assertEqual(self.webapp("show", "Portal"),
                         (0, f"address\t{address}\nkeep-in-app\tlocalhost\n"
                             "keep-in-app\texample.org\n", ""))

        # Lines of others stay as they are.
        with open(settings, "ab") as f:
            f.write(b"\n# mine\n[Someone Else]\nKey=value\n")
        status, out, err = self.webapp("set", "Portal", "--open-in-browser", "EXAMPLE.org",
                                       "--keep-in-app", "other.example")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, 'The web app "Portal" keeps localhost, other.example in its window\n')
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), b"[Links]\nKeepInApp=localhost;other.example;\n"
                                       b"\n# mine\n[Someone Else]\nKey=value\n")

        # The program keeps a link to a kept site in its window.
        program = Program(self.home, os.path.join(self.links, "Portal"))
        self.addCleanup(program.kill)
        program.window()
        wait_for(lambda: server.requested("/"), what="the app's page")
        # Clicked again until the page, laid out by then, follows the link.
        wait_for(lambda: program.click(200, 200) or server.requested("/kept"), interval=0.5,
                 what="the kept site's page in the window")
        program.close()
        self.assertEqual(program.wait(), 0, program.log_tail())

        # A settings file that cannot be read is left as it is.
        with open(settings, "wb") as f:
            f.write(b"[Links\nKeepInApp=localhost;\n")
        status, out, err = self.webapp("set", "Portal", "--keep-in-app", "a.example")
        self.assertEqual((status, out), (1, ""))
        self.assertIn(f"cannot read {settings}", err)
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), b"[Links\nKeepInApp=localhost;\n")

        self.assertEqual(self.webapp("remove", "Portal", "--purge")[0], 0)
        self.assertFalse(os.path.exists(settings), "the settings go with a purge")

    # -- remove ----------------------------------------------------------------

    def test_remove_keeps_the_settings_so_add_brings_the_app_back_and_purge_takes_them(self):
        foreign = HEADER + b"# my note\n" + b"https://other.example/\tOther;\n"
        self.home.write_prefs("vntr_portal.ini", foreign)
        self.add("Portal", "https://portal.example/")
        self.add("Other", "https://other.example/")
        for root in (self.data, self.cache):
            for name in ("portal", "other"):
                os.makedirs(os.path.join(root, "vantor", name, "deep"))
                with open(os.path.join(root, "vantor", name, "deep/cookies"), "wb") as f:
                    f.write(b"login")
        settings = self.home.read_prefs("vntr_portal.ini")
        others = lambda: snapshot(self.home.path, leave_out=(  # noqa: E731
            ".local/share/vantor-webapp/bin/Portal", ".config/vntr_portal.ini",
            ".local/share/applications/org.vantor.app.Portal.desktop",
            ".local/share/vantor/portal", ".cache/vantor/portal"))
        before = others()

        self.assertEqual(self.webapp("remove", "Portal")[0], 0)
        self.assertFalse(os.path.lexists(os.path.join(self.links, "Portal")))
        self.assertFalse(os.path.exists(self.entry_path("Portal")))
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"), settings)
        self.assertTrue(os.path.exists(os.path.join(self.data, "vantor/portal/deep/cookies")))
        self.assertEqual(self.webapp("list"), (0, "Other\thttps://other.example/\n", ""))

        self.add("Portal", "https://portal.example/")
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"), settings, "the same record")

        self.assertEqual(self.webapp("remove", "Portal", "--purge")[0], 0)
        self.assertEqual(self.home.read_prefs("vntr_portal.ini"), foreign,
                         "the name's record went, the other lines stayed")
        for root in (self.data, self.cache):
            self.assertFalse(os.path.exists(os.path.join(root, "vantor/portal")))
        self.assertEqual(others(), before, "nothing of another web app changed")

        # A file that held nothing but the name's own lines goes with them.
        self.add("Solo", "https://solo.example/")
        self.assertEqual(self.webapp("remove", "--purge", "Solo")[0], 0)
        self.assertFalse(os.path.exists(self.home.prefs_path("vntr_solo.ini")))

    def test_remove_takes_only_what_belongs_to_the_named_web_app(self):
        icon = os.path.join(self.home.path, "icon.png")
        with open(icon, "wb") as f:
            f.write(png_of((0, 0, 255), 16))
        self.add("a_b", "https://ab.example/", "--icon", icon)
        self.add("Mail", "https://mail.example/")
        for root in (self.data, self.cache):
            os.makedirs(os.path.join(root, "vantor/mail"))
            with open(os.path.join(root, "vantor/mail/cookies"), "wb") as f:
                f.write(b"Mail's login")
        before = snapshot(self.home.path)

        # "a b" shares the application id of "a_b" (its entry's and icon's
        # file names); "MAIL" the settings and data folders of "Mail".
        for name, args in (("a b", ["remove", "a b"]), ("MAIL", ["remove", "MAIL", "--purge"])):
            with self.subTest(name):
                self.assertEqual(self.webapp(*args),
                                 (2, "", f'vantor-webapp: there is no web app named "{name}"\n'))
                self.assertEqual(snapshot(self.home.path), before)

        # Two web apps whose names differ in letter case share those folders:
        # a purge of one would take the other's login.
        self.add("mail", "https://other-mail.example/")
        before = snapshot(self.home.path)
        status, out, err = self.webapp("remove", "Mail", "--purge")
        self.assertEqual((status, out), (2, ""))
        self.assertIn('the web app "mail" shares the settings and web data of "Mail"', err)
        self.assertEqual(snapshot(self.home.path), before)

        self.assertEqual(self.webapp("remove", "Mail")[0], 0)
        self.assertEqual(self.webapp("list"), (0, "a_b\thttps://ab.example/\n"
                                                  "mail\thttps://other-mail.example/\n", ""))
        self.assertTrue(os.path.exists(os.path.join(self.data, "vantor/mail/cookies")))

    # -- a web app as one file ------------------------------------------------

    def test_export_and_import_carry_a_web_app_to_another_home_never_its_sign_in(self):
        icon = os.path.join(self.home.path, "green.png")
        with open(icon, "wb") as f:
            f.write(png_of((0, 255, 0), 40))
        self.add("Team Chat", "https://chat.example.org/a?b=c", "--icon", icon)
        # Settings of other concerns travel as the file holds them, escapes and all;
        # the answers for outside programs, given on this computer, stay behind.
        settings = os.path.join(self.home.config, "vantor/team chat.ini")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w") as f:
            f.write("# mine\n[Links]\nKeepInApp=login.example.org;sso.example.net;\n"
                    "SchemesOpened=mailto;\n[Identity]\nUserAgent=\\sdesktop\\tx\n")
        # What it keeps of its user never does.
        with open(self.home.prefs_path("vntr_team chat.ini"), "ab") as f:
            f.write(b"$pbkdf2$secret-record\tTeam Chat:password\n")
        os.makedirs(os.path.join(self.data, "vantor/team chat"), exist_ok=True)
        with open(os.path.join(self.data, "vantor/team chat/cookies.sqlite"), "wb") as f:
            f.write(b"session=secret")

        exported = os.path.join(self.home.path, "team.vantor-webapp")
        self.assertEqual(self.webapp("export", "Team Chat", exported),
                         (0, f'Exported the web app "Team Chat" to {exported}\n', ""))
        with open(exported) as f:
            text = f.read()
        self.assertEqual(self.webapp("export", "Team Chat"), (0, text, ""), "standard output")
        self.assertTrue(text.startswith("[Web App]\nVersion=1\nName=Team Chat\n"
                                        "Address=https://chat.example.org/a?b=c\nIcon="), text)
        self.assertNotIn("secret", text)

        other = Home()
        self.addCleanup(other.cleanup)
        done = subprocess.run([WEBAPP, "import", exported], env=other.env(), capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn('Made the web app "Team Chat" for https://chat.example.org/a?b=c from',
                      done.stdout)
        listed = subprocess.run([WEBAPP, "list"], env=other.env(), capture_output=True,
                                text=True).stdout
        self.assertEqual(listed, "Team Chat\thttps://chat.example.org/a?b=c\n")
        other_data = other.env()["XDG_DATA_HOME"]
        given = os.path.join(other_data, "vantor-webapp/icons/org.vantor.app.Team_Chat.png")
        with open(given, "rb") as f, open(os.path.join(
                self.data, "vantor-webapp/icons/org.vantor.app.Team_Chat.png"), "rb") as g:
            self.assertEqual(f.read(), g.read(), "the same icon")
        with open(os.path.join(other.config, "vantor/team chat.ini")) as f:
            self.assertEqual(f.read(), "[Links]\nKeepInApp=login.example.org;sso.example.net;\n"
                                       "\n[Identity]\nUserAgent=\\sdesktop\\tx\n")
        with open(other.prefs_path("vntr_team chat.ini"), "rb") as f:
            self.assertNotIn(b"password", f.read())
        self.assertFalse(os.path.exists(os.path.join(other_data, "vantor/team chat")))

        # An existing name is replaced only when asked; another name is another web app.
        again = lambda *args: subprocess.run(  # noqa: E731
            [WEBAPP, "import", exported, *args], env=other.env(), capture_output=True, text=True)
        done = again()
        self.assertEqual((done.returncode, done.stderr), (2, 'vantor-webapp: a web app named '
                                                              '"Team Chat" exists already; '
                                                              '--force replaces it\n'))
        self.assertEqual(again("--force").returncode, 0)
        self.assertEqual(again("--name", "Chat").returncode, 0)
        listed = subprocess.run([WEBAPP, "list"], env=other.env(), capture_output=True,
                                text=True).stdout
        self.assertEqual(listed, "Chat\thttps://chat.example.org/a?b=c\n"
                                 "Team Chat\thttps://chat.example.org/a?b=c\n")

    def test_every_broken_web_app_file_is_refused_naming_its_field_and_changes_nothing(self):
        self.add("Mail", "https://mail.example.org/")
        head = "[Web App]\nVersion=1\nName=Portal\nAddress=https://portal.example/\n"
        cases = [
            ("not a key file", png_of((1, 2, 3), 4), "is no web-app file"),
            ("another kind of key file", "[Desktop Entry]\nName=x\n", "no [Web App] group"),
            ("a newer version", head.replace("Version=1", "Version=2"), "Version 2 is not"),
            ("no version", head.replace("Version=1\n", ""), "Version is missing"),
            ("no name", head.replace("Name=Portal\n", ""), "Name is missing"),
            ("no address", head.replace("Address=https://portal.example/\n", ""),
             "Address is missing"),
            ("a name the command refuses", head.replace("Name=Portal", "Name=a/b"),
             'Name is refused: a name cannot hold "/"'),
            ("an address the command refuses", head.replace("https://portal.example/",
                                                            "javascript:alert(1)"),
             "Address is refused: only http and https"),
            ("an icon that is no picture",
             head + "Icon=" + base64.b64encode(b"no picture at all").decode() + "\n",
             "Icon is no PNG image"),
            ("an icon that is a JPEG", head + "Icon=/9j/4AAQ\n", "Icon is no PNG image"),
            ("a huge icon", head + "Icon=" + base64.b64encode(huge_png()).decode() + "\n",
             "Icon is far too large"),
            ("an icon that is no base64", head + "Icon=%%%\n", "Icon is not base64"),
            ("a sign-in shared with a web app not here",
             head + "[SignIn]\nSharedWith=Nobody\n", "SharedWith in [SignIn] is refused"),
            ("the name of one there", head.replace("Name=Portal", "Name=Mail"), "exists already"),
        ]
        before = snapshot(self.home.path)
        for case, content, message in cases:
            with self.subTest(case):
                path = os.path.join(self.home.path, "broken.vantor-webapp")
                with open(path, "wb") as f:
                    f.write(content.encode() if isinstance(content, str) else content)
                status, out, err = self.webapp("import", path)
                os.remove(path)
                self.assertEqual((status, out), (2, ""), err)
                self.assertTrue(err.startswith("vantor-webapp: ") and err.count("\n") == 1, err)
                self.assertIn(message, err)
                self.assertEqual(snapshot(self.home.path), before)
        for case, path, message in [("no file", "/nowhere.vantor-webapp", "cannot read"),
                                    ("a folder", self.home.path, "not a regular file")]:
            with self.subTest(case):
                status, out, err = self.webapp("import", path)
                self.assertEqual((status, out), (2, ""), err)
                self.assertIn(message, err)

    # -- a shared sign-in ------------------------------------------------------

    def test_a_shared_sign_in_follows_a_rename_and_a_purge_keeps_what_another_uses(self):
        self.add("Mail", "https://mail.example.org/")
        self.add("Calendar", "https://calendar.example.org/", "--share-sign-in-with", "Mail")
        self.add("Docs", "https://docs.example.org/", "--share-sign-in-with", "Calendar")
        def settings(name):
            with open(os.path.join(self.home.config, f"vantor/{name}.ini")) as f:
                return f.read()

        self.assertEqual(settings("calendar"), "[SignIn]\nSharedWith=Mail\n")
        self.assertEqual(settings("docs"), "[SignIn]\nSharedWith=Mail\n",
                         "the web app that signs in on its own, never a chain")
        before = snapshot(self.home.path)
        for case, args, message in [
            ("with one not here", ["add", "X", "x.example", "--share-sign-in-with", "Nobody"],
             'no web app named "Nobody"'),
            ("with itself", ["set", "Mail", "--share-sign-in-with", "mail"], "with itself"),
            ("a chain", ["set", "Mail", "--share-sign-in-with", "Docs"],
             '"Docs" signs in with the sign-in of "Mail" already'),
            ("both ways at once", ["set", "Docs", "--own-sign-in", "--share-sign-in-with", "Mail"],
             "exclude each other"),
            ("nothing to set", ["set", "Docs"], "changes nothing"),
        ]:
            with self.subTest(case):
                status, out, err = self.webapp(*args)
                self.assertEqual((status, out), (2, ""), err)
                self.assertIn(message, err)
                self.assertEqual(snapshot(self.home.path), before)

        # A new name takes the records, settings, web data and cache along, and
        # those that signed in with it follow.
        cookies = os.path.join(self.data, "vantor/mail/cookies.sqlite")
        os.makedirs(os.path.dirname(cookies))
        with open(cookies, "wb") as f:
            f.write(b"the sign-in")
        self.assertEqual(self.webapp("set", "Mail", "--name", "Post"),
                         (0, 'Renamed the web app "Mail" to "Post"; its settings and sign-in '
                             'went along\n', ""))
        self.assertEqual(self.webapp("list")[1],
                         "Calendar\thttps://calendar.example.org/\n"
                         "Docs\thttps://docs.example.org/\nPost\thttps://mail.example.org/\n")
        self.assertFalse(os.path.exists(self.home.prefs_path("vntr_mail.ini")))
        self.assertFalse(os.path.exists(os.path.join(self.data, "vantor/mail")))
        with open(os.path.join(self.data, "vantor/post/cookies.sqlite"), "rb") as f:
            self.assertEqual(f.read(), b"the sign-in")
        self.assertEqual(settings("calendar"), "[SignIn]\nSharedWith=Post\n")
        self.assertEqual(settings("docs"), "[SignIn]\nSharedWith=Post\n")

        # A purge keeps the sign-in that others use, and says so.
        self.assertEqual(self.webapp("remove", "Post", "--purge"),
                         (0, 'Removed the web app "Post" with its settings; its sign-in and web '
                             'data stay, since "Calendar" and "Docs" sign in with them\n', ""))
        self.assertTrue(os.path.exists(os.path.join(self.data, "vantor/post/cookies.sqlite")))
        self.assertFalse(os.path.exists(self.home.prefs_path("vntr_post.ini")))
        os.makedirs(os.path.join(self.data, "vantor/docs"))
        self.assertEqual(self.webapp("remove", "Docs", "--purge"),
                         (0, 'Removed the web app "Docs" with its settings and web data; the '
                             'sign-in it shared stays with "Post"\n', ""))
        self.assertFalse(os.path.exists(os.path.join(self.data, "vantor/docs")))
        self.assertFalse(os.path.exists(os.path.join(self.home.config, "vantor/docs.ini")))
        self.assertTrue(os.path.exists(os.path.join(self.data, "vantor/post/cookies.sqlite")))

    def test_a_cookie_set_for_one_web_app_is_sent_by_the_one_sharing_its_sign_in_alone(self):
        server = Server()
        self.addCleanup(server.stop)
        # A cookie of the session, which the engine keeps in memory alone: only
        # web apps that use one web session see it. Each page asks for a
        # picture once it is read, which says its answer, and the cookie it
        # set, have arrived.
        for page in ("mail", "calendar", "other"):
            server.serve(f"/{page}", f"<title>{page}</title><img src=/{page}-read.png>",
                         headers={"Set-Cookie": "session=live; Path=/"} if page == "mail" else {})
            server.serve(f"/{page}-read.png", png_of((0, 0, 0), 1), content_type="image/png")
        self.add("Mail", server.url("/mail"))
        self.add("Calendar", server.url("/calendar"), "--share-sign-in-with", "Mail")
        self.add("Other", server.url("/other"))
        screen = Screen()
        self.addCleanup(screen.close)
        for name in ("Mail", "Calendar", "Other"):
            launch(self.entry_path(name), self.home.env(), self.home.path)
            wait_for(lambda: server.requested(f"/{name.lower()}-read.png"), timeout=90,
                     what=f"the page of {name} read")
        self.pids += list({screen.pid(window) for name in ("Mail", "Calendar", "Other")
                           for window in screen.windows_of_class(name)})
        self.assertEqual(server.requested("/calendar")[0].get("Cookie"), "session=live")
        self.assertIsNone(server.requested("/other")[0].get("Cookie"))

    # -- bad input and failed writes -------------------------------------------

    def test_every_bad_input_is_one_line_on_stderr_status_2_and_changes_nothing(self):
        self.add("Mail", "https://mail.example.org/")
        self.add("Portal_x", "https://portal.example/")
        icon_text = os.path.join(self.home.path, "notes.txt")
        with open(icon_text, "w") as f:
            f.write("no picture here\n")
        broken_png = os.path.join(self.home.path, "broken.png")
        with open(broken_png, "wb") as f:
            f.write(png_of((1, 2, 3), 64)[:60])
        cases = [
            ("no command", [], "command is missing"),
            ("unknown command", ["frobnicate"], 'no command "frobnicate"'),
            ("unknown option", ["add", "Portal", "https://p.example/", "--colour"],
             "no option --colour"),
            ("an option where none fits", ["list", "--purge"], "no option --purge"),
            ("missing address", ["add", "Portal"], "usage: vantor-webapp add NAME ADDRESS"),
            ("one argument too many", ["remove", "Mail", "Portal"], "usage"),
            ("icon without a file", ["add", "Portal", "https://p.example/", "--icon"],
             "--icon needs a FILE"),
            ("empty name", ["add", "", "https://p.example/"], "the name is empty"),
            ("name with a slash", ["add", "a/b", "https://p.example/"], '"/"'),
            ("name with a leading dot", ["add", ".hidden", "https://p.example/"], '"."'),
            ("name with a line break", ["add", "a\nb", "https://p.example/"], "control"),
            ("name with a percent sign", ["add", "100%", "https://p.example/"], '"%"'),
            ("name that is not UTF-8", ["add", b"caf\xe9", "https://p.example/"], "UTF-8"),
            ("name the program reads otherwise", ["add", "setup.exe", "https://p.example/"],
             'read this name as'),
            ("name too long", ["add", "a" * 247, "https://p.example/"], "too long"),
            ("ftp address", ["add", "Portal", "ftp://files.example/"], "not ftp:"),
            ("script address", ["add", "Portal", "javascript:alert(1)"], "not javascript:"),
            ("a word, no address", ["add", "Portal", "intranet"], "no web address"),
            ("blank in the address", ["add", "Portal", "https://p.example/a b"], "blanks"),
            ("name exists", ["add", "Mail", "https://other.example/"], "exists already"),
            ("the launcher of another name",
             ["add", "Portal x", "https://p.example/", "--force"], "another application"),
            ("icon missing", ["add", "Portal", "https://p.example/", "--icon", "/nowhere.png"],
             "cannot be read"),
            ("icon is a folder", ["add", "Portal", "https://p.example/", "--icon",
                                  self.home.path], "is not a file"),
            ("icon is text", ["add", "Portal", "https://p.example/", "--icon", icon_text],
             "is no image"),
            ("icon is a broken image", ["add", "Portal", "https://p.example/", "--icon",
                                        broken_png], "cannot be read as an image"),
            ("remove what is not there", ["remove", "Nobody"], 'no web app named "Nobody"'),
            ("keep a word that is no site",
             ["add", "Portal", "https://p.example/", "--keep-in-app", "intranet"],
             '"intranet" names no web site'),
            ("keep without a site", ["set", "Mail", "--keep-in-app"], "--keep-in-app needs a SITE"),
            ("set without an option", ["set", "Mail"], "changes nothing"),
            ("set what is not there", ["set", "Nobody", "--keep-in-app", "a.example"],
             'no web app named "Nobody"'),
            ("show what is not there", ["show", "Nobody"], 'no web app named "Nobody"'),
            ("remove a bad name", ["remove", "../Mail"], '"/"'),
        ]
        before = snapshot(self.home.path)
        for case, args, message in cases:
            with self.subTest(case):
                status, out, err = self.webapp(*args)
                self.assertEqual(status, 2, err)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("vantor-webapp: ") and err.count("\n") == 1, err)
                self.assertIn(message, err)
                self.assertEqual(snapshot(self.home.path), before)

    def test_a_write_that_fails_says_so_and_leaves_every_file_as_it_was(self):
        self.add("Portal", "https://portal.example/")
        self.home.write_prefs("vntr_mail.ini", HEADER + b"# mine\n")
        os.makedirs(os.path.join(self.cache, "vantor/portal"))

        def applications_read_only():
            self.make_read_only(self.applications)

        def applications_a_file():
            shutil.rmtree(self.applications)
            with open(self.applications, "w") as f:
                f.write("not a folder\n")

        def cache_read_only():
            self.make_read_only(os.path.join(self.cache, "vantor"))

        cases = [
            ("read-only applications folder", applications_read_only,
             ["add", "Mail", "https://mail.example/"], "Read-only file system"),
            ("a file where the applications folder belongs", applications_a_file,
             ["add", "Mail", "https://mail.example/"], "Not a directory"),
            ("read-only cache folder at a purge", cache_read_only,
             ["remove", "Portal", "--purge"], "Read-only file system"),
        ]
        for case, fault, args, reason in cases:
            with self.subTest(case):
                fault()
                before = snapshot(self.home.path)
                status, out, err = self.webapp(*args)
                self.assertEqual(status, 1, err)
                self.assertIn(reason, err)
                self.assertIn("nothing was changed", err)
                self.assertEqual(snapshot(self.home.path), before)
                for path in reversed(self.mounted):
                    unmount(path)
                self.mounted.clear()
                if os.path.isfile(self.applications):
                    os.remove(self.applications)
                    os.makedirs(self.applications)

    def test_help_lists_every_command(self):
        status, out, err = self.webapp("--help")
        self.assertEqual((status, err), (0, ""))
        for usage in ("add NAME ADDRESS [--icon FILE] [--force] [--share-sign-in-with OTHER] "
                      "[--keep-in-app SITE]...",
                      "set NAME [--name NEW_NAME] [--address ADDRESS] [--icon FILE] "
                      "[--share-sign-in-with OTHER] [--own-sign-in] [--keep-in-app SITE]... "
                      "[--open-in-browser SITE]...",
                      "show NAME", "list", "remove NAME [--purge]", "export NAME [FILE]",
                      "import FILE [--name NAME] [--force]"):
            self.assertIn(f"  {usage}\n", out)


if __name__ == "__main__":
    unittest.main()
