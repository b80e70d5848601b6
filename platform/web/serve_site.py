"""Serves the files of a folder, and nothing else, on 127.0.0.1 only, until Ctrl+C: the web page
of dotgold, for play-web and the browser tests. A file is sent in its gzip form (FILE.gz beside
it) to a browser that accepts gzip. Usage: serve_site.py FOLDER PORT (0: any free port).

What it serves is fixed when it starts: the regular files under FOLDER, by their paths. A
request names one of them exactly, or gets 404; one that cannot name a file at all (a NUL, a
broken %-escape, not UTF-8) gets 400. A connection that sends nothing for a few seconds is
closed."""
import http.server
import os
import re
import sys
import urllib.parse

IDLE_SECONDS = 5

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    # The browser compiles the program while it arrives only when it comes as application/wasm.
    ".wasm": "application/wasm",
    ".gz": "application/gzip",
}
BROKEN_ESCAPE = re.compile(r"%(?![0-9A-Fa-f]{2})")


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


class SiteHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = IDLE_SECONDS
    files = {}
    paths = set()

    def parse_request(self):
        if not super().parse_request():
            return False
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
            return self.refuse(400)
        file = self.files.get(path)
        if file is None:
            return self.refuse(404)
        headers = {"Content-Type": TYPES.get(os.path.splitext(file)[1], "application/octet-stream")}
        packed = file + ".gz" if file + ".gz" in self.paths else None
        if packed:
            headers["Vary"] = "Accept-Encoding"
            if self.accepts_gzip():
                file = packed
                headers["Content-Encoding"] = "gzip"
        try:
            with open(file, "rb") as f:
                body = f.read()
        except OSError:
            return self.refuse(404)
        self.send_response(200)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def accepts_gzip(self):
        for coding in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = coding.strip().partition(";")
            if name.strip().lower() in ("gzip", "*") and params.replace(" ", "") != "q=0":
                return True
        return False

    def refuse(self, status):
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, format, *args):
        pass  # a line per request, or per idle connection closed, is no news for the player


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A connection the browser dropped half-way is no news; anything else is one line.
        error = sys.exc_info()[1]
        if not isinstance(error, ConnectionError):
            print(f"play: a request from {client_address[0]} failed: {error!r}", file=sys.stderr)


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    files = site_files(folder)
    handler = type("Handler", (SiteHandler,), {"files": files, "paths": set(files.values())})
    try:
        server = SiteServer(("127.0.0.1", port), handler)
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
