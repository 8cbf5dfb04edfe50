"""The web server of the benchmark, on 127.0.0.1 only: it serves the page,
takes the page's report of its load event, and plays the program's update
site. It notes when the page itself is first asked for (by the run named in
its query), the earliest moment the network side of a start can be seen. The
version file is either answered at once (with the program's own
version, so no question is asked) or held: the connection is accepted and the
request read, and no answer ever comes, as from a server that hangs."""

import http.server
import json
import socketserver
import threading
import time
from urllib.parse import parse_qs, urlsplit

PAGE_PATH = "/index.html"
VERSION_PATH = "/downloads/vantor/files/vntr-version.js"
VERSION_BODY = b"document.write('v3.5');\n"
# A held request is given up after this long, so that no thread outlives the benchmark.
HOLD_LIMIT = 30.0


class Server:
    def __init__(self, site, port):
        self.site = site
        self.hold_version = False
        self.onloads = {}          # run id -> (monotonic time, report)
        self.page_requests = {}    # run id -> monotonic time of the first request for the page
        self.version_requests = []  # (monotonic time, held)
        self._lock = threading.Lock()
        self._release = threading.Event()
        self._arrived = threading.Condition(self._lock)
        handler = self._make_handler()
        socketserver.ThreadingTCPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self._thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def set_hold_version(self, hold):
        """Whether version requests from now on are held without an answer."""
        with self._lock:
            self.hold_version = hold
            if hold:
                self._release.clear()
            else:
                self._release.set()

    def release_held(self):
        self._release.set()

    def version_requests_since(self, moment):
        with self._lock:
            return [r for r in self.version_requests if r[0] >= moment]

    def page_requested(self, run):
        """The server's time of the first request for the page by that run, or None."""
        with self._lock:
            return self.page_requests.get(run)

    def wait_onload(self, run, timeout):
        """The server's time of the load report of that run, with the report."""
        deadline = time.monotonic() + timeout
        with self._arrived:
            while run not in self.onloads:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._arrived.wait(left)
            return self.onloads[run]

    def stop(self):
        self._release.set()
        self.httpd.shutdown()
        self.httpd.server_close()

    def _make_handler(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _send(self, status, kind, body):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-cache")
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                moment = time.monotonic()
                parts = urlsplit(self.path)
                path = parts.path
                if path == PAGE_PATH:
                    run = parse_qs(parts.query).get("run", [""])[0]
                    with server._lock:
                        server.page_requests.setdefault(run, moment)
                if path == VERSION_PATH:
                    self._version()
                elif path in server.site:
                    kind, body = server.site[path]
                    self._send(200, kind, body)
                else:
                    self._send(404, "text/plain", b"not found\n")

            def do_POST(self):
                moment = time.monotonic()
                parts = urlsplit(self.path)
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                if parts.path == "/onload":
                    run = parse_qs(parts.query).get("run", [""])[0]
                    try:
                        report = json.loads(body or b"{}")
                    except ValueError:
                        report = {}
                    with server._arrived:
                        server.onloads.setdefault(run, (moment, report))
                        server._arrived.notify_all()
                    self._send(204, "text/plain", b"")
                else:
                    self._send(404, "text/plain", b"not found\n")

            def _version(self):
                with server._lock:
                    held = server.hold_version
                    server.version_requests.append((time.monotonic(), held))
                if not held:
                    self._send(200, "text/javascript", VERSION_BODY)
                    return
                server._release.wait(HOLD_LIMIT)
                self.close_connection = True

        return Handler
