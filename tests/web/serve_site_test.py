"""The page's server (platform/web/serve_site.py), run as play-web runs it, over real sockets:
the site's files and nothing else, their gzip forms to a client that takes gzip, a 4xx and no
traceback for a malformed request, 127.0.0.1 only, idle connections closed.

Usage: serve_site_test.py SERVE_SITE_PY"""
import gzip
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVER = sys.argv.pop(1) if len(sys.argv) > 1 else None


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
        cls.files = {"index.html": b"<!DOCTYPE html>page", "page.js": b"'use strict';" * 50,
                     "font/cp437-8x16.font": bytes(range(256)) * 18}
        for name, body in cls.files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(body)
            with gzip.open(os.path.join(site, name + ".gz"), "wb") as f:
                f.write(body)
        with open(os.path.join(cls.folder.name, "secret"), "wb") as f:
            f.write(b"outside the site")
        os.symlink(os.path.join(cls.folder.name, "secret"), os.path.join(site, "link"))
        cls.server = subprocess.Popen([sys.executable, SERVER, site, "0"], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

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

    def test_anything_else_is_a_4xx(self):
        cases = [
            (b"/%00", 400), (b"/page.js%00", 400), (b"/%zz", 400), (b"/%e", 400),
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


if __name__ == "__main__":
    unittest.main()
