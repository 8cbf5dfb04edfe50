"""Start-up, first paint, memory and quit of Vantor, measured against the
floor: a bare GTK 3 window with one WebKit view that loads the same page,
once as WebKit sets it up by default (compositing with OpenGL, which without
a GPU is Mesa's software renderer) and once painting without compositing
(WEBKIT_DISABLE_COMPOSITING_MODE=1), as the program does without a GPU; both
also with their web content in WebKit's sandbox.

Every run starts the program (or the floor) on a private X screen with a
fresh home folder and its own D-Bus session bus, once the machine is quiet,
and measures:

  first request
           seconds from exec to the server seeing the request for the page;
  onload   seconds from exec to the page's load event reaching the server;
  visible  seconds from exec to the page's header being on the screen
           (read from the screen's pixels every few milliseconds);
  memory   proportional memory (PSS, /proc/PID/smaps_rollup) of the whole
           process tree, WebKit's helper processes included, two seconds
           after onload, and its anonymous part;
  quit     milliseconds from Ctrl+W to the exit of the last process of the
           tree, with nothing pending and with the update check waiting on
           a server that accepted the connection and never answers.

Runs alternate program, the floors and the program with a held update check
after one warm-up round. The summary gives medians, minimum and maximum, and
the ratio of program to each floor pair by pair; the targets are the ratios
to the floor without compositing in the sandbox. Every figure of every run
goes to a JSON file in bench/results/.

Environment:
  BENCH_RUNS=N       rounds to measure (default 11; 3 for a quick look)
  BENCH_SANDBOX=0    leave out the compositing floor in WebKit's sandbox
  BENCH_WAIT=0       start every run at once, without waiting for a quiet
                     machine, and measure no run again: only to check that
                     the benchmark works on a busy machine (its figures then
                     mean nothing)
  BENCH_SOURCE=DIR   the source tree to build and measure (default: this one)
  BENCH_BUILD=DIR    its build folder (default: DIR/build-bench)
  BENCH_PORT=N       the port of the page and update server (default 47613,
                     built into the program as its update site)
  BENCH_LABEL=TEXT   a word for the results file's name
  BENCH_ENV="K=V .." extra environment for the program's runs only
"""

import datetime
import json
import os
import platform
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import page  # noqa: E402
import procs  # noqa: E402
from screen import Screen  # noqa: E402
from server import PAGE_PATH, Server  # noqa: E402

# The window of every run, as "win:left:top:width:height" gives it.
LEFT, TOP, WIDTH, HEIGHT = 0, 45, 960, 640
LAUNCH_NAME = "Bench"
# Set in the environment of each launch, which WebKit's helper processes
# inherit: whatever still carries it after the run was left behind.
RUN_MARK = "VANTOR_BENCH_RUN"
MEMORY_DELAY = 2.0
# The longest a quit may take, from Ctrl+W to the end of the last process.
QUIT_TARGET_MS = 50.0
START_LIMIT = 30.0
QUIT_LIMIT = 15.0
POLL = 0.004
# A run during which other programs used more CPU time than this is measured
# again, up to RETRIES times, and up to half as many extra runs as runs in all.
DISTURBED_CPU = 0.25
RETRIES = 2
# Nor after this many seconds, so that a busy machine still ends in time.
RETRY_TIME = 420.0
# The header counts as visible when this many pixels of the watched column show its colour.
VISIBLE_PIXELS = 40

# The floors: extra arguments and environment of each. Without a GPU, WebKit
# composites with Mesa's software renderer unless told not to; the program
# then paints without compositing, so the floor without it is the fair limit.
NO_COMPOSITING = {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}
FLOORS = {
    "floor": ([], {}),
    "floor-sandbox": (["--sandbox"], {}),
    "floor-nocomp": ([], NO_COMPOSITING),
    "floor-nocomp-sandbox": (["--sandbox"], NO_COMPOSITING),
}
# The floor the targets are measured against: like the program, painting
# without compositing and with its web content in the sandbox.
TARGET_FLOOR = "floor-nocomp-sandbox"

