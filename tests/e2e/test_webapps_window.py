"""The Web Apps window (vantor-webapps) driven as a user drives it, by the
keyboard (xdotool), and read as a screen reader reads it (the accessibility
tree): Add proposes the title and icon of a page served on 127.0.0.1 and
makes what vantor-webapp add makes; Edit renames it with its settings;
Open starts it; Remove takes the launcher alone, or the data too; the list
follows vantor-webapp while the window is open; Export and Import go through
files; an address that is none, an unreachable site and a hostile icon get
their messages and make nothing."""

import os
import subprocess
import unittest

import gi
import pyatspi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from accessible import (accessible_env, application, find, find_all, gone,  # noqa: E402
                        is_focused, press, screenshot, text, wait_find, window)
from desktop import Screen, huge_png, kill, png_of, snapshot  # noqa: E402
from harness import Home, Server, wait_for  # noqa: E402

BUILD = os.path.join(os.path.dirname(__file__), "../../build")
WEBAPPS = os.environ.get("VANTOR_WEBAPPS_BIN", os.path.join(BUILD, "vantor-webapps"))
WEBAPP = os.environ.get("VANTOR_WEBAPP_BIN", os.path.join(BUILD, "vantor-webapp"))
# What the window's run writes beside the web apps' files: its log, and the
# sockets of the accessibility bus.
LEFT_OUT = ("webapps.log", ".cache/at-spi", ".cache/dconf")
# A folder to keep pictures of the window in, when the run asks for them.
SHOTS = os.environ.get("VANTOR_SCREENSHOTS")


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "40", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


