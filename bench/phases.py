"""Where the time of a start goes, from a results file of run.py: the median
moment of each step (seconds after exec) for each kind of run, as the screen
and the page's own navigation timings tell it.

    /usr/bin/python3 bench/phases.py [bench/results/FILE.json]   (default: the newest of run.py)
"""

import json
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

STEPS = [
    ("first_request_s", "page requested (server)"),
    ("window_s", "window on screen"),
    ("page.navigation_start_s", "navigation starts (web process)"),
    ("page.response_end_s", "page received"),
    ("page.dom_content_loaded_s", "DOM content loaded"),
    ("page.first_contentful_paint_s", "first contentful paint (web process)"),
    ("page.load_event_s", "load event"),
    ("onload_s", "load report reaches the server"),
    ("visible_s", "header on screen"),
]


def value(run, key):
    for part in key.split("."):
        run = run.get(part) if isinstance(run, dict) else None
    return run


def main():
    if len(sys.argv) > 1:
        path = sys.argv[1]
        with open(path) as f:
            data = json.load(f)
    else:
        # The newest results of run.py; many.py's lie beside them.
        folder = os.path.join(HERE, "results")
        for name in sorted((f for f in os.listdir(folder) if f.endswith(".json")), reverse=True):
            path = os.path.join(folder, name)
            with open(path) as f:
                data = json.load(f)
            if "runs" in data:
                break
        else:
            sys.exit("no results yet: run bench/run.py first")
    groups = {}
    for run in data["runs"]:
        name = run["kind"] + (" held" if run.get("held_update_check") else "")
        groups.setdefault(name, []).append(run)
    names = list(groups)
    print(os.path.basename(path))
    print(f"{'median seconds after exec':40s}" + "".join(f"{n:>16s}" for n in names))
    for key, label in STEPS:
        cells = []
        for name in names:
            values = [v for v in (value(r, key) for r in groups[name]) if v is not None]
            cells.append(f"{statistics.median(values):16.3f}" if values else f"{'-':>16s}")
        print(f"{label:40s}" + "".join(cells))
    print(f"{'memory by process (median PSS / anon MiB)':40s}")
    for name in names:
        by_process = {}
        for run in groups[name]:
            for p in run.get("processes", []):
                entry = by_process.setdefault(p["name"], ([], []))
                entry[0].append(p["Pss"] / 1024)
                entry[1].append(p["Pss_Anon"] / 1024)
        text = ", ".join(f"{n} {statistics.median(a):.0f}/{statistics.median(b):.0f}"
                         for n, (a, b) in by_process.items() if statistics.median(a) >= 1)
        print(f"  {name:14s} {text}")


if __name__ == "__main__":
    main()
