"""Many web apps: what 1, 5 and 10 of Vantor's web apps cost when they run
side by side, next to as many bare WebKit windows and as many Chromium app
windows.

For each count and each kind, a fresh session (home folder, D-Bus session
bus) on a private X screen; the apps start one after another, each once the
one before it has its page on the screen and has reported its load event,
each under a launch name of its own with a page of its own (served on a port
of 127.0.0.1 of its own, with a header colour of its own), and are then left
alone. Measured:

  to page  seconds from the start of each app (its exec) to its page's
           header on the screen, read from the pixels of its own window;
  memory   proportional memory (PSS) of every process the apps run, and its
           anonymous part, two seconds after the last app reported its load
           event: every process started with the session's home folder in
           its environment, wherever it sits in the process tree, and every
           process below the apps' starts, except the session's own desktop
           services, which run before any app starts;
  idle CPU CPU time used by those processes while the apps are left alone,
           over a minute from the memory reading, and at its end their
           memory again, which tells what the engines gave back left alone.

The kinds:

  program            Vantor, each app a launch of a symlink named after it
                     with its own preferences file naming its page;
  floor              the floor of bench/run.py's targets (no compositing,
                     web content in the sandbox), one process per app;
  floor-one-process  one process with a window per app, each with a web
                     context and website data manager of its own (no
                     compositing, in the sandbox): what one process serving
                     every launch name could reach;
  chromium           /usr/bin/chromium --app=URL, the apps sharing one
                     profile, when Chromium is installed (left out otherwise).

Three more kinds are measured only when asked for, to tell what the
engine's own memory settings save: floor-one-process-viewer (the document
viewer cache model), floor-one-process-network-pressure and
floor-one-process-web-pressure (memory pressure settings with a low limit for
the network processes, or for the web processes).

Environment:
  BENCH_MANY_COUNTS="1 5 10"  how many apps run side by side, one scenario each
  BENCH_MANY_IDLE=S     seconds over which idle CPU is measured (default 60)
  BENCH_MANY_ROUNDS=N   scenarios of each count and kind (default 1)
  BENCH_MANY_KINDS="program floor ..."   kinds to measure (default: program,
                        floor, floor-one-process and chromium if installed)
  BENCH_WAIT, BENCH_SOURCE, BENCH_BUILD, BENCH_PORT, BENCH_LABEL and BENCH_ENV
                        as for bench/run.py; the apps' pages are served on the
                        ports after BENCH_PORT
"""

import datetime
import json
import os
import shlex
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import page  # noqa: E402
import procs  # noqa: E402
from run import (FLOORS, TARGET_FLOOR, Bus, Home, build_floor,  # noqa: E402
                 configure_and_build, log, machine)
from screen import Screen  # noqa: E402
from server import PAGE_PATH, Server  # noqa: E402

COUNTS = (1, 5, 10)
IDLE_SECONDS = 60.0
MEMORY_DELAY = 2.0
START_LIMIT = 30.0
POLL = 0.004
# How often the list of windows is read while an app has none yet.
WINDOW_POLL = 0.02

# The apps, in the order they start: their launch names, and the header
# colours that tell their pages apart on the screen (the first is the page
# of bench/run.py). Each colour differs from every other by far more than the
# watcher's tolerance in at least one channel.
APP_NAMES = ("Mail", "Calendar", "Chat", "Notes", "Tasks", "Docs", "Music", "Maps", "News",
             "Photos")
HEADER_COLOURS = ((23, 105, 170), (170, 40, 60), (30, 130, 70), (120, 60, 160), (190, 110, 20),
                  (20, 130, 140), (150, 40, 120), (100, 110, 30), (90, 70, 50), (50, 60, 140))

# Every window has a place of its own on a screen wide enough for all of
# them, in rows of COLUMNS, so that none covers another: each window is
# read where it is, and none is hidden from the start of the next.
WIDTH, HEIGHT = 960, 640
LEFT, TOP = 0, 45
SLOT_WIDTH, SLOT_HEIGHT, COLUMNS = 980, 720, 5
SCREEN_WIDTH = COLUMNS * SLOT_WIDTH
SCREEN_HEIGHT = TOP + 2 * SLOT_HEIGHT + 15
# The header is in the top strip of a window, below whatever bars the
# window has; as many pixels of its colour in that strip of one column
# say that it is on the screen.
STRIP = 260
VISIBLE_PIXELS = 40

