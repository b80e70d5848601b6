"""Serves the files of a folder, and nothing else, on 127.0.0.1 only, until Ctrl+C: the web page
of dotgold, for ./play --web and the browser tests. A file is sent in its gzip form (FILE.gz
beside it) to a browser that accepts gzip. Usage: serve_site.py FOLDER PORT (0: any free port).

What it serves is fixed when it starts: the regular files under FOLDER, by their paths. A
request names one of them exactly, or gets 404; one that cannot name a file at all (a NUL, a
DEL, a broken %-escape, not UTF-8) gets 400. Every answer carries the page's
Content-Security-Policy, the one its index.html names.

A client has a few seconds for each byte and a few more for a request's whole head; past that
its connection is closed. At most MAX_CONNECTIONS are open at once (fewer where this process may
have fewer descriptors): one more is told 503 and closed, and a full descriptor table pauses the
accepting instead of spinning on it."""
import errno
import html.parser
import http
import http.server
import io
import os
import re
import resource
import socket
import sys
import threading
import time
import urllib.parse

IDLE_SECONDS = 5
HEAD_SECONDS = 20
MAX_CONNECTIONS = 512
# Descriptors beside the connections': the listening socket, standard streams, a file being read.
SPARE_DESCRIPTORS = 64

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    # The browser compiles the program while it arrives only when it comes as application/wasm.
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".gz": "application/gzip",
}
BROKEN_ESCAPE = re.compile(r"%(?![0-9A-Fa-f]{2})")
# A quality value as HTTP writes it: 0 to 1, at most three decimals.
QUALITY = re.compile(r"q=(0(\.[0-9]{0,3})?|1(\.0{0,3})?)")


def site_files(folder):
    """The site's files, by the path a request names them with ("/page.js")."""
    files = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            if os.path.isfile(path) and not os.path.islink(path):
                files["/" + os.path.relpath(path, folder).replace(os.sep, "/")] = path
    if "/index.html" in files:
        files["/"] = files["/index.html"]
    return files


class PolicyFinder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.policy = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and (a.get("http-equiv") or "").lower() == "content-security-policy":
            self.policy = self.policy or a.get("content")


def page_policy(index):
    """The Content-Security-Policy the page names in its <meta>, with what only a header can
    say (that no other site may frame it); None when it names none."""
    finder = PolicyFinder()
    with open(index, encoding="utf-8") as f:
        finder.feed(f.read())
    if not finder.policy:
        return None
    return finder.policy.strip().rstrip(";") + "; frame-ancestors 'none'"


def requested_path(target):
    """The path a request's target names, or None when it names none that could be a file."""
    path = urllib.parse.urlsplit(target).path
    if BROKEN_ESCAPE.search(path):
        return None
    try:
        path = urllib.parse.unquote_to_bytes(path).decode("utf-8", "strict")
    except UnicodeDecodeError:
        return None
    if any(ord(c) < 0x20 or ord(c) == 0x7F for c in path):
        return None
    return path


def accepts_gzip(accept_encoding):
    """Whether an Accept-Encoding value takes gzip: named, or under "*", with a quality above 0.
    A coding named outright outweighs "*"; a quality that is no number refuses."""
    quality = {}
    for coding in accept_encoding.split(","):
        name, _, params = coding.partition(";")
        name = name.strip().lower()
        if not name:
            continue
        q = 1.0
        for param in params.split(";"):
            param = param.replace(" ", "").replace("\t", "").lower()
            if param.startswith("q="):
                q = float(param[2:]) if QUALITY.fullmatch(param) else 0.0
        quality[name] = q
    for name in ("gzip", "x-gzip", "*"):
        if name in quality:
            return quality[name] > 0
    return False


class HeadDeadline(io.RawIOBase):
    """The connection's bytes, each within IDLE_SECONDS of the one before, a request's whole head
    within HEAD_SECONDS of its start: a client that dribbles a byte now and then gets no more."""

    def __init__(self, connection):
        self.connection = connection
        self.deadline = None

    def start(self):
        self.deadline = time.monotonic() + HEAD_SECONDS

    def stop(self):
        self.deadline = None

    def readable(self):
        return True

    def readinto(self, buffer):
        wait = IDLE_SECONDS
        if self.deadline is not None:
            wait = min(wait, self.deadline - time.monotonic())
            if wait <= 0:
                raise TimeoutError("the request's head took too long")
        self.connection.settimeout(wait)
        return self.connection.recv_into(buffer)


class SiteHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A response goes in one write; nothing is held back for the client's acknowledgement.
    disable_nagle_algorithm = True
    files = {}
    paths = set()
    policy = None

    def setup(self):
        super().setup()
        self.reader = HeadDeadline(self.connection)
        self.rfile = io.BufferedReader(self.reader)

    def handle_one_request(self):
        self.reader.start()
        try:
            super().handle_one_request()
        except TimeoutError:
            self.close_connection = True
        finally:
            self.reader.stop()

    def parse_request(self):
        if not super().parse_request():
            return False
        self.reader.stop()  # the head is in: what is left to read has no deadline of its own
        # A method that is no word is a malformed request, not one this server lacks.
        if not re.fullmatch(r"[A-Z]+", self.command):
            self.send_error(400)
            return False
        return True

    def version_string(self):
        return "dotgold-site"

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        path = requested_path(self.path)
        if path is None:
            return self.respond(400)
        file = self.files.get(path)
        if file is None:
            return self.respond(404)
        headers = {"Content-Type": TYPES.get(os.path.splitext(file)[1], "application/octet-stream")}
        packed = file + ".gz" if file + ".gz" in self.paths else None
        if packed:
            headers["Vary"] = "Accept-Encoding"
            if accepts_gzip(self.headers.get("Accept-Encoding", "")):
                file = packed
                headers["Content-Encoding"] = "gzip"
        try:
            with open(file, "rb") as f:
                body = f.read()
        except OSError:
            return self.respond(404)
        headers["Cache-Control"] = "no-cache"
        self.respond(200, headers, body, send_body)

    def respond(self, status, headers={}, body=b"", send_body=True):
        """The whole response, head and body, in one write."""
        lines = [f"{self.protocol_version} {status} {http.HTTPStatus(status).phrase}",
                 f"Server: {self.version_string()}", f"Date: {self.date_time_string()}"]
        lines += [f"{name}: {value}" for name, value in headers.items()]
        lines.append(f"Content-Length: {len(body)}")
        if self.policy:
            lines.append(f"Content-Security-Policy: {self.policy}")
        if self.close_connection:
            lines.append("Connection: close")
        head = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
        self.wfile.write(head + body if send_body else head)

    def log_message(self, format, *args):
        pass  # a line per request, or per idle connection closed, is no news for the player


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128

    def __init__(self, *args, max_connections, **kwargs):
        self.max_connections = max_connections
        self.open_connections = 0
        self.count_lock = threading.Lock()
        super().__init__(*args, **kwargs)

    def get_request(self):
        try:
            return super().get_request()
        except OSError as e:
            # Out of descriptors or memory: the waiting client stays in the queue, and the
            # listening socket stays readable; wait for a connection to end rather than spin.
            if e.errno in (errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM):
                time.sleep(0.1)
            raise

    def process_request(self, request, client_address):
        with self.count_lock:
            full = self.open_connections >= self.max_connections
            if not full:
                self.open_connections += 1
        if full:
            try:
                request.sendall(b"HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\n"
                                b"Content-Length: 0\r\nConnection: close\r\n\r\n")
            except OSError:
                pass
            self.shutdown_request(request)
            return
        super().process_request(request, client_address)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            with self.count_lock:
                self.open_connections -= 1

    def handle_error(self, request, client_address):
        # A connection the browser dropped half-way is no news; anything else is one line.
        error = sys.exc_info()[1]
        if not isinstance(error, (ConnectionError, TimeoutError)):
            print(f"play: a request from {client_address[0]} failed: {error!r}", file=sys.stderr)


def connections_allowed():
    """MAX_CONNECTIONS, with the descriptors they need where the system lets this process have
    them; fewer where it does not."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = MAX_CONNECTIONS + SPARE_DESCRIPTORS
    if soft != resource.RLIM_INFINITY and soft < wanted:
        raised = wanted if hard == resource.RLIM_INFINITY else min(wanted, hard)
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (raised, hard))
            soft = raised
        except (ValueError, OSError):
            pass
    if soft == resource.RLIM_INFINITY:
        return MAX_CONNECTIONS
    return max(1, min(MAX_CONNECTIONS, soft - SPARE_DESCRIPTORS))


def port_of(text):
    if not re.fullmatch(r"[0-9]{1,5}", text) or int(text) > 65535:
        sys.exit(f"play: the port must be a number from 1 to 65535 (0: any free one), not {text}")
    return int(text)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve_site.py FOLDER PORT")
    folder, port = sys.argv[1], port_of(sys.argv[2])
    if not os.path.isfile(os.path.join(folder, "index.html")):
        what = "no index.html in" if os.path.isdir(folder) else "no such folder as"
        sys.exit(f"play: {what} {folder}: the site is built by cmake --build --preset web")
    files = site_files(folder)
    handler = type("Handler", (SiteHandler,), {
        "files": files, "paths": set(files.values()), "policy": page_policy(files["/index.html"])})
    try:
        server = SiteServer(("127.0.0.1", port), handler, max_connections=connections_allowed())
    except OSError as e:
        sys.exit(f"play: cannot serve on 127.0.0.1:{port}: {e.strerror} (another port: ./play --web PORT)")
    print(f"dotgold is at http://127.0.0.1:{server.server_address[1]}/ (open it in a web browser; "
          "Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