# Variables that would change how GTK, WebKit or Mesa behave are not passed
# on from the caller's environment: every run starts from the same defaults.
DROPPED_PREFIXES = ("WEBKIT_", "GTK_", "GDK_", "LIBGL_", "MESA_", "GALLIUM_", "JSC_",
                    "G_MESSAGES", "G_SLICE", "DBUS_", "XDG_", "WAYLAND_", "AT_SPI", "GSK_")


def log(text):
    print(text, flush=True)


# ---------------------------------------------------------------- building

def configure_and_build(source, build, port):
    site = f"http://127.0.0.1:{port}"
    cache = os.path.join(build, "CMakeCache.txt")
    wanted = {"CMAKE_BUILD_TYPE": "RelWithDebInfo", "VANTOR_SITE": site, "VANTOR_TESTS": "OFF"}
    current = {}
    if os.path.exists(cache):
        with open(cache) as f:
            for line in f:
                key, sep, value = line.strip().partition("=")
                if sep:
                    current[key.split(":")[0]] = value
    if any(current.get(k) != v for k, v in wanted.items()) or not os.path.exists(
            os.path.join(build, "build.ninja")):
        subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"]
                       + [f"-D{k}={v}" for k, v in wanted.items()], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", build, "vantor"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "vantor"), build_floor(build, "floor.c", "floor")


def build_floor(build, source_name, name):
    """Builds bench/floor/<source_name> into <build>/floor/<name> unless it is
    up to date; returns its path."""
    floor_dir = os.path.join(build, "floor")
    os.makedirs(floor_dir, exist_ok=True)
    floor_source = os.path.join(HERE, "floor", source_name)
    floor = os.path.join(floor_dir, name)
    if not os.path.exists(floor) or os.path.getmtime(floor) < os.path.getmtime(floor_source):
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"],
                               check=True, capture_output=True, text=True).stdout.split()
        subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-Werror", "-o", floor, floor_source]
                       + flags, check=True)
    return floor


# ---------------------------------------------------------------- one run

class Bus:
    """A D-Bus session bus of its own for one run, with the desktop services
    that a session has running before any program starts (the accessibility
    bus and the desktop portal), ended with the run."""

    SERVICES = [
        ("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress", []),
        ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
         "org.freedesktop.portal.Settings.Read",
         ["string:org.freedesktop.appearance", "string:color-scheme"]),
    ]

    def __init__(self, env):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon gave no address")
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.services = []
        for name, path, method, args in self.SERVICES:
            answer = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--reply-timeout=10000",
                 f"--dest={name}", path, method] + args,
                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if answer.returncode == 0:
                self.services.append(name)

    def pids(self):
        """The bus and what it started: its services carry its address as
        their starter's, and pass it on to what they start."""
        found = [self.process.pid] + procs.descendants(self.process.pid)
        for pid in procs.descendants(os.getpid()):
            if procs.environ_of(pid).get("DBUS_STARTER_ADDRESS") == self.address:
                found += [pid] + procs.descendants(pid)
        return sorted(set(found))

    def close(self):
        procs.kill_all(self.pids())
        self.process.wait()
        self.process.stdout.close()