CHROMIUM = "/usr/bin/chromium"
# As a user's app windows would run, minus what reaches outside the machine;
# no GPU, as on the machine the benchmark runs on.
CHROMIUM_FLAGS = ["--no-first-run", "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--no-default-browser-check", "--password-store=basic",
                  "--disable-gpu"]

# A scenario during which other programs used more than this share of one
# core is marked in the table.
DISTURBED_SHARE = 0.05


def slot(index):
    """Where the window of the index-th app goes: (left, top)."""
    return (LEFT + index % COLUMNS * SLOT_WIDTH, TOP + index // COLUMNS * SLOT_HEIGHT)


# ---------------------------------------------------------------- the kinds

class Launcher:
    """Starts the apps of one kind in one session, one at a time."""

    def __init__(self, session, tools):
        self.session = session
        self.tools = tools
        self.started = []  # Popen of every exec

    def start(self, index, url):
        """Starts the index-th app; returns the moment of its start."""
        raise NotImplementedError

    def failed(self):
        """Why the apps cannot go on (a start that exited with an error), or None."""
        for process in self.started:
            if process.poll() not in (None, 0):
                name = os.path.basename(process.args[0])
                return f"{name} exited with status {process.returncode}"
        return None

    def _exec(self, argv, env, stdin=None):
        log_path = os.path.join(self.session.home.path, f"stderr-{len(self.started) + 1}.log")
        with open(log_path, "wb") as stderr:
            moment = time.monotonic()
            process = subprocess.Popen(argv, env=env, cwd=self.session.home.path, stdin=stdin,
                                       stdout=subprocess.DEVNULL, stderr=stderr)
        self.started.append(process)
        self.session.started.append(process.pid)
        return moment, process

    def close(self):
        for process in self.started:
            if process.stdin:
                process.stdin.close()


class ProgramLauncher(Launcher):
    """Each app a symlink to the program named after it, with a preferences
    file of its own naming its page and the place of its window."""

    def start(self, index, url):
        name = APP_NAMES[index]
        left, top = slot(index)
        with open(os.path.join(self.session.home.config, f"vntr_{name.lower()}.ini"), "w") as f:
            f.write(f"# Vantor prefs\n{url}\t{name};\nwin:{left}:{top}:{WIDTH}:{HEIGHT}\n")
        link = os.path.join(self.session.home.path, "bin", name)
        os.symlink(self.tools["program"], link)
        return self._exec([link], dict(self.session.env, **self.tools["program_env"]))[0]


class FloorLauncher(Launcher):
    """Each app a floor process of its own, as the targets' floor runs."""

    def start(self, index, url):
        extra_args, floor_env = FLOORS[TARGET_FLOOR]
        left, top = slot(index)
        argv = [self.tools["floor"], url, str(left), str(top), str(WIDTH), str(HEIGHT)] + extra_args
        return self._exec(argv, dict(self.session.env, **floor_env))[0]


class OneProcessLauncher(Launcher):
    """One floor process for every app: the first start execs it, each start
    (the first too) is a line on its input that opens a window."""

    def __init__(self, session, tools, options=()):
        super().__init__(session, tools)
        self.options = list(options)
        self.process = None

    def start(self, index, url):
        left, top = slot(index)
        moment = time.monotonic()
        if self.process is None:
            _, floor_env = FLOORS[TARGET_FLOOR]
            argv = [self.tools["floor_one_process"],
                    os.path.join(self.session.home.path, "floor-data"), "--sandbox"] + self.options
            moment, self.process = self._exec(argv, dict(self.session.env, **floor_env),
                                              stdin=subprocess.PIPE)
        self.process.stdin.write(f"{url} {left} {top} {WIDTH} {HEIGHT}\n".encode())
        self.process.stdin.flush()
        return moment


class ChromiumLauncher(Launcher):
    """Each app a launch of Chromium with --app=URL and one profile for all:
    a later launch hands its window to the first and exits."""

    def start(self, index, url):
        left, top = slot(index)
        argv = ([CHROMIUM] + CHROMIUM_FLAGS
                + (["--no-sandbox"] if os.geteuid() == 0 else [])
                + [f"--user-data-dir={os.path.join(self.session.home.path, 'chromium')}",
                   f"--window-position={left},{top}", f"--window-size={WIDTH},{HEIGHT}",
                   f"--app={url}"])
        return self._exec(argv, self.session.env)[0]


KINDS = {
    "program": ProgramLauncher,
    "floor": FloorLauncher,
    "floor-one-process": OneProcessLauncher,
    "floor-one-process-viewer": lambda session, tools: OneProcessLauncher(
        session, tools, ["--cache-model=document-viewer"]),
    "floor-one-process-network-pressure": lambda session, tools: OneProcessLauncher(
        session, tools, ["--network-memory-limit=64"]),
    "floor-one-process-web-pressure": lambda session, tools: OneProcessLauncher(
        session, tools, ["--web-memory-limit=64"]),
    "chromium": ChromiumLauncher,
}


def default_kinds():
    kinds = ["program", "floor", "floor-one-process"]
    if os.access(CHROMIUM, os.X_OK):
        kinds.append("chromium")
    return kinds


# ---------------------------------------------------------------- one scenario

class Session:
    """A fresh home folder and session bus, with the desktop services a
    session has running before any program starts (bench/run.py's, and the
    accessibility registry, which a web process otherwise starts itself).

    The apps' processes are every process started with the session's home
    folder in its environment, every process the benchmark started for the
    apps, and every process below those, but for the bus and its desktop
    services as they ran before the first app."""

    def __init__(self, screen):
        self.home = Home()
        self.bus = Bus(self.home.env(screen.name))
        self.env = self.bus.env
        self._start_registry()
        self.started = []
        self.services = set(self.bus.pids()) | set(procs.with_environment("HOME", self.home.path))

    def _start_registry(self):
        answer = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True)
        address = answer.stdout.strip()
        if answer.returncode == 0 and address:
            subprocess.run(["dbus-send", f"--bus={address}", "--print-reply",
                            "--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                            "org.freedesktop.DBus.Peer.Ping"],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def members(self):
        return procs.session_processes(self.home.path, self.started, self.services)

    def stderr_tails(self):
        """The end of what each start wrote on its standard error."""
        tails = {}
        for name in sorted(os.listdir(self.home.path)):
            if name.startswith("stderr-"):
                with open(os.path.join(self.home.path, name), "rb") as f:
                    text = f.read()[-1500:].decode(errors="replace")
                if text:
                    tails[name[len("stderr-"):-len(".log")]] = text
        return tails

    def close(self):
        self.bus.close()
        self.home.remove()


class Scenario:
    def __init__(self, screen, servers, tools, kind, count, wait_quiet):
        self.screen = screen
        self.servers = servers
        self.tools = tools
        self.kind = kind
        self.count = count
        self.wait_quiet = wait_quiet

    def run(self, number, idle_seconds):
        result = {"scenario": number, "kind": self.kind, "count": self.count, "apps": []}
        session = Session(self.screen)
        launcher = KINDS[self.kind](session, self.tools)
        self._company = self.screen.pids() + sorted(session.services)
        try:
            result["desktop_services"] = session.bus.services
            busy0, company0 = procs.machine_busy_seconds(), self._company_cpu()
            self._starting = time.monotonic()
            last_onload = None
            for index in range(self.count):
                app = self._start_app(session, launcher, number, index)
                result["apps"].append(app)
                if "error" in app:
                    result["error"] = f"{app['name']}: {app['error']}"
                    break
                last_onload = app["onload_at"]
            if "error" not in result:
                self._measure(session, launcher, result, last_onload + MEMORY_DELAY,
                              idle_seconds, busy0, company0)
        finally:
            launcher.close()
            self._end(session, launcher, result)
            for app in result["apps"]:
                app.pop("onload_at", None)
        return result

    def _start_app(self, session, launcher, number, index):
        name = APP_NAMES[index]
        server = self.servers[index]
        run_id = f"{number}-{index + 1}"
        app = {"name": name, "port": server.port}
        if self.wait_quiet:
            waited, quiet = procs.wait_until_quiet()
            app["quiet_wait_s"], app["machine_quiet"] = round(waited, 2), quiet
        known = set(self.screen.client_windows())
        t0 = launcher.start(index, server.url(f"{PAGE_PATH}?run={run_id}"))
        window = place = visible = onload = None
        next_look = 0.0
        deadline = t0 + START_LIMIT
        while time.monotonic() < deadline:
            now = time.monotonic()
            if visible is None and now >= next_look:
                # The app's window, once the window manager has it, and where it
                # is now: a window may still be moved after it is first shown.
                next_look = now + WINDOW_POLL
                if window is None:
                    for candidate in self.screen.client_windows():
                        if candidate not in known:
                            found = self.screen.place_of(candidate)
                            if found and found[2] > 32:
                                window, place = candidate, found
                                app["window_s"] = round(now - t0, 4)
                                break
                else:
                    place = self.screen.place_of(window) or place
            if visible is None and place is not None:
                left, top, width, height = place
                strip = self._strip(left + width // 2, top, min(height, STRIP))
                colour = HEADER_COLOURS[index]
                if strip and self.screen.count_colour(strip, colour) >= VISIBLE_PIXELS:
                    visible = time.monotonic() - t0
            if onload is None:
                onload = server.onloads.get(run_id)
            if visible is not None and onload is not None:
                break
            failure = launcher.failed()
            if failure:
                app["error"] = failure
                break
            time.sleep(POLL)
        app["visible_s"] = round(visible, 4) if visible is not None else None
        app["onload_s"] = round(onload[0] - t0, 4) if onload is not None else None
        app["onload_at"] = onload[0] if onload is not None else None
        if "error" not in app and (visible is None or onload is None):
            app["error"] = "no " + " and no ".join(
                what for what, value in (("window", window), ("page on the screen", visible),
                                         ("load report", onload)) if value is None
            ) + f" within {START_LIMIT:.0f} s"
        if window is not None and place is not None:
            # A window that did not open in its own place (Chromium puts every
            # app window of a profile where the first was) goes there now, so
            # that the next one does not cover it.
            want = slot(index)
            app["placed_by_benchmark"] = abs(place[0] - want[0]) > 8 or abs(place[1] - want[1]) > 40
            if app["placed_by_benchmark"]:
                self.screen.move(window, *want)
        return app

    def _strip(self, x, top, height):
        if x < 0 or top < 0 or x >= SCREEN_WIDTH or height <= 0:
            return None
        try:
            return self.screen.column(x, top, min(height, SCREEN_HEIGHT - top))
        except Exception:  # the window went off the screen between two looks
            return None

    def _measure(self, session, launcher, result, moment, idle_seconds, busy0, company0):
        while time.monotonic() < moment:
            time.sleep(0.02)
        launcher.failed()  # collects the starts that have exited, so that their time is known
        members = session.members()
        total, each = procs.memory_of_tree(members)
        result["memory_kib"] = total
        result["processes"] = [dict(p, label=procs.label_of(p["pid"])) for p in each]
        result["cpu_at_memory_s"] = round(sum(procs.cpu_seconds(p) for p in members), 3)
        result["other_cpu_starting_s"] = round(max(0.0, procs.machine_busy_seconds() - busy0
                                                   - result["cpu_at_memory_s"]
                                                   - (self._company_cpu() - company0)), 3)

        # Idle: what the apps use left alone. A process that starts meanwhile
        # counts with all its time; one that ends counts with what it had used
        # at the last look, every second.
        before = {pid: procs.cpu_seconds(pid) for pid in members}
        last = dict(before)
        screen_before = sum(procs.cpu_seconds(pid) for pid in self.screen.pids())
        busy0, company0 = procs.machine_busy_seconds(), self._company_cpu()
        end = time.monotonic() + idle_seconds
        while time.monotonic() < end:
            time.sleep(min(1.0, max(0.0, end - time.monotonic())))
            for pid in session.members():
                last[pid] = procs.cpu_seconds(pid) or last.get(pid, 0.0)
        idle = sum(last[pid] - before.get(pid, 0.0) for pid in last)
        result["idle_s"] = idle_seconds
        result["idle_cpu_s"] = round(idle, 3)
        result["screen_idle_cpu_s"] = round(
            sum(procs.cpu_seconds(pid) for pid in self.screen.pids()) - screen_before, 3)
        result["other_cpu_idle_s"] = round(max(0.0, procs.machine_busy_seconds() - busy0 - idle
                                               - (self._company_cpu() - company0)), 3)
        # What the engines gave back once left alone (caches, collected script heaps).
        result["memory_after_idle_kib"] = procs.memory_of_tree(session.members())[0]
        starting = moment - self._starting
        result["disturbed"] = (result["other_cpu_starting_s"] > DISTURBED_SHARE * starting
                               or result["other_cpu_idle_s"] > DISTURBED_SHARE * idle_seconds)

    def _company_cpu(self):
        # The children the benchmark has waited for count as its own: a start
        # that handed its app to a running process and exited is among them.
        own = os.times()
        return (own.user + own.system + own.children_user + own.children_system
                + sum(procs.cpu_seconds(pid) for pid in self._company))

    def _end(self, session, launcher, result):
        """Ends the apps, then tells what was left after the session's bus
        went away, and ends that too."""
        procs.kill_all(session.members())
        for process in launcher.started:
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        result["stderr_tails"] = session.stderr_tails()
        session.close()
        left = session.members()
        result["left_behind"] = [f"{procs.name_of(pid)} ({pid})" for pid in left]
        if left:
            procs.kill_all(left)
        procs.reap_orphans(keep={p.pid for p in (self.screen.xvfb, self.screen.wm)})


# ---------------------------------------------------------------- summary

def _mib(run, key, reading="memory_kib"):
    memory = run.get(reading)
    return memory[key] / 1024 if memory else None


def _median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def summarise(scenarios):
    """Per count and kind: medians over the scenarios of memory, idle CPU and
    processes, and the median and worst time to page over all their apps."""
    table = {}
    for run in scenarios:
        table.setdefault(run["count"], {}).setdefault(run["kind"], []).append(run)
    summary = {}
    for count, kinds in sorted(table.items()):
        summary[count] = {}
        for kind, runs in kinds.items():
            measured = [r for r in runs if "memory_kib" in r]
            to_page = [a["visible_s"] for r in runs for a in r["apps"]
                       if a.get("visible_s") is not None]
            labels = {}
            if measured:
                for p in measured[0]["processes"]:
                    labels[p["label"]] = labels.get(p["label"], 0) + 1
            summary[count][kind] = {
                "pss_mib": _median([_mib(r, "Pss") for r in measured]),
                "anon_mib": _median([_mib(r, "Pss_Anon") for r in measured]),
                "anon_after_idle_mib": _median([_mib(r, "Pss_Anon", "memory_after_idle_kib")
                                                for r in measured]),
                "idle_cpu_s": _median([r.get("idle_cpu_s") for r in measured]),
                "processes": _median([len(r["processes"]) for r in measured]),
                "process_kinds": labels,
                "to_page_median_s": _median(to_page),
                "to_page_worst_s": max(to_page) if to_page else None,
                "scenarios": len(runs),
                "measured": len(measured),
                "disturbed": sum(1 for r in measured if r.get("disturbed")),
                "errors": [r["error"] for r in runs if r.get("error")],
            }
    return summary


def each_further_app(summary):
    """Per kind, what each app beyond the first adds (MiB of PSS and of
    anonymous memory), from the smallest and the largest count measured."""
    counts = sorted(summary)
    if len(counts) < 2:
        return {}
    low, high = counts[0], counts[-1]
    slopes = {}
    for kind, figures in summary[high].items():
        base = summary[low].get(kind)
        if not base:
            continue
        slope = {}
        for key in ("pss_mib", "anon_mib"):
            if figures[key] is not None and base[key] is not None:
                slope[key] = (figures[key] - base[key]) / (high - low)
        if slope:
            slopes[kind] = slope
    return slopes


def _cell(value, fmt):
    return format(value, fmt) if value is not None else "-"


def print_summary(summary, kinds, idle_seconds, rounds):
    width = max(len(kind) for kind in kinds)
    log("")
    log(f"Many web apps: median over {rounds} scenario(s) of each; idle CPU over "
        f"{idle_seconds:.0f} s; time to page from each app's start, over all its apps")
    for count, figures in summary.items():
        log("")
        log(f"  {count} web app{'s' if count > 1 else ''}")
        log(f"    {'kind':{width}s} {'PSS MiB':>8s} {'anon MiB':>9s} {'idle CPU s':>11s} "
            f"{'to page median s':>17s} {'worst s':>8s} {'processes':>10s}")
        for kind in kinds:
            f = figures.get(kind)
            if f is None:
                continue
            mark = " *" if f["disturbed"] else ""
            log(f"    {kind:{width}s} {_cell(f['pss_mib'], '8.1f')} {_cell(f['anon_mib'], '9.1f')} "
                f"{_cell(f['idle_cpu_s'], '11.2f')} {_cell(f['to_page_median_s'], '17.3f')} "
                f"{_cell(f['to_page_worst_s'], '8.3f')} {_cell(f['processes'], '10.0f')}{mark}")
    log("")
    log("  Processes (at the largest count):")
    largest = summary[max(summary)] if summary else {}
    for kind in kinds:
        f = largest.get(kind)
        if f and f["process_kinds"]:
            named = ", ".join(f"{label} x{n}" for label, n in sorted(f["process_kinds"].items()))
            log(f"    {kind:{width}s} {named}")
    slopes = each_further_app(summary)
    if slopes:
        log("")
        log(f"  Each app beyond the first (from {min(summary)} to {max(summary)} apps):")
        for kind in kinds:
            s = slopes.get(kind)
            if s:
                log(f"    {kind:{width}s} {_cell(s.get('pss_mib'), '+.1f')} MiB PSS, "
                    f"{_cell(s.get('anon_mib'), '+.1f')} MiB anonymous")
    if any(f["disturbed"] for figures in summary.values() for f in figures.values()):
        log("")
        log(f"  * another program used more than {DISTURBED_SHARE:.0%} of a core during the "
            "scenario: its times and idle CPU may suffer")


# ---------------------------------------------------------------- main

def main():
    counts = [int(c) for c in os.environ.get("BENCH_MANY_COUNTS", "").split()] or list(COUNTS)
    idle_seconds = float(os.environ.get("BENCH_MANY_IDLE", IDLE_SECONDS))
    rounds = int(os.environ.get("BENCH_MANY_ROUNDS", "1"))
    kinds = os.environ.get("BENCH_MANY_KINDS", "").split() or default_kinds()
    source = os.path.abspath(os.environ.get("BENCH_SOURCE", os.path.dirname(HERE)))
    build = os.path.abspath(os.environ.get("BENCH_BUILD", os.path.join(source, "build-bench")))
    port = int(os.environ.get("BENCH_PORT", "47613"))
    label = os.environ.get("BENCH_LABEL", "")
    wait_quiet = os.environ.get("BENCH_WAIT", "1") != "0"
    extra_env = dict(item.split("=", 1) for item in shlex.split(os.environ.get("BENCH_ENV", "")))

    unknown = [k for k in kinds if k not in KINDS]
    if unknown or not counts or max(counts) > len(APP_NAMES) or min(counts) < 1:
        log(f"many.py: kinds are {', '.join(KINDS)}; counts from 1 to {len(APP_NAMES)}")
        return 2
    if "chromium" in kinds and not os.access(CHROMIUM, os.X_OK):
        log(f"{CHROMIUM} is not installed: Chromium is left out")
        kinds.remove("chromium")
    if not kinds:
        log("many.py: nothing left to measure")
        return 2

    log(f"Building {source} into {build} (RelWithDebInfo, update site on 127.0.0.1:{port})")
    started = time.monotonic()
    program, floor = configure_and_build(source, build, port)
    tools = {"program": program, "program_env": extra_env, "floor": floor,
             "floor_one_process": build_floor(build, "one_process.c", "floor-one-process")}
    commit = subprocess.run(["git", "-C", source, "describe", "--always", "--dirty"],
                            capture_output=True, text=True).stdout.strip()

    procs.become_subreaper()
    # The program's update site, answered at once, and the apps' pages.
    servers = [Server({}, port)] + [Server(page.make_site(colour), port + 1 + index)
                                    for index, colour in enumerate(HEADER_COLOURS)]
    screen_log = os.path.join(build, "screen-many.log")
    screen = Screen(screen_log, SCREEN_WIDTH, SCREEN_HEIGHT)
    scenarios = []
    interrupted = False

    def stop(*_):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    try:
        log(f"{rounds} round(s) of {', '.join(map(str, counts))} apps side by side: "
            f"{', '.join(kinds)}; idle CPU over {idle_seconds:.0f} s")
        for index in range(rounds):
            for count in counts:
                for kind in kinds:
                    number = len(scenarios) + 1
                    try:
                        run = Scenario(screen, servers[1:], tools, kind, count, wait_quiet).run(
                            number, idle_seconds)
                    except Exception as error:  # the screen or the bus failed under it
                        run = {"scenario": number, "kind": kind, "count": count, "apps": [],
                               "error": f"{type(error).__name__}: {error}"}
                    run["round"] = index + 1
                    scenarios.append(run)
                    log(f"  {index + 1}/{rounds}  {describe(run)}")
                    if not screen.alive():
                        log("  the X server went away: starting a new one")
                        screen.close()
                        screen = Screen(screen_log, SCREEN_WIDTH, SCREEN_HEIGHT)
    except KeyboardInterrupt:
        interrupted = True
        log("Interrupted: the summary covers the scenarios so far.")
    finally:
        screen.close()
        for server in servers:
            server.stop()
        procs.reap_orphans()

    summary = summarise(scenarios)
    print_summary(summary, kinds, idle_seconds, rounds)
    left = [r for r in scenarios if r.get("left_behind")]
    log("")
    if left:
        for r in left:
            log(f"Left behind after {r['count']} x {r['kind']} (ended by the benchmark): "
                f"{', '.join(r['left_behind'])}")
    else:
        log("No process of any app was left behind.")
    for r in scenarios:
        if r.get("error"):
            log(f"{r['count']} x {r['kind']}: {r['error']}")

    results = os.path.join(HERE, "results")
    os.makedirs(results, exist_ok=True)
    stamp = datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
    path = os.path.join(results, f"{stamp}-many{'-' + label if label else ''}.json")
    with open(path, "w") as f:
        json.dump({"when": stamp, "scenario": "many", "label": label, "source": source,
                   "commit": commit, "rounds": rounds, "counts": counts, "kinds": kinds,
                   "idle_s": idle_seconds, "interrupted": interrupted,
                   "waited_for_quiet": wait_quiet, "machine": machine(),
                   "program_env": extra_env,
                   "chromium": chromium_version() if "chromium" in kinds else None,
                   "window": {"width": WIDTH, "height": HEIGHT},
                   "summary": summary, "each_further_app": each_further_app(summary),
                   "scenarios": scenarios}, f, indent=1)
    log(f"\nResults: {os.path.relpath(path)}  ({time.monotonic() - started:.0f} s in all)")
    return 1 if interrupted else 0


def describe(run):
    parts = [f"{run['count']:2d} x {run['kind']:34s}"]
    memory = run.get("memory_kib")
    if memory:
        parts.append(f"pss {memory['Pss'] / 1024:.0f} anon {memory['Pss_Anon'] / 1024:.0f} MiB "
                     f"in {len(run['processes'])} processes")
    if run.get("idle_cpu_s") is not None:
        parts.append(f"idle {run['idle_cpu_s']:.2f}s, then anon "
                     f"{run['memory_after_idle_kib']['Pss_Anon'] / 1024:.0f} MiB")
    pages = [a["visible_s"] for a in run["apps"] if a.get("visible_s") is not None]
    if pages:
        parts.append(f"to page {statistics.median(pages):.3f}s (worst {max(pages):.3f}s)")
    if run.get("disturbed"):
        parts.append("DISTURBED")
    if run.get("error"):
        parts.append("ERROR " + run["error"])
    if run.get("left_behind"):
        parts.append("LEFT BEHIND " + ", ".join(run["left_behind"]))
    return "  ".join(parts)


def chromium_version():
    try:
        return subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True,
                              timeout=30).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return None


if __name__ == "__main__":
    sys.exit(main())
