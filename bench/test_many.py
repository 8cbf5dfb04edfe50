"""Guards the many-apps scenario's two judgements that no figure would show
to be wrong: which processes count as the apps' (their memory and CPU are
summed), and what the summary makes of scenarios that failed or kinds that
were not measured at every count.

  /usr/bin/python3 -m unittest -v test_many   (in bench/)
"""

import os
import subprocess
import tempfile
import unittest

import many
import procs


class SessionProcesses(unittest.TestCase):
    """A session's processes are found by what belongs to it, wherever they
    sit in the process tree, and nothing else is."""

    def setUp(self):
        self.all_pids = []
        self.home = tempfile.mkdtemp(prefix="bench-test-home-")
        self.other = tempfile.mkdtemp(prefix="bench-test-other-")
        self.processes = []

    def tearDown(self):
        procs.kill_all([p for p in self.all_pids if procs.is_running(p)])
        for process in self.processes:
            process.wait()
            process.stdout.close()
        os.rmdir(self.home)
        os.rmdir(self.other)

    def start(self, script, home):
        """sh -c script with HOME=home; the pids the script prints, one a line,
        are its background children."""
        process = subprocess.Popen(["sh", "-c", script], env=dict(os.environ, HOME=home),
                                   stdout=subprocess.PIPE, text=True)
        self.processes.append(process)
        return process

    def children_of(self, process, count):
        return [int(process.stdout.readline()) for _ in range(count)]

    def test_finds_what_belongs_to_the_session_and_nothing_else(self):
        # An app's process, started with the session's home.
        app = self.start("exec sleep 30", self.home)
        # A start that handed its work to a process it left running and exited:
        # the process is no longer below any start, only its environment tells.
        handed = self.start("sleep 30 & echo $!", self.home)
        [orphan] = self.children_of(handed, 1)
        handed.wait()
        # A start whose children run with another home (as a process that
        # wrote over its environment would look): found below the start.
        started = self.start("sleep 30 & echo $!; wait", self.other)
        [child] = self.children_of(started, 1)
        # A desktop service of the session and what it ran before the first app.
        service = self.start("sleep 30 & echo $!; wait", self.home)
        [service_child] = self.children_of(service, 1)
        # Another session's process.
        stranger = self.start("exec sleep 30", self.other)
        # A start that has already exited.
        gone = self.start("exit 0", self.home)
        gone.wait()
        self.all_pids = [app.pid, orphan, started.pid, child, service.pid, service_child,
                         stranger.pid]

        found = set(procs.session_processes(self.home, started=[started.pid, gone.pid],
                                            services={service.pid, service_child}))

        cases = [("an app's process", app.pid, True),
                 ("a process a start left running", orphan, True),
                 ("a start the benchmark made", started.pid, True),
                 ("a child with another environment, below a start", child, True),
                 ("a desktop service", service.pid, False),
                 ("what a desktop service ran before", service_child, False),
                 ("another session's process", stranger.pid, False),
                 ("a start that has exited", gone.pid, False)]
        for name, pid, expected in cases:
            with self.subTest(name):
                self.assertEqual(pid in found, expected)


def scenario(kind, count, pss_mib=None, anon_mib=None, pages=(), error=None):
    run = {"kind": kind, "count": count, "apps": [{"visible_s": p} for p in pages]}
    if pss_mib is not None:
        run["memory_kib"] = {"Pss": pss_mib * 1024, "Pss_Anon": anon_mib * 1024}
        run["memory_after_idle_kib"] = run["memory_kib"]
        run["processes"] = [{"label": "vantor"}]
        run["idle_cpu_s"] = 0.1
    if error:
        run["error"] = error
    return run


class Summary(unittest.TestCase):
    def test_failed_scenarios_and_kinds_missing_at_a_count(self):
        summary = many.summarise([
            scenario("program", 1, 100, 80, pages=[0.5]),
            scenario("program", 5, 300, 240, pages=[0.4, 0.6, 2.0]),
            # A scenario whose third app never showed its page: its apps'
            # times count, its memory (never read) does not.
            scenario("program", 5, pages=[0.7, 0.9], error="Chat: no page on the screen"),
            # Measured at the largest count only: no figure per further app.
            scenario("chromium", 5, 200, 120, pages=[0.3]),
        ])
        program = summary[5]["program"]
        self.assertEqual((program["pss_mib"], program["anon_mib"]), (300, 240))
        self.assertEqual(program["measured"], 1)
        self.assertEqual(program["errors"], ["Chat: no page on the screen"])
        self.assertEqual((program["to_page_median_s"], program["to_page_worst_s"]), (0.7, 2.0))
        # Each app beyond the first, from 1 to 5 apps: (300 - 100) / 4.
        self.assertEqual(many.each_further_app(summary), {"program": {"pss_mib": 50.0,
                                                                      "anon_mib": 40.0}})

    def test_a_kind_that_never_measured_memory(self):
        summary = many.summarise([scenario("floor", 1, error="floor exited with status 1"),
                                  scenario("floor", 10, error="floor exited with status 1")])
        self.assertIsNone(summary[10]["floor"]["pss_mib"])
        self.assertIsNone(summary[10]["floor"]["to_page_worst_s"])
        self.assertEqual(many.each_further_app(summary), {})


if __name__ == "__main__":
    unittest.main()