class Home:
    """A fresh home folder with its XDG folders."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="vantor-bench-")
        self.config = os.path.join(self.path, ".config")
        self.runtime = os.path.join(self.path, "run")
        for folder in (self.config, self.runtime, os.path.join(self.path, "bin")):
            os.makedirs(folder, mode=0o700)

    def env(self, display):
        env = {k: v for k, v in os.environ.items() if not k.startswith(DROPPED_PREFIXES)}
        env.update(DISPLAY=display, HOME=self.path, XDG_CONFIG_HOME=self.config,
                   XDG_DATA_HOME=os.path.join(self.path, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(self.path, ".cache"),
                   XDG_STATE_HOME=os.path.join(self.path, ".local/state"),
                   XDG_RUNTIME_DIR=self.runtime, XDG_SESSION_TYPE="x11",
                   LC_ALL="C.UTF-8", TZ="UTC", NO_AT_BRIDGE="1")
        return env

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Runner:
    def __init__(self, screen, server, program, floor, extra_env, wait_quiet=True):
        self.screen = screen
        self.wait_quiet = wait_quiet
        self.server = server
        self.program = program
        self.floor = floor
        self.extra_env = extra_env
        self.count = 0

    def run(self, kind, hold_version=False):
        """One launch of kind "program" or one of FLOORS; its figures."""
        self.count += 1
        run_id = f"{self.count}"
        result = {"run": self.count, "kind": kind, "held_update_check": hold_version}
        home = Home()
        bus = None
        try:
            bus = Bus(home.env(self.screen.name))
            result["desktop_services"] = bus.services
            self._launch(kind, run_id, home, bus, hold_version, result)
        finally:
            home.remove()
        return result

    def _launch(self, kind, run_id, home, bus, hold_version, result):
        url = self.server.url(f"{PAGE_PATH}?run={run_id}")
        env = dict(bus.env, **{RUN_MARK: f"{os.getpid()}-{run_id}"})
        if kind == "program":
            env.update(self.extra_env)
            with open(os.path.join(home.config, f"vntr_{LAUNCH_NAME.lower()}.ini"), "w") as f:
                f.write(f"# Vantor prefs\n{url}\t{LAUNCH_NAME};\nwin:{LEFT}:{TOP}:{WIDTH}:{HEIGHT}\n")
            link = os.path.join(home.path, "bin", LAUNCH_NAME)
            os.symlink(self.program, link)
            argv = [link]
        else:
            extra_args, floor_env = FLOORS[kind]
            env.update(floor_env)
            argv = [self.floor, url, str(LEFT), str(TOP), str(WIDTH), str(HEIGHT)] + extra_args
        self.server.set_hold_version(hold_version)
        waited, quiet = procs.wait_until_quiet() if self.wait_quiet else (0.0, False)
        result["quiet_wait_s"] = round(waited, 2)
        result["machine_quiet"] = quiet
        result["waited_for_quiet"] = self.wait_quiet

        log_path = os.path.join(home.path, "stderr.log")
        self._company = self.screen.pids() + bus.pids()
        self._busy0 = procs.machine_busy_seconds()
        self._company0 = self._company_cpu()
        process = None
        try:
            with open(log_path, "wb") as stderr:
                wall0 = time.time()
                t0 = time.monotonic()
                process = subprocess.Popen(argv, env=env, cwd=home.path,
                                           stdout=subprocess.DEVNULL, stderr=stderr)
            self._watch_start(process, run_id, t0, wall0, result)
            if result.get("onload_s") is not None:
                self._measure_memory(process, t0 + result["onload_s"] + MEMORY_DELAY, result)
            if process.poll() is None:
                self._quit(process, result)
            requests = self.server.version_requests_since(t0)
            result["update_requests"] = len(requests)
            held = [moment for moment, was_held in requests if was_held]
            result["update_check_held"] = bool(held)
            if held and "quit_sent" in result:
                # The program gives up on the version file after 5 seconds.
                result["update_check_pending_at_quit"] = result["quit_sent"] - held[0] < 5.0
            result.pop("quit_sent", None)
        finally:
            self.server.release_held()
            self._end(process, bus, result)
            try:
                with open(log_path, "rb") as f:
                    result["stderr_tail"] = f.read()[-2000:].decode(errors="replace")
            except OSError:
                pass

    def _watch_start(self, process, run_id, t0, wall0, result):
        """Waits for the load report and for the header on the screen."""
        column = LEFT + WIDTH // 2
        empty = self.screen.column(column, TOP, HEIGHT // 2)
        window = visible = onload = None
        deadline = t0 + START_LIMIT
        while time.monotonic() < deadline:
            if visible is None:
                strip = self.screen.column(column, TOP, HEIGHT // 2)
                if window is None and strip != empty:
                    window = time.monotonic() - t0
                if self.screen.count_colour(strip, page.HEADER_RGB) >= VISIBLE_PIXELS:
                    visible = time.monotonic() - t0
            if onload is None:
                arrived = self.server.onloads.get(run_id)
                if arrived is not None:
                    onload = arrived
            if visible is not None and onload is not None:
                break
            if process.poll() is not None:
                result["error"] = f"exited with status {process.returncode} while starting"
                break
            time.sleep(POLL)
        result["window_s"] = round(window, 4) if window is not None else None
        result["visible_s"] = round(visible, 4) if visible is not None else None
        result["onload_s"] = round(onload[0] - t0, 4) if onload is not None else None
        requested = self.server.page_requested(run_id)
        result["first_request_s"] = round(requested - t0, 4) if requested is not None else None
        if onload is not None:
            report = onload[1]
            origin = report.get("timeOrigin")
            if origin:
                # The page's own clock starts at navigation; place it on the run's time line.
                start = origin / 1000.0 - wall0
                result["page"] = {
                    "navigation_start_s": round(start, 4),
                    "response_end_s": _after(start, report.get("responseEnd")),
                    "dom_content_loaded_s": _after(start, report.get("domContentLoaded")),
                    "load_event_s": _after(start, report.get("loadEventStart")),
                    "first_paint_s": _after(start, report.get("paints", {}).get("first-paint")),
                    "first_contentful_paint_s": _after(
                        start, report.get("paints", {}).get("first-contentful-paint")),
                    "webgl": report.get("webgl"),
                }
        if "error" not in result and (visible is None or onload is None):
            result["error"] = "no " + " and no ".join(
                name for name, value in (("visible header", visible), ("load report", onload))
                if value is None) + f" within {START_LIMIT:.0f} s"

    def _measure_memory(self, process, moment, result):
        while time.monotonic() < moment and process.poll() is None:
            time.sleep(0.02)
        members = procs.tree(process.pid)
        total, each = procs.memory_of_tree(members)
        result["memory_kib"] = total
        result["processes"] = each
        result["cpu_s"] = round(sum(procs.cpu_seconds(pid) for pid in members), 3)
        # CPU time that neither the run nor the benchmark (with its screen and
        # bus) used: another program was busy, and the figures may suffer.
        others = (procs.machine_busy_seconds() - self._busy0 - result["cpu_s"]
                  - (self._company_cpu() - self._company0))
        result["other_cpu_s"] = round(max(0.0, others), 3)
        result["disturbed"] = others > DISTURBED_CPU
        result["sandboxed"] = any(procs.name_of(pid) == "bwrap" for pid in members)

    def _company_cpu(self):
        own = os.times()
        return (own.user + own.system + sum(procs.cpu_seconds(pid) for pid in self._company))

    def _quit(self, process, result):
        window = self.screen.window_of(process.pid)
        if window is not None and not self.screen.focus_is_in(window):
            self.screen.focus(window)
        members = procs.tree(process.pid)
        subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+w"], check=True,
                       env=dict(os.environ, DISPLAY=self.screen.name))
        sent = time.monotonic()
        result["quit_sent"] = sent
        deadline = sent + QUIT_LIMIT
        while time.monotonic() < deadline:
            if process.poll() is not None and not any(procs.is_running(p) for p in members):
                result["quit_ms"] = round((time.monotonic() - sent) * 1000, 1)
                result["exit_status"] = process.returncode
                return
            time.sleep(0.001)
        result["error"] = f"still running {QUIT_LIMIT:.0f} s after Ctrl+W"

    def _end(self, process, bus, result):
        """Ends what is left of the run and tells what was left behind."""
        if process is not None and process.poll() is None:
            procs.kill_all([process.pid] + procs.descendants(process.pid))
            process.wait()
        mark = f"{os.getpid()}-{result['run']}"
        left = [pid for pid in procs.descendants(os.getpid())
                if procs.environ_of(pid).get(RUN_MARK) == mark
                or procs.name_of(pid).startswith("WebKit")]
        result["left_behind"] = [f"{procs.name_of(pid)} ({pid})" for pid in left]
        if left:
            procs.kill_all(left)
        bus.close()
        procs.reap_orphans(keep={p.pid for p in (self.screen.xvfb, self.screen.wm)})


def _after(start, offset_ms):
    if offset_ms is None:
        return None
    return round(start + offset_ms / 1000.0, 4)


# ---------------------------------------------------------------- summary

FIGURES = [
    ("first_request_s", "first request", "s", 1.0),
    ("window_s", "window on screen", "s", 1.0),
    ("onload_s", "onload", "s", 1.0),
    ("visible_s", "visible", "s", 1.0),
    ("pss_mib", "memory PSS", "MiB", 1.0),
    ("anon_mib", "memory anonymous", "MiB", 1.0),
    ("cpu_s", "CPU until memory", "s", 1.0),
    ("quit_ms", "quit", "ms", 1.0),
]


def figure(run, key):
    memory = run.get("memory_kib")
    if key == "pss_mib":
        return memory["Pss"] / 1024 if memory else None
    if key == "anon_mib":
        return memory["Pss_Anon"] / 1024 if memory else None
    return run.get(key)


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "n": len(values)}


def summarise(runs):
    groups = {}
    for run in runs:
        name = run["kind"] + (" (update check held)" if run["held_update_check"] else "")
        groups.setdefault(name, []).append(run)
    summary = {"figures": {}, "ratios": {}}
    for name, members in groups.items():
        summary["figures"][name] = {key: spread([figure(r, key) for r in members])
                                    for key, *_ in FIGURES}
    program = groups.get("program", [])
    for floor_name in FLOORS:
        floors = groups.get(floor_name, [])
        pairs = list(zip(program, floors))
        ratios = {}
        for key, *_ in FIGURES:
            if key == "quit_ms":
                continue
            values = []
            for a, b in pairs:
                x, y = figure(a, key), figure(b, key)
                if x is not None and y:
                    values.append(x / y)
            ratios[key] = spread(values)
        if pairs:
            summary["ratios"][f"program/{floor_name}"] = ratios
    return summary


def _format(value, unit):
    if value is None:
        return "-"
    if unit == "s":
        return f"{value:.3f}"
    return f"{value:.1f}"


def print_summary(summary, runs, set_aside):
    log("")
    log("Figures: median [min - max] over n runs")
    for name, figures in summary["figures"].items():
        log(f"  {name}")
        for key, label, unit, _ in FIGURES:
            s = figures.get(key)
            if s:
                log(f"    {label:18s} {_format(s['median'], unit):>8s} {unit:3s} "
                    f"[{_format(s['min'], unit)} - {_format(s['max'], unit)}]  n={s['n']}")
    log("")
    log("Program / each floor, pair by pair: median [min - max]")
    for name, ratios in summary["ratios"].items():
        log(f"  {name}")
        for key, label, *_ in FIGURES:
            s = ratios.get(key)
            if s:
                log(f"    {label:18s} {s['median']:6.2f}x  [{s['min']:.2f} - {s['max']:.2f}]")

    log("")
    log(f"Targets (ratios to {TARGET_FLOOR})")
    reference = summary["ratios"].get(f"program/{TARGET_FLOOR}", {})
    figures = summary["figures"]

    def verdict(ok):
        return "met" if ok else "NOT met"

    for key, label, limit in (("first_request_s", "first request ratio", 1.00),
                              ("onload_s", "onload ratio", 1.00),
                              ("visible_s", "visible ratio", 1.00),
                              ("pss_mib", "memory PSS ratio", 1.00),
                              ("anon_mib", "anonymous memory ratio", 1.00)):
        s = reference.get(key)
        if s:
            log(f"  {label:28s} {s['median']:.2f} <= {limit:.2f}: {verdict(s['median'] <= limit)}")
    for name in ("program", "program (update check held)"):
        s = figures.get(name, {}).get("quit_ms")
        if s:
            log(f"  quit, {name:22s} {s['median']:.1f} ms < {QUIT_TARGET_MS:.0f} ms: "
                f"{verdict(s['median'] < QUIT_TARGET_MS)}")
    held_runs = [r for r in runs if r["held_update_check"]]
    if held_runs and not any(r.get("update_check_held") for r in held_runs):
        log("  (the program asked for no version file: the held quit is a plain quit)")
    sandboxed = [r.get("sandboxed") for r in runs if r["kind"] == "program" and "sandboxed" in r]
    log(f"  program's web content sandboxed: {'yes' if sandboxed and all(sandboxed) else 'no'}")

    if set_aside:
        log(f"  {len(set_aside)} run(s) measured again: another program was busy "
            f"or the run failed (kept in the results as set_aside)")
    disturbed = [r for r in runs if r.get("disturbed")]
    if disturbed:
        log(f"  {len(disturbed)} run(s) counted although another program was busy during them")
    if any(r.get("waited_for_quiet") is False for r in runs):
        log("  runs started without waiting for a quiet machine (BENCH_WAIT=0): "
            "the figures mean nothing")

    left = [r for r in runs + set_aside if r.get("left_behind")]
    errors = [r for r in runs if r.get("error")]
    log("")
    if left:
        log(f"Processes left behind after {len(left)} run(s) (ended by the benchmark):")
        for r in left:
            log(f"  run {r['run']} ({r['kind']}): {', '.join(r['left_behind'])}")
    else:
        log("No process of the program, the floor or WebKit was left behind after any run.")
    for r in errors:
        log(f"Run {r['run']} ({r['kind']}): {r['error']}")


# ---------------------------------------------------------------- main

def describe(run):
    parts = [f"{run['kind']:20s}"]
    if run["held_update_check"]:
        parts[0] = f"{'program/held':20s}"
    for key, fmt in (("first_request_s", "request {:.3f}s"), ("window_s", "window {:.3f}s"), ("onload_s", "onload {:.3f}s"),
                     ("visible_s", "visible {:.3f}s")):
        if run.get(key) is not None:
            parts.append(fmt.format(run[key]))
    memory = run.get("memory_kib")
    if memory:
        parts.append(f"pss {memory['Pss'] / 1024:.0f} anon {memory['Pss_Anon'] / 1024:.0f} MiB")
    if run.get("quit_ms") is not None:
        parts.append(f"quit {run['quit_ms']:.0f}ms")
    if run.get("disturbed"):
        parts.append(f"DISTURBED (others used {run['other_cpu_s']:.2f} s of CPU)")
    if run.get("error"):
        parts.append("ERROR " + run["error"])
    if run.get("left_behind"):
        parts.append("LEFT BEHIND " + ", ".join(run["left_behind"]))
    return "  ".join(parts)


def machine():
    def out(argv):
        try:
            return subprocess.run(argv, capture_output=True, text=True).stdout.strip()
        except OSError:
            return ""

    cpu = ""
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return {"kernel": platform.release(), "cpu": cpu, "cpus": os.cpu_count(),
            "webkit2gtk": out(["pkg-config", "--modversion", "webkit2gtk-4.1"]),
            "gtk": out(["pkg-config", "--modversion", "gtk+-3.0"]),
            "gpu_render_nodes": sorted(os.listdir("/dev/dri")) if os.path.isdir("/dev/dri") else []}


def main():
    rounds = int(os.environ.get("BENCH_RUNS", "11"))
    with_sandbox = os.environ.get("BENCH_SANDBOX", "1") != "0"
    source = os.path.abspath(os.environ.get("BENCH_SOURCE", os.path.dirname(HERE)))
    build = os.path.abspath(os.environ.get("BENCH_BUILD", os.path.join(source, "build-bench")))
    port = int(os.environ.get("BENCH_PORT", "47613"))
    label = os.environ.get("BENCH_LABEL", "")
    wait_quiet = os.environ.get("BENCH_WAIT", "1") != "0"
    extra_env = dict(item.split("=", 1) for item in shlex.split(os.environ.get("BENCH_ENV", "")))

    log(f"Building {source} into {build} (RelWithDebInfo, update site on 127.0.0.1:{port})")
    started = time.monotonic()
    program, floor = configure_and_build(source, build, port)
    commit = subprocess.run(["git", "-C", source, "describe", "--always", "--dirty"],
                            capture_output=True, text=True).stdout.strip()

    procs.become_subreaper()
    server = Server(page.make_site(), port)
    screen_log = os.path.join(build, "screen.log")
    runner = Runner(Screen(screen_log), server, program, floor, extra_env, wait_quiet)
    runs, set_aside = [], []
    interrupted = False

    def stop(*_):
        raise KeyboardInterrupt

    def measure(kind, tag, retries=RETRIES):
        """One run, measured again when the machine was disturbed or the
        screen went away; the runs set aside are kept in the results."""
        for attempt in range(retries + 1):
            hold = kind == "program-held"
            try:
                run = runner.run("program" if hold else kind, hold_version=hold)
            except Exception as error:  # the screen or the bus failed under the run
                run = {"run": runner.count, "kind": kind, "held_update_check": hold,
                       "error": f"{type(error).__name__}: {error}"}
            if not runner.screen.alive():
                run["error"] = run.get("error") or "the X server went away during the run"
                log("  the X server went away: starting a new one")
                runner.screen.close()
                runner.screen = Screen(screen_log)
            log(f"  {tag}  {describe(run)}")
            # Retries are bounded in all, so that a machine that is never
            # quiet still gives its (flagged) figures in a bounded time.
            last = (attempt == retries or len(set_aside) >= retry_budget
                    or time.monotonic() - started > RETRY_TIME)
            if (run.get("disturbed") or "error" in run) and not last and wait_quiet:
                set_aside.append(run)
                continue
            return run
        return run

    signal.signal(signal.SIGTERM, stop)
    # The program's runs stand next to the target floor's, so that each pair
    # meets the machine in the same state.
    order = (["program", TARGET_FLOOR, "floor", "program-held", "floor-nocomp"]
             + (["floor-sandbox"] if with_sandbox else []))
    retry_budget = max(4, rounds * len(order) // 2)
    try:
        log(f"Warming up, then {rounds} rounds of: {', '.join(order)}")
        for kind in ("program", TARGET_FLOOR, "floor"):
            measure(kind, "warm-up", retries=0)
        for index in range(rounds):
            for kind in order:
                run = measure(kind, f"{index + 1:2d}/{rounds}")
                run["round"] = index + 1
                runs.append(run)
    except KeyboardInterrupt:
        interrupted = True
        log("Interrupted: the summary covers the runs so far.")
    finally:
        runner.screen.close()
        server.stop()
        procs.reap_orphans()

    summary = summarise(runs)
    print_summary(summary, runs, set_aside)
    results = os.path.join(HERE, "results")
    os.makedirs(results, exist_ok=True)
    stamp = datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
    path = os.path.join(results, f"{stamp}{'-' + label if label else ''}.json")
    with open(path, "w") as f:
        json.dump({"when": stamp, "label": label, "source": source, "commit": commit,
                   "rounds": rounds, "interrupted": interrupted, "waited_for_quiet": wait_quiet,
                   "machine": machine(), "target_floor": TARGET_FLOOR,
                   "program_env": extra_env,
                   "window": {"left": LEFT, "top": TOP, "width": WIDTH, "height": HEIGHT},
                   "summary": summary, "runs": runs, "set_aside": set_aside}, f, indent=1)
    log(f"\nResults: {os.path.relpath(path)}  ({time.monotonic() - started:.0f} s in all)")
    return 1 if interrupted else 0


if __name__ == "__main__":
    sys.exit(main())
