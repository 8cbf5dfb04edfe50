"""The Debian package, made by CPack from the install rules of this build:
its dependencies come from dpkg-shlibdeps, lintian finds no error in it, and
apt installs it on this machine; the installed program then starts under
/usr with its picture, and vantor-webapp runs. The package is removed again
at the end, whatever happened. Only where apt and root are available, on the
plain build, and where no vantor package is installed already (it would be
replaced and then removed); otherwise skipped with the reason."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import Screen
from harness import SANITIZED, Home, Program

BUILD = os.environ.get("VANTOR_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"]


def installed_version():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "vantor"], capture_output=True,
                          text=True)
    return done.returncode == 0 and done.stdout.endswith(" installed")


def why_not_here():
    if os.geteuid() != 0:
        return "installing a package needs root"
    for tool in ("apt-get", "dpkg-query", "dpkg-deb", "cpack", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            return f"{tool} is not available"
    if SANITIZED:
        return "the package is made from the plain build, not the sanitizer build"
    if installed_version():
        return "a vantor package is installed on this machine already"
    return None


class Package(unittest.TestCase):
    def setUp(self):
        reason = why_not_here()
        if reason:
            self.skipTest(reason)
        self.folder = tempfile.mkdtemp(prefix="vantor-package-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def run_tool(self, *command, env=None):
        done = subprocess.run(command, capture_output=True, text=True, timeout=900,
                              env={**os.environ, "DEBIAN_FRONTEND": "noninteractive",
                                   **(env or {})})
        self.assertEqual(done.returncode, 0, f"{' '.join(command)}:\n{done.stdout}\n{done.stderr}")
        return done.stdout

    def test_package_is_clean_installs_with_apt_runs_and_is_removed_again(self):
        self.run_tool("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                      "-B", self.folder)
        package, = glob.glob(os.path.join(self.folder, "vantor_*.deb"))
        depends = self.run_tool("dpkg-deb", "-f", package, "Depends")
        for library in ("libwebkit2gtk-4.1-0", "libgtkmm-3.0-1v5", "libsoup-3.0-0"):
            self.assertIn(library, depends, "found by dpkg-shlibdeps")
        if shutil.which("lintian"):
            self.run_tool("lintian", "--fail-on", "error", package)

        self.addCleanup(self.remove_package)
        self.run_tool(*APT, "install", package)
        for path in ("/usr/bin/vantor", "/usr/bin/vantor-webapp", "/usr/bin/vantor-webapps",
                     "/usr/lib/vantor/vantor.html",
                     "/usr/share/applications/org.vantor.app.vantor.desktop",
                     "/usr/share/applications/org.vantor.WebApps.desktop"):
            self.assertTrue(os.path.exists(path), path)
        self.assertIn("add NAME ADDRESS", self.run_tool("/usr/bin/vantor-webapp", "--help"))

        home = Home()
        self.addCleanup(home.cleanup)
        program = Program(home, "/usr/bin/vantor")
        self.addCleanup(program.kill)
        window = program.window()
        screen = Screen()
        self.addCleanup(screen.close)
        self.assertIn(64, [width for width, _, _ in screen.icon(window)],
                      "the program's picture, read from /usr/lib/vantor")
        program.close()
        self.assertEqual(program.wait(), 0, program.log_tail())

    def remove_package(self):
        subprocess.run([*APT, "purge", "vantor"], capture_output=True, timeout=900,
                       env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})
        self.assertFalse(installed_version(), "the package is removed from this machine")


if __name__ == "__main__":
    unittest.main()
