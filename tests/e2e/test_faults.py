"""The built program against a hostile preferences folder, started as a user
would: a read-only folder; a file that is a directory, a FIFO, a link to a
device, a symlink loop, a dangling symlink or 1 GiB large; 20 MB of junk; a
full disk; a file-size limit; SIGKILL at random moments. Whatever happens,
the program starts, shows "Preferencesfile could not be written." once per
failed write, keeps its settings in memory, quits with status 0, never
writes outside its folder, and leaves the file whole: the old bytes or the
new ones, mode 0600, with every line it does not own unchanged.

And a copy killed while it downloads: the partial files it leaves go at the
next start, its own names only, and not while another copy writes them."""

import errno
import os
import random
import signal
import stat
import threading
import time
import unittest

from harness import (SANITIZED, Home, Program, Server, mount, private_mounts, unmount,
                     wait_for)

HEADER = b"# Vantor prefs\n"
FILE = "vntr_portal.ini"
FOREIGN = (HEADER
           + b"# a comment the user wrote \xe2\x80\x94 keep it\n"
           + b"https://other.example/\tOther;\n"
           + b"junk \xff\xfe not utf-8 \x00 with a NUL\n")

# Set once, before any thread runs: mounts made by a test stay private to it.
MOUNTS_UNAVAILABLE = None


def setUpModule():
    global MOUNTS_UNAVAILABLE
    MOUNTS_UNAVAILABLE = private_mounts()


def temporary_files(folder):
    """Files beside the preferences file that a write in progress leaves: its
    name with a random ending."""
    return sorted(name for name in os.listdir(folder) if name.startswith(FILE + "."))


