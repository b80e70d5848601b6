"""Serves a folder of static files on 127.0.0.1 only, as any static file server would, until
Ctrl+C: the web page of dotgold, for play-web. Usage: serve_site.py FOLDER PORT"""
import functools
import http.server
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    # The browser compiles the program while it arrives only when it comes as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm"}

    def log_message(self, format, *args):
        pass  # a line per request is no news for the player


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(SiteHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        sys.exit(f"play: cannot serve on 127.0.0.1:{port}: {e.strerror} (another port: ./play --web PORT)")
    print(f"dotgold is at http://127.0.0.1:{port}/ (open it in a web browser; Ctrl+C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
