"""Processes as the benchmark sees them: the tree under a process, the
processes started with a given environment, its proportional memory (PSS)
from /proc/PID/smaps_rollup, whether the machine is quiet enough to start a
measurement, and the processes left behind.

The benchmark makes itself a child subreaper, so that a process whose parent
exits (a WebKit helper that outlives the program, say) is handed to the
benchmark instead of to init and stays visible as one of its descendants."""

import ctypes
import os
import signal
import time

PR_SET_CHILD_SUBREAPER = 36
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def _stat_fields(pid):
    """state, parent pid, start time (clock ticks) of a process, or None."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            data = f.read()
    except OSError:
        return None
    # The command name may hold spaces and parentheses: split after the last ")".
    rest = data[data.rindex(b")") + 2:].split()
    return rest[0].decode(), int(rest[1]), int(rest[19])


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def cmdline_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return [part.decode(errors="replace") for part in f.read().split(b"\0") if part]
    except OSError:
        return []


def environ_of(pid):
    """The environment a process was started with ({} once it is gone)."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            data = f.read()
    except OSError:
        return {}
    pairs = (item.partition(b"=") for item in data.split(b"\0") if item)
    return {k.decode(errors="replace"): v.decode(errors="replace") for k, _, v in pairs}


def label_of(pid):
    """What a process is: the name of its executable (whatever name it was
    started under), and for Chromium's helpers the kind their --type gives."""
    try:
        label = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        label = name_of(pid)
    # A process that rewrote its command line to show a title has it as one
    # string, the arguments separated by spaces.
    for argument in " ".join(cmdline_of(pid)).split()[1:]:
        if argument.startswith("--type="):
            return f"{label} {argument[len('--type='):]}"
    return label


def is_running(pid):
    """True while the process exists and is not a zombie."""
    fields = _stat_fields(pid)
    return fields is not None and fields[0] not in ("Z", "X")


def parents():
    """Every running process and its parent."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(int(entry))
            if fields is not None and fields[0] not in ("Z", "X"):
                table[int(entry)] = fields[1]
    return table


def descendants(root, table=None):
    """The running processes below root (root itself not included)."""
    table = parents() if table is None else table
    children = {}
    for pid, parent in table.items():
        children.setdefault(parent, []).append(pid)
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def with_descendants(roots, table=None):
    """The running processes among roots and every running process below them."""
    table = parents() if table is None else table
    children = {}
    for pid, parent in table.items():
        children.setdefault(parent, []).append(pid)
    found = set()
    todo = [pid for pid in roots if pid in table]
    while todo:
        pid = todo.pop()
        if pid not in found:
            found.add(pid)
            todo.extend(children.get(pid, []))
    return sorted(found)


def with_environment(key, value, table=None):
    """The running processes started with key=value in their environment,
    wherever they sit in the process tree: what a process handed its work to,
    or started and left, is found as well as its children."""
    table = parents() if table is None else table
    return sorted(pid for pid in table if environ_of(pid).get(key) == value)


def session_processes(home, started=(), services=(), table=None):
    """The processes of a session whose home folder is home: every running
    process started with HOME=home in its environment, every one of started
    still running, and every process below those, but for services. The
    environment finds what a start handed its work to, or left running,
    wherever it sits in the tree; the tree finds a process that wrote over its
    environment (Chromium's do, to show their titles there)."""
    table = parents() if table is None else table
    roots = with_environment("HOME", home, table) + list(started)
    return [pid for pid in with_descendants(roots, table) if pid not in services]


def tree(root):
    """root and its running descendants."""
    return ([root] if is_running(root) else []) + descendants(root)


MEMORY_FIELDS = ("Rss", "Pss", "Pss_Anon", "Pss_File", "Pss_Shmem")


def memory_of(pid):
    """The smaps_rollup figures of one process, in KiB, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    figures = {}
    for line in lines:
        key, _, rest = line.partition(":")
        if key in MEMORY_FIELDS:
            figures[key] = int(rest.split()[0])
    return figures


def memory_of_tree(pids):
    """Summed figures (KiB) and the figures of each process by its name."""
    total = dict.fromkeys(MEMORY_FIELDS, 0)
    each = []
    for pid in pids:
        figures = memory_of(pid)
        if figures is None:
            continue
        for key in MEMORY_FIELDS:
            total[key] += figures.get(key, 0)
        each.append({"pid": pid, "name": name_of(pid), **figures})
    return total, each


def cpu_seconds(pid):
    """User plus system CPU time a process has used so far."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            data = f.read()
    except OSError:
        return 0.0
    rest = data[data.rindex(b")") + 2:].split()
    return (int(rest[11]) + int(rest[12])) / CLOCK_TICKS


def machine_busy_seconds():
    """CPU time all processors have spent busy since boot."""
    busy, _ = _busy_and_total()
    return busy / CLOCK_TICKS


def _busy_and_total():
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    idle = values[3] + values[4]
    total = sum(values[:8])
    return total - idle, total


def wait_until_quiet(busy_below=0.08, window=0.2, calm_windows=3, limit=5.0):
    """Waits until the CPUs have been busy less than busy_below for
    calm_windows windows in a row; gives up after limit seconds. Returns the
    seconds waited and whether quiet was reached."""
    start = time.monotonic()
    calm = 0
    busy0, total0 = _busy_and_total()
    while time.monotonic() - start < limit:
        time.sleep(window)
        busy1, total1 = _busy_and_total()
        share = (busy1 - busy0) / max(1, total1 - total0)
        busy0, total0 = busy1, total1
        calm = calm + 1 if share < busy_below else 0
        if calm >= calm_windows:
            return time.monotonic() - start, True
    return time.monotonic() - start, False


def reap_orphans(keep=()):
    """Collects the exit status of processes handed to the benchmark as
    subreaper, so that they do not stay as zombies. Children in keep (whose
    owners wait for them) are left alone."""
    me = os.getpid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        fields = _stat_fields(pid)
        if (fields and fields[1] == me and fields[0] in ("Z", "X") and pid not in keep):
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass


def kill_all(pids, grace=2.0):
    """Ends the given processes: a polite signal first, then SIGKILL."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline and any(is_running(p) for p in pids):
            time.sleep(0.01)
        if not any(is_running(p) for p in pids):
            return
