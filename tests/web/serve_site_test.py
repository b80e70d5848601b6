"""The page's server (platform/web/serve_site.py), run as ./play --web runs it, over real
sockets: the site's files and nothing else, their gzip forms to a client that takes gzip, the
page's policy on every answer, a 4xx and no traceback for a malformed request, 127.0.0.1 only,
idle, slow and surplus connections closed without starving anyone else; and ./play --web's words
for a port or a folder it cannot serve.

Usage: serve_site_test.py SERVE_SITE_PY PLAY"""
import gzip
import importlib.util
import os
import resource
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PLAY = sys.argv.pop(2) if len(sys.argv) > 2 else None
SERVER = sys.argv.pop(1) if len(sys.argv) > 1 else None
POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"
INDEX = (b'<!DOCTYPE html><meta http-equiv="Content-Security-Policy" content="' +
         POLICY.encode() + b'">page')


def server_module():
    found = importlib.util.spec_from_file_location("serve_site", SERVER)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def start_server(site, limit=None):
    """serve_site.py on SITE at a free port, with at most LIMIT descriptors: (process, port)."""
    def limited():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    server = subprocess.Popen([sys.executable, SERVER, site, "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True,
                              preexec_fn=limited if limit else None)
    line = server.stdout.readline()
    return server, int(line.split("http://127.0.0.1:")[1].split("/")[0])


def cpu_seconds(pid):
    """The user and system time a process has used."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def received(s):
    """What the server has sent on this connection so far, without waiting: None for nothing
    yet, b"" once it has closed it."""
    s.setblocking(False)
    try:
        return s.recv(65536)
    except BlockingIOError:
        return None
    except ConnectionError:
        return b""
    finally:
        s.setblocking(True)


def exchange(port, request, host="127.0.0.1"):
    """Sends raw request bytes; the whole answer, up to the server's closing or 10 s."""
    with socket.create_connection((host, port), timeout=10) as s:
        s.sendall(request)
        answer = b""
        while True:
            try:
                part = s.recv(65536)
            except socket.timeout:
                break
            if not part:
                break
            answer += part
            head, _, body = answer.partition(b"\r\n\r\n")
            length = [l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")]
            if length and len(body) >= int(length[0].split(b":")[1]):
                break
        return answer


def status_of(answer):
    return int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/") else None


class ServeSite(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        site = os.path.join(cls.folder.name, "site")
        os.makedirs(os.path.join(site, "font"))
        cls.files = {"index.html": INDEX, "page.js": b"'use strict';" * 50,
                     "font/cp437-8x16.font": bytes(range(256)) * 18}
        for name, body in cls.files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(body)
            with gzip.open(os.path.join(site, name + ".gz"), "wb") as f:
                f.write(body)
        with open(os.path.join(cls.folder.name, "secret"), "wb") as f:
            f.write(b"outside the site")
        os.symlink(os.path.join(cls.folder.name, "secret"), os.path.join(site, "link"))
        cls.site = site
        cls.server, cls.port = start_server(site)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        _, said = cls.server.communicate(timeout=10)
        cls.folder.cleanup()
        # Nothing any request did threw a traceback onto the player's terminal.
        assert "Traceback" not in said, said

    def get(self, target, headers=b""):
        return exchange(self.port, b"GET " + target + b" HTTP/1.1\r\nHost: x\r\n" + headers +
                        b"Connection: close\r\n\r\n")

    def test_serves_the_sites_files_and_their_gzip_forms(self):
        for target, name in [(b"/", "index.html"), (b"/page.js", "page.js"),
                             (b"/font/cp437-8x16.font", "font/cp437-8x16.font"),
                             (b"/page%2Ejs", "page.js")]:
            with self.subTest(target=target):
                plain = self.get(target)
                self.assertEqual(status_of(plain), 200)
                self.assertTrue(plain.endswith(self.files[name]))
                self.assertNotIn(b"Content-Encoding", plain)
                packed = self.get(target, b"Accept-Encoding: br, gzip;q=0.8\r\n")
                self.assertEqual(status_of(packed), 200)
                self.assertIn(b"\r\nContent-Encoding: gzip\r\n", packed)
                self.assertEqual(gzip.decompress(packed.partition(b"\r\n\r\n")[2]),
                                 self.files[name])
        refused = self.get(b"/page.js", b"Accept-Encoding: gzip;q=0\r\n")
        self.assertNotIn(b"Content-Encoding", refused)
        self.assertTrue(refused.endswith(self.files["page.js"]))

    def test_gzip_only_where_the_client_takes_it(self):
        accepts_gzip = server_module().accepts_gzip
        for value, gzip_taken in [
            ("gzip", True), ("GZIP", True), ("x-gzip", True), ("br, gzip;q=0.8", True),
            ("*", True), ("gzip;q=1.000", True), ("gzip; q=0.001", True), ("", False),
            ("br", False), ("identity", False), ("gzip;q=0", False), ("gzip;q=0.0", False),
            ("gzip; Q=0.000", False), ("gzip;q=0, *", False), ("*;q=0", False),
            ("*;q=0, gzip", True), ("gzip;q=x", False), ("gzip;q=2", False),
            ("gzip;q=0.0001", False),
        ]:
            with self.subTest(accept_encoding=value):
                self.assertEqual(accepts_gzip(value), gzip_taken)

    def test_the_pages_policy_on_every_answer(self):
        for target in [b"/", b"/page.js", b"/nothing"]:
            with self.subTest(target=target):
                head = self.get(target).partition(b"\r\n\r\n")[0].decode()
                self.assertIn("\r\nContent-Security-Policy: " + POLICY +
                              "; frame-ancestors 'none'\r\n", head)

    def test_head_is_the_head_of_get_with_no_body(self):
        # A HEAD, then a GET, on one connection: the GET's answer starts right after the HEAD's
        # head, which names the length the GET's body has.
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
            s.sendall(b"HEAD /page.js HTTP/1.1\r\nHost: x\r\n\r\n"
                      b"GET /page.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            answer = b""
            while part := s.recv(65536):
                answer += part
        head, _, rest = answer.partition(b"\r\n\r\n")
        self.assertEqual(status_of(head), 200)
        self.assertIn(b"\r\nContent-Length: %d" % len(self.files["page.js"]), head)
        self.assertTrue(rest.startswith(b"HTTP/1.1 200 "), rest[:40])
        self.assertTrue(rest.endswith(b"\r\n\r\n" + self.files["page.js"]))

    def test_anything_else_is_a_4xx(self):
        cases = [
            (b"/%00", 400), (b"/page.js%00", 400), (b"/%zz", 400), (b"/%e", 400),
            (b"/%7f", 400), (b"/page.js\x7f", 400), (b"/%1b", 400),
            (b"/%ff", 400), (b"/\x00", 400), (b"/../secret", 404), (b"/%2e%2e/secret", 404),
            (b"/font/../../secret", 404), (b"/font/", 404), (b"/font", 404), (b"/link", 404),
            (b"/nothing", 404), (b"//etc/passwd", 404), (b"/index.html/", 404),
        ]
        for target, status in cases:
            with self.subTest(target=target):
                self.assertEqual(status_of(self.get(target)), status)
        # (A request line that names no HTTP version is answered as HTTP/0.9 was: no status
        # line, the error page alone.)
        for request in [b"\x00\x01 / HTTP/1.1\r\n\r\n", b"GET /" + b"a" * 70000 + b" HTTP/1.1\r\n\r\n",
                        b"GET / HTTP/1.1\r\nHost\x00: x\r\n" + b"X: y\r\n" * 200 + b"\r\n"]:
            with self.subTest(request=request[:20]):
                status = status_of(exchange(self.port, request))
                self.assertTrue(status and 400 <= status < 500, status)

    def test_listens_on_127_0_0_1_alone(self):
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.2", self.port), timeout=5).close()

    def test_closes_an_idle_connection(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            start = time.monotonic()
            self.assertEqual(s.recv(1), b"")  # closed by the server, having sent nothing
            self.assertLess(time.monotonic() - start, 20)

    def test_closes_a_connection_whose_head_dribbles(self):
        # A byte a second keeps the connection from being idle; its head never ends.
        head_seconds = server_module().HEAD_SECONDS
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            s.sendall(b"GET / HTTP/1.1\r\n")
            start = time.monotonic()
            closed = False
            while not closed and time.monotonic() - start < 3 * head_seconds:
                time.sleep(1)
                try:
                    s.sendall(b"X")
                    closed = received(s) == b""
                except OSError:
                    closed = True
            self.assertTrue(closed, "the server still waits for the head")
            self.assertGreaterEqual(time.monotonic() - start, head_seconds - 1)

    def test_serves_a_request_while_300_slow_ones_are_held(self):
        # Each slow client sends a byte of its head every second, within the server's idle
        # deadline, from the moment it is open: a busy machine may take seconds to open the 300,
        # and the first must be held all the while.
        slow = []
        feeding = threading.Event()
        feeding.set()

        def feed():
            while feeding.is_set():
                for s in list(slow):
                    s.sendall(b"X")
                time.sleep(1)

        feeder = threading.Thread(target=feed)
        feeder.start()
        try:
            for _ in range(300):
                s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
                s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
                slow.append(s)
            before = cpu_seconds(self.server.pid)
            start = time.monotonic()
            answer = self.get(b"/page.js")
            self.assertEqual(status_of(answer), 200)
            self.assertTrue(answer.endswith(self.files["page.js"]))
            time.sleep(1)
            feeding.clear()
            feeder.join()
            # Held the while, and the server idle the while, not spinning.
            self.assertEqual([received(s) for s in slow], [None] * len(slow))
            self.assertLess(cpu_seconds(self.server.pid) - before, (time.monotonic() - start) / 2)
        finally:
            feeding.clear()
            feeder.join()
            for s in slow:
                s.close()


class ServeSiteWithFewDescriptors(unittest.TestCase):
    """The system lets the server have 128 descriptors: twice as many clients as it can hold are
    told 503, the server does not spin, and once they are gone it serves again."""

    def test_refuses_what_it_cannot_hold_and_serves_again(self):
        with tempfile.TemporaryDirectory() as site:
            with open(os.path.join(site, "index.html"), "wb") as f:
                f.write(INDEX)
            server, port = start_server(site, limit=128)
            held = []
            try:
                before = cpu_seconds(server.pid)
                start = time.monotonic()
                for _ in range(256):
                    s = socket.create_connection(("127.0.0.1", port), timeout=30)
                    s.sendall(b"GET / HTTP/1.1\r\n")
                    held.append(s)
                time.sleep(1)
                answers = [received(s) for s in held]
                refused = [a for a in answers if a is not None]
                self.assertEqual(len(refused), 256 - 64)  # 128 descriptors, 64 of them spare
                for a in refused:
                    self.assertTrue(a.startswith(b"HTTP/1.1 503 "), a)
                self.assertLess(cpu_seconds(server.pid) - before, (time.monotonic() - start) / 2)
                for s in held:
                    s.close()
                held = []
                time.sleep(1)
                self.assertEqual(status_of(exchange(port, b"GET / HTTP/1.1\r\nHost: x\r\n"
                                                          b"Connection: close\r\n\r\n")), 200)
            finally:
                for s in held:
                    s.close()
                server.terminate()
                _, said = server.communicate(timeout=10)
            self.assertNotIn("Traceback", said)


class PlayWebSays(unittest.TestCase):
    """What ./play --web and the server say, in one line, for what they cannot serve."""

    def test_a_port_out_of_range_and_a_missing_site(self):
        missing = os.path.join(tempfile.gettempdir(), "no-such-site-folder")
        for command, said in [
            ([PLAY, "--web", "70000"], "play: the port must be a number from 1 to 65535"),
            ([PLAY, "--web", "http"], "play: the port must be a number from 1 to 65535"),
            ([sys.executable, SERVER, missing, "0"], "play: no such folder as " + missing),
        ]:
            with self.subTest(command=command[1:]):
                run = subprocess.run(command, capture_output=True, text=True, timeout=60)
                self.assertNotEqual(run.returncode, 0)
                self.assertEqual(run.stdout, "")
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertTrue(run.stderr.startswith(said), run.stderr)


if __name__ == "__main__":
    unittest.main()