class Faults(unittest.TestCase):
    def setUp(self):
        self.server = Server()
        self.server.serve("/", "<title>home</title><p>home page")
        self.home = None
        self.new_home()

    def tearDown(self):
        self.clear_home()
        self.server.stop()

    def new_home(self):
        """A fresh home with an empty preferences folder, for each case of a table."""
        if self.home:
            self.clear_home()
        self.home = Home()
        os.makedirs(self.home.config)
        self.programs = []
        self.mounted = []

    def clear_home(self):
        for program in self.programs:
            program.kill()
        for path in reversed(self.mounted):
            unmount(path)
        os.chmod(self.home.config, 0o700)
        self.home.cleanup()

    # -- set-up of the faults ------------------------------------------------

    def need_mounts(self):
        if MOUNTS_UNAVAILABLE:
            self.skipTest(f"cannot mount in a private namespace: {MOUNTS_UNAVAILABLE}")

    def make_folder_read_only(self):
        """Read-only for everyone, root included: a read-only bind mount when
        mounting is possible, else (as an ordinary user) the folder's mode."""
        if MOUNTS_UNAVAILABLE is None:
            mount("--bind", self.home.config, self.home.config)
            self.mounted.append(self.home.config)
            mount("-o", "remount,bind,ro", self.home.config)
        elif os.geteuid() != 0:
            os.chmod(self.home.config, 0o500)
        else:
            self.skipTest(f"root ignores a folder's mode: {MOUNTS_UNAVAILABLE}")
        probe = os.path.join(self.home.config, "probe")
        with self.assertRaises(OSError, msg="the folder is writable after all"):
            open(probe, "wb").close()

    def mount_small_disk(self, size_kib):
        self.need_mounts()
        mount("-t", "tmpfs", "-o", f"size={size_kib}k,mode=0700", "tmpfs", self.home.config)
        self.mounted.append(self.home.config)

    # -- driving the program -------------------------------------------------

    def start(self, wrapper=(), message_at_start=False):
        program = Program(self.home, self.home.link("Portal"), wrapper)
        self.programs.append(program)
        program.window()
        if message_at_start:
            program.answer_message()
        # A message box would hold the focus.
        wait_for(lambda: program.focused_title() == program.title(),
                 what="the main window's focus")
        self.assertEqual(program.messages(), [], "no message box at start")
        return program

    def save_address(self, program, address):
        """Types an address into the Preferences dialog and saves it."""
        program.key("ctrl+comma")
        program.wait_window("Preferences")
        program.key("ctrl+a")
        program.type(address)
        program.key("Return")
        wait_for(lambda: program.find("Preferences") is None, what="Save to close the dialog")

    def quit(self, program, message_at_quit=False):
        program.close()
        if message_at_quit:
            program.answer_message()
        status = program.wait()
        self.assertEqual(status, 0, "the program quits with status 0\n" + program.log_tail())

    def assert_folder_holds(self, *names):
        self.assertEqual(sorted(os.listdir(self.home.config)), sorted(names),
                         "nothing else is written into the folder")

    def assert_private(self, path):
        self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode), 0o600, path)

    # -- the tests -----------------------------------------------------------

    def test_read_only_folder_keeps_settings_in_memory_and_says_so_per_write(self):
        cases = [("an existing file", FOREIGN), ("no file yet", None)]
        for case, fixture in cases:
            with self.subTest(case):
                self.new_home()
                if fixture is not None:
                    self.home.write_prefs(FILE, fixture)
                self.make_folder_read_only()
                # A file that cannot be created at the first read is one
                # failed write; an existing file reads without complaint.
                program = self.start(message_at_start=fixture is None)

                address = self.server.url("/")
                loads = len(self.server.requested("/"))
                self.save_address(program, address)
                program.answer_message()
                wait_for(lambda: program.title() == address, what="the saved address shown")
                wait_for(lambda: len(self.server.requested("/")) > loads,
                         what="the saved page loaded")

                self.quit(program, message_at_quit=True)
                if fixture is None:
                    self.assert_folder_holds()
                else:
                    self.assertEqual(self.home.read_prefs(FILE), fixture)
                    self.assert_folder_holds(FILE)

    def test_what_cannot_be_a_settings_file_is_reported_and_left_alone(self):
        def sparse_gigabyte(path):
            with open(path, "wb") as f:
                f.truncate(1 << 30)

        cases = [
            ("a directory", lambda path: os.mkdir(path), stat.S_ISDIR),
            ("a FIFO", os.mkfifo, stat.S_ISFIFO),
            ("a symlink to an endless device", lambda path: os.symlink("/dev/zero", path),
             stat.S_ISLNK),
            ("a symlink to itself", lambda path: os.symlink(path, path), stat.S_ISLNK),
            ("a 1 GiB file, far beyond any settings", sparse_gigabyte, stat.S_ISREG),
        ]
        for case, make, kind in cases:
            with self.subTest(case):
                self.new_home()
                path = self.home.prefs_path(FILE)
                make(path)
                before = os.lstat(path)
                program = self.start(message_at_start=True)
                self.assertEqual(program.title(), "Portal", "no settings were read")
                self.quit(program, message_at_quit=True)
                after = os.lstat(path)
                self.assertTrue(kind(after.st_mode), "the file keeps its kind")
                self.assertEqual((after.st_ino, after.st_size, after.st_mtime_ns),
                                 (before.st_ino, before.st_size, before.st_mtime_ns),
                                 "the file is left as it was")
                self.assert_folder_holds(FILE)

    def test_file_replaced_by_a_directory_while_running(self):
        self.home.write_prefs(FILE, FOREIGN)
        program = self.start()
        path = self.home.prefs_path(FILE)
        os.remove(path)
        os.mkdir(path)
        self.quit(program, message_at_quit=True)
        self.assertTrue(os.path.isdir(path))
        self.assertEqual(os.listdir(path), [])
        self.assert_folder_holds(FILE)

    def test_dangling_symlink_is_replaced_by_a_private_file_in_the_folder(self):
        for target in ("outside/settings.ini", "missing-folder/settings.ini"):
            with self.subTest(target):
                self.new_home()
                os.mkdir(os.path.join(self.home.path, "outside"))
                target_path = os.path.join(self.home.path, target)
                path = self.home.prefs_path(FILE)
                os.symlink(target_path, path)
                program = self.start()
                self.quit(program)
                self.assertFalse(os.path.lexists(target_path), "nothing written through the link")
                self.assertEqual(os.listdir(os.path.join(self.home.path, "outside")), [])
                self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode))
                self.assert_private(path)
                self.assertEqual(self.home.read_prefs(FILE),
                                 HEADER + b"win:0:45:640:480\n")
                self.assert_folder_holds(FILE)

    def test_twenty_megabytes_of_junk_around_the_records(self):
        rng = random.Random(20)
        # No line ends and no blank lines in the junk: those are the only
        # bytes a write may change.
        no_line_ends = bytes.maketrans(b"\r\n", b"RN")
        lines = [b"\x00" * 1000 + b" NUL bytes \x00 between",
                 b"\xc3\x28 \xa0\xa1 \xf0\x28\x8c\x28 \xed\xa0\x80 \xff invalid UTF-8",
                 rng.randbytes(1_000_000).translate(no_line_ends)]
        size = sum(len(line) + 1 for line in lines)
        while size < 20_000_000:
            line = b"J" + rng.randbytes(rng.randrange(0, 400)).translate(no_line_ends)
            lines.append(line)
            size += len(line) + 1
        for line in lines:
            self.assertFalse(line.lower().startswith(b"win:") or b"portal" in line.lower())
        address = self.server.url("/").encode()
        head = HEADER + b"win:300:200:700:500\n"
        junk = b"\n".join(lines) + b"\n"
        tail = b"# the address comes last\n" + address + b"\tPortal;\n"
        self.home.write_prefs(FILE, head + junk + tail)

        program = self.start()
        wait_for(lambda: self.server.requested("/"), what="the address after the junk loaded")
        self.assertEqual(program.title(), address.decode())
        self.assertEqual(program.geometry(), (300, 200, 700, 500))
        program.resize(810, 590)
        wait_for(lambda: program.geometry()[2:] == (810, 590), what="the new size")
        left, top, _, _ = program.geometry()
        self.quit(program)

        written = self.home.read_prefs(FILE)
        self.assertEqual(written, HEADER + f"win:{left}:{top}:810:590\n".encode() + junk + tail,
                         "only the window record changed")
        self.assert_private(self.home.prefs_path(FILE))
        self.assert_folder_holds(FILE)

    def test_file_size_limit_is_a_failed_write_not_a_crash(self):
        # No window record yet: the write at quit appends one, so the new file
        # is just over the limit that the old one is just under. (The limit
        # also stops the graphics driver's shader cache at start.)
        limit = 64 * 1024
        fixture = FOREIGN + b"#" * (limit - len(FOREIGN) - 9) + b"\n"
        self.home.write_prefs(FILE, fixture)
        program = self.start(wrapper=("prlimit", f"--fsize={limit}", "--"))
        self.quit(program, message_at_quit=True)
        self.assertEqual(self.home.read_prefs(FILE), fixture)
        self.assert_folder_holds(FILE)

    def test_full_disk_keeps_the_old_file_and_the_next_write_catches_up(self):
        self.mount_small_disk(64)
        # Two pages of old file; the disk is then filled up to one free page,
        # so the new file (a little longer) runs out of space half-way.
        fixture = FOREIGN + b"# " + b"x" * (6000 - len(FOREIGN)) + b"\n"
        self.home.write_prefs(FILE, fixture)
        filler = os.path.join(self.home.config, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            with self.assertRaises(OSError) as full:
                for _ in range(10_000):
                    os.write(fd, b"\0" * 4096)
            self.assertEqual(full.exception.errno, errno.ENOSPC)
            os.ftruncate(fd, os.lseek(fd, 0, os.SEEK_CUR) - 4096)
        finally:
            os.close(fd)
        program = self.start()

        address = self.server.url("/")
        self.save_address(program, address)
        program.answer_message()
        self.assertEqual(self.home.read_prefs(FILE), fixture, "the old file stays whole")
        self.assert_folder_holds(FILE, "filler")
        wait_for(lambda: program.title() == address, what="the saved address shown")

        os.remove(filler)
        left, top, width, height = program.geometry()
        self.quit(program)
        self.assertEqual(self.home.read_prefs(FILE),
                         fixture + address.encode() + b"\tPortal;\n"
                         + f"win:{left}:{top}:{width}:{height}\n".encode(),
                         "the address kept in memory reached the file at the next write")
        self.assert_private(self.home.prefs_path(FILE))
        self.assert_folder_holds(FILE)

    def test_killed_at_random_moments_the_file_is_always_old_or_new(self):
        rng = random.Random(100)
        # A file of some size, so that a write takes long enough to be hit.
        fixture = FOREIGN + b"".join(b"# line %d of the user's notes\n" % i
                                     for i in range(20_000))
        self.home.write_prefs(FILE, fixture + b"win:0:45:640:480\n")
        path = self.home.prefs_path(FILE)
        # Under AddressSanitizer the leak check at exit would double each
        # cycle; the other tests check for leaks.
        asan_options = [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]
        no_leak_check = {"ASAN_OPTIONS": ":".join(filter(None, asan_options))}

        def cycle(width, height, kill_after=None, kill_after_close=None):
            """Start, resize, quit, with a SIGKILL that many seconds after the
            start or after the close. Returns the content the quit writes
            (None when the kill came before it was known), how the run ended,
            and the seconds from the close to the file's replacement (None
            when it was not replaced) and from the start to the end."""
            program = Program(self.home, self.home.link("Portal"), env=no_leak_check)
            self.programs.append(program)
            pidfd = os.pidfd_open(program.process.pid)
            timers = []

            def kill():
                try:
                    signal.pidfd_send_signal(pidfd, signal.SIGKILL)
                except ProcessLookupError:
                    pass  # it had ended already

            def arm(delay):
                timer = threading.Timer(delay, kill)
                timers.append(timer)
                timer.start()

            old_file = os.stat(path).st_ino
            started = time.monotonic()
            new, stage, replaced = None, "before the main window", None
            if kill_after is not None:
                arm(kill_after)
            try:
                program.window(timeout=30)
                stage = "while running"
                program.resize(width, height)
                wait_for(lambda: program.geometry()[2:] == (width, height), timeout=30,
                         what="the new size")
                left, top, _, _ = program.geometry()
                new = fixture + f"win:{left}:{top}:{width}:{height}\n".encode()
                program.close()
                closed = time.monotonic()
                stage = "after the close, before the file was replaced"
                if kill_after_close is not None:
                    arm(kill_after_close)
                wait_for(lambda: (os.stat(path).st_ino != old_file
                                  or program.process.poll() is not None),
                         timeout=30, interval=0.001, what="the write at quit")
                if os.stat(path).st_ino != old_file:
                    replaced = time.monotonic() - closed
                    stage = "after the file was replaced"
            except Exception:
                # A kill cuts every step short; anything else is a failure.
                if not timers:
                    raise
            status = program.wait(timeout=30)
            ended = time.monotonic() - started
            for timer in timers:
                timer.cancel()
                timer.join()
            os.close(pidfd)
            self.programs.remove(program)
            if status == -signal.SIGKILL:
                return new, f"killed {stage}", replaced, ended
            self.assertEqual(status, 0, program.log_tail())
            return new, "quit", replaced, ended

        # One undisturbed run tells how long a cycle takes here and when in
        # the quit the file is written (much later under AddressSanitizer).
        new, how, replaced, ended = cycle(700, 500)
        self.assertEqual(how, "quit")
        self.assertEqual(self.home.read_prefs(FILE), new)
        current = new

        outcomes = {}
        # 100 cycles, unless a slow machine runs out of time first. The
        # sanitizer build writes the file with the same code at half the
        # speed: there, 30 seconds of cycles look for memory faults on the
        # way, and the plain build's 100 for torn files.
        deadline = time.monotonic() + (30 if SANITIZED else 90)
        for n in range(100):
            if time.monotonic() > deadline:
                break
            width, height = 600 + 2 * n, 400 + n
            if n % 3 == 2:
                # Aimed at the write at quit.
                new, how, _, _ = cycle(width, height,
                                       kill_after_close=rng.uniform(0, 1.5 * replaced))
            else:
                new, how, _, _ = cycle(width, height, kill_after=rng.uniform(0, ended))
            outcomes[how] = outcomes.get(how, 0) + 1
            written = self.home.read_prefs(FILE)
            self.assertIn(written, [current, new], f"cycle {n} ({how}): a torn file")
            self.assert_private(path)
            current = written
        leftovers = temporary_files(self.home.config)
        print(f"\n  {sum(outcomes.values())} cycles of up to {ended:.2f} s, file replaced "
              f"{replaced:.3f} s after the close: {outcomes}; temporary files left: {leftovers}")
        cut_short = outcomes.get("killed after the close, before the file was replaced", 0)
        self.assertLessEqual(len(leftovers), cut_short,
                             "only a write cut short leaves a temporary file")
        for name in leftovers:
            self.assert_private(os.path.join(self.home.config, name))

class DownloadLeftovers(unittest.TestCase):
    def descendants(self, pid):
        """The processes below pid (the web engine's), however deep."""
        children = {}
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
        found, todo = [], [pid]
        while todo:
            for child in children.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        return found

    def test_partial_files_of_a_killed_copy_go_at_the_next_start(self):
        server = Server()
        self.addCleanup(server.stop)
        server.stream("/stream", {"Content-Disposition": 'attachment; filename="stream.bin"'})
        # A download of its own as the page loads: a hidden frame's, no click.
        server.serve("/", '<title>home</title><iframe hidden src="/stream"></iframe>')
        home = Home()
        self.addCleanup(home.cleanup)
        downloads = os.path.join(home.path, "Downloads")
        os.makedirs(home.config)
        with open(os.path.join(home.config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        os.makedirs(downloads)
        mine = {".notes.part": b"the user's", "notes.part": b"the user's too"}
        for name, data in mine.items():
            with open(os.path.join(downloads, name), "wb") as f:
                f.write(data)
        home.write_prefs(FILE, HEADER + server.url("/").encode() + b"\tPortal;\n")
        leftovers = {".stream.bin.part", ".stream.bin.part.wkdownload"}
        programs = []

        def start(env=None):
            program = Program(home, home.link("Portal"), env=env)
            programs.append(program)
            self.addCleanup(program.kill)
            program.window()
            return program

        killed = start()
        wait_for(lambda: leftovers <= set(os.listdir(downloads)), what="the download under way")
        # Another copy of the web app starts while the first writes, in a
        # process of its own: one started in another environment (another
        # time zone) keeps its start rather than handing it over.
        other = start({"TZ": "Europe/Paris"})
        wait_for(lambda: ".stream (1).bin.part" in os.listdir(downloads),
                 what="the second copy's own download")
        self.assertTrue(leftovers <= set(os.listdir(downloads)),
                        "a running copy's files stay")

        # Every process of the killed copy stops first, so that none of them
        # (its network process above all) can tidy up after the others.
        helpers = self.descendants(killed.process.pid)
        for pid in [killed.process.pid, *helpers]:
            try:
                os.kill(pid, signal.SIGSTOP)
            except ProcessLookupError:
                pass
        killed.kill()
        for pid in helpers:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        other.close()
        self.assertEqual(other.wait(timeout=60), 0, other.log_tail())
        self.assertEqual(set(os.listdir(downloads)), leftovers | set(mine))

        # The next start, whose page downloads nothing.
        server.serve("/", "<title>home</title>")
        last = start()
        wait_for(lambda: set(os.listdir(downloads)) == set(mine), timeout=30,
                 what="the killed copy's partial files to go")
        for name, data in mine.items():
            with open(os.path.join(downloads, name), "rb") as f:
                self.assertEqual(f.read(), data)
        last.close()
        self.assertEqual(last.wait(timeout=60), 0, last.log_tail())


if __name__ == "__main__":
    unittest.main()