def centre_colour(path):
    picture = GdkPixbuf.Pixbuf.new_from_file(path)
    pixels = picture.get_pixels()
    at = (picture.get_height() // 2) * picture.get_rowstride() \
        + (picture.get_width() // 2) * picture.get_n_channels()
    return tuple(pixels[at:at + 3]), max(picture.get_width(), picture.get_height())


class WebAppsWindow(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        env = self.home.env()
        self.data = env["XDG_DATA_HOME"]
        self.links = os.path.join(self.data, "vantor-webapp/bin")
        self.server = Server()
        self.addCleanup(self.server.stop)
        self.pids = []
        self.process = None

    def tearDown(self):
        for pid in self.pids:
            kill(pid)
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.home.cleanup()

    def start(self):
        """Opens the window; gives its accessible frame once it has the focus."""
        log = open(os.path.join(self.home.path, "webapps.log"), "wb")
        self.addCleanup(log.close)
        self.process = subprocess.Popen([WEBAPPS], env=accessible_env(self.home.env()),
                                        cwd=self.home.path, stdout=subprocess.DEVNULL, stderr=log)
        self.app = application(self.process.pid)
        frame = window(self.app, "Web Apps")
        wait_for(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE),
                 what="the window to be active")
        return frame

    def webapp(self, *args):
        done = subprocess.run([WEBAPP, *args], env=self.home.env(), cwd=self.home.path,
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout, done.stderr

    def rows(self, frame):
        listing = find(frame, "list box", "Web apps")
        if listing is None:  # the words that say the list is empty show instead
            return []
        return [listing.getChildAtIndex(index).name for index in range(listing.childCount)]

    def wait_rows(self, frame, names):
        return wait_for(lambda: self.rows(frame) == names, what=f"the list to show {names}")

    def shoot(self, name):
        if SHOTS:
            screenshot(os.path.join(SHOTS, name))

    def dialog_field(self, dialog, name):
        field = wait_find(dialog, "text", name)
        return field

    # -- Add, Edit, Open, Remove -------------------------------------------------

    def test_add_proposes_the_pages_title_and_icon_then_edit_open_and_remove(self):
        self.server.serve("/red.png", png_of((255, 0, 0), 48), content_type="image/png")
        self.server.serve("/app", "<title> Team  Chat </title><link rel=icon href=/red.png>")
        address = self.server.url("/app")
        frame = self.start()
        wait_find(frame, "label", "No web apps yet.\nAdd one with Add… or bring one in with "
                                  "Import….")

        key("ctrl+n")
        dialog = window(self.app, "Add Web App")
        field = self.dialog_field(dialog, "Address")
        wait_for(lambda: is_focused(field), what="the focus in the address field")
        type_text(address)
        name = self.dialog_field(dialog, "Name")
        wait_for(lambda: text(name) == "Team Chat", what="the page's title proposed as the name")
        icon = find(dialog, "icon", "Icon")
        wait_for(lambda: icon.description.endswith("/red.png"), what="the page's icon proposed")
        self.shoot("add-dialog.png")
        key("Return")
        wait_for(lambda: gone(self.app, "Add Web App"), what="the dialog to close")
        self.wait_rows(frame, ["Team Chat"])
        self.shoot("list.png")

        # What vantor-webapp add makes, with the site's icon as the launcher's.
        self.assertEqual(self.webapp("list"), (0, f"Team Chat\t{address}\n", ""))
        entry = os.path.join(self.data, "applications/org.vantor.app.Team_Chat.desktop")
        given = os.path.join(self.data, "vantor-webapp/icons/org.vantor.app.Team_Chat.png")
        with open(entry) as f:
            self.assertIn(f"Icon={given}\n", f.read())
        self.assertEqual(centre_colour(given), ((255, 0, 0), 48))

        # Edit: a new name takes the settings along; the kept sites are read
        # by the command's rule, a word that names no site refused.
        key("F2")
        dialog = window(self.app, "Edit Web App")
        name = self.dialog_field(dialog, "Name")
        key("alt+n")
        wait_for(lambda: is_focused(name), what="the focus in the name field")
        key("ctrl+a")
        type_text("Chat")
        kept = self.dialog_field(dialog, "Sites kept in the window")
        key("alt+k")
        wait_for(lambda: is_focused(kept), what="the focus in the kept sites")
        type_text("docs.example.org, intranet")
        key("Return")
        problem = wait_find(dialog, "label", "Problem")
        wait_for(lambda: '"intranet" names no web site' in text(problem),
                 what="the word refused")
        key("ctrl+a")
        type_text("https://docs.example.org/guide , wiki.example.com")
        key("Return")
        wait_for(lambda: gone(self.app, "Edit Web App"), what="the dialog to close")
        self.wait_rows(frame, ["Chat"])
        self.assertEqual(self.webapp("list"), (0, f"Chat\t{address}\n", ""))
        self.assertFalse(os.path.exists(self.home.prefs_path("vntr_team chat.ini")))
        self.assertEqual(self.webapp("show", "Chat"),
                         (0, f"address\t{address}\nkeep-in-app\texample.org\n"
                             "keep-in-app\texample.com\n", ""))

        # Open: the web app's own window, on its page.
        requests = len(self.server.requested("/app"))
        screen = Screen()
        self.addCleanup(screen.close)
        key("alt+o")
        opened = wait_for(lambda: next(iter(screen.windows_of_class("Chat")), None), timeout=90,
                          what="the web app's window")
        self.pids.append(screen.pid(opened))
        wait_for(lambda: len(self.server.requested("/app")) > requests, what="its page loaded")
        data = os.path.join(self.data, "vantor/chat")
        wait_for(lambda: os.path.isdir(data), what="its web data folder")
        kill(self.pids.pop())
        self.process_focus(frame)

        # Remove: the launcher alone, the settings and data stay.
        key("Delete")
        question = wait_for(lambda: self.question(), what="the question")
        wait_find(question, "check box", "Delete its settings, sign-in and web data too")
        key("alt+r")
        self.wait_rows(frame, [])
        self.assertFalse(os.path.lexists(os.path.join(self.links, "Chat")))
        self.assertTrue(os.path.exists(self.home.prefs_path("vntr_chat.ini")))
        self.assertTrue(os.path.isdir(data))

        # Made again from the command (the list follows it), then removed with its data.
        self.assertEqual(self.webapp("add", "Chat", address)[0], 0)
        self.wait_rows(frame, ["Chat"])
        self.process_focus(frame)
        key("Delete")
        check = wait_find(wait_for(lambda: self.question(), what="the question"), "check box")
        key("alt+d")
        wait_for(lambda: check.getState().contains(pyatspi.STATE_CHECKED),
                 what="the box checked")
        key("alt+r")
        self.wait_rows(frame, [])
        self.assertFalse(os.path.exists(self.home.prefs_path("vntr_chat.ini")))
        self.assertFalse(os.path.exists(data))

    def question(self):
        """The Remove question, when it shows."""
        for index in range(self.app.childCount):
            child = self.app.getChildAtIndex(index)
            if child is not None and find(child, "check box") is not None:
                return child
        return None

    def process_focus(self, frame):
        """Gives the window the keyboard focus back, as a click on it would."""
        subprocess.run(["xdotool", "search", "--pid", str(self.process.pid), "--name",
                        "^Web Apps$", "windowactivate", "--sync"], capture_output=True)
        wait_for(lambda: frame.getState().contains(pyatspi.STATE_ACTIVE),
                 what="the window to be active")

    # -- the command meanwhile; Export and Import ----------------------------------

    def test_the_list_follows_the_command_and_export_and_import_go_through_files(self):
        self.assertEqual(self.webapp("add", "Mail", self.server.url("/mail"))[0], 0)
        frame = self.start()
        self.wait_rows(frame, ["Mail"])

        self.assertEqual(self.webapp("add", "Calendar", self.server.url("/calendar"),
                                     "--share-sign-in-with", "Mail")[0], 0)
        self.wait_rows(frame, ["Calendar", "Mail"])
        calendar = wait_find(frame, "list item", "Calendar")
        self.assertIn("signs in with Mail", calendar.description)
        self.assertEqual(self.webapp("set", "Calendar", "--name", "Agenda")[0], 0)
        self.wait_rows(frame, ["Agenda", "Mail"])
        self.assertEqual(self.webapp("remove", "Agenda")[0], 0)
        self.wait_rows(frame, ["Mail"])

        # Export: the file chooser proposes the name; a whole path is typed over it.
        exported = os.path.join(self.home.path, "exported mail.vantor-webapp")
        key("ctrl+e")
        chooser = window(self.app, "Export Mail")
        file_name = wait_find(chooser, "text", None)
        wait_for(lambda: text(file_name) == "Mail.vantor-webapp", what="the proposed file name")
        key("ctrl+a")
        type_text(exported)
        key("Return")
        notice = wait_for(lambda: find(frame, "label") and next(
            (label for label in self.labels(frame) if label.startswith("Exported")), None),
            what="the notice")
        self.assertEqual(notice, f'Exported the web app "Mail" to {exported}.')
        with open(exported) as f:
            self.assertTrue(f.read().startswith("[Web App]\nVersion=1\nName=Mail\n"))

        # Import: brought back from the file, and asked before it replaces one.
        self.assertEqual(self.webapp("remove", "Mail")[0], 0)
        self.wait_rows(frame, [])
        for replacing in (False, True):
            key("ctrl+o")
            chooser = window(self.app, "Import a Web App")
            # The chooser's field for a path.
            key("ctrl+l")
            location = wait_for(lambda: next((field for field in find_all(chooser, "text")
                                              if is_focused(field)), None),
                                what="the location field")
            type_text(exported)
            wait_for(lambda: text(location) == exported, what="the path typed")
            # Its button, as a screen reader presses it, once the chooser has
            # found the file: Return may go to the completions it offers.
            button = wait_find(chooser, "push button", "Import")
            wait_for(lambda: button.getState().contains(pyatspi.STATE_SENSITIVE),
                     what="the file found")
            press(button)
            if replacing:
                wait_for(lambda: find(self.app, "push button", "Replace"), what="the question")
                key("alt+r")
            wait_for(lambda: any(label.startswith("Made the web app \"Mail\"")
                                 for label in self.labels(frame)),
                     what=f"the notice (replacing: {replacing})")
            self.wait_rows(frame, ["Mail"])
            self.process_focus(frame)

    def labels(self, frame):
        return [text(label) for label in find_all(frame, "label")]

    # -- what is refused -----------------------------------------------------------

    def test_no_address_an_unreachable_site_and_a_hostile_icon_make_nothing(self):
        self.server.serve("/huge.png", huge_png(), content_type="image/png")
        self.server.serve("/hostile", "<title>Hostile</title><link rel=icon href=/huge.png>")
        frame = self.start()
        before = snapshot(self.home.path, leave_out=LEFT_OUT)
        key("ctrl+n")
        dialog = window(self.app, "Add Web App")
        field = self.dialog_field(dialog, "Address")
        wait_for(lambda: is_focused(field), what="the focus in the address field")
        name = self.dialog_field(dialog, "Name")
        icon = find(dialog, "icon", "Icon")

        type_text("not-an-address")
        key("Return")
        problem = wait_find(dialog, "label", "Problem")
        self.assertIn("is no web address", text(problem))

        key("ctrl+a")
        type_text(self.server.url("/hostile"))
        status = wait_for(lambda: next((label for label in self.labels(dialog)
                                        if "far too large" in label), None),
                          what="the icon refused")
        self.assertIn("the default icon is offered", status)
        self.assertEqual(icon.description, "the default icon")
        self.assertEqual(text(name), "Hostile")

        key("ctrl+a")
        type_text("http://127.0.0.1:1/")
        wait_for(lambda: any("could not be reached" in label for label in self.labels(dialog)),
                 what="the site unreachable")
        self.assertEqual(text(name), "127.0.0.1", "the address's host, as typed")

        key("Escape")
        wait_for(lambda: gone(self.app, "Add Web App"), what="the dialog to close")
        self.assertEqual(self.rows(frame), [])
        self.assertEqual(snapshot(self.home.path, leave_out=LEFT_OUT), before)


if __name__ == "__main__":
    unittest.main()
