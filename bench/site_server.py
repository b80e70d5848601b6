"""The page's server (platform/web/serve_site.py) on this machine's loopback: how long a second
request takes on a kept-alive connection, and how long a normal request takes while 300 slow
clients hold connections open, each having sent part of a request's head. A person runs it:

    python3 bench/site_server.py SITE [RUNS] [SERVE_SITE_PY]

(e.g. build/web/site 50). Prints the median and the range of each."""
import os
import socket
import statistics
import subprocess
import sys
import time

site = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
script = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "..",
                                                            "platform", "web", "serve_site.py")
REQUEST = b"GET /page.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n"


def read_response(s):
    answer = b""
    while True:
        part = s.recv(65536)
        if not part:
            raise ConnectionError("closed before the whole answer")
        answer += part
        head, sep, body = answer.partition(b"\r\n\r\n")
        if sep:
            length = [l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")]
            if len(body) >= int(length[0].split(b":")[1]):
                return answer


def milliseconds(figures):
    return (f"{statistics.median(figures):.2f} ms ({min(figures):.2f} to {max(figures):.2f}), "
            f"{len(figures)} runs")


server = subprocess.Popen([sys.executable, script, site, "0"], stdout=subprocess.PIPE, text=True)
try:
    port = int(server.stdout.readline().split("http://127.0.0.1:")[1].split("/")[0])
    second = []
    for _ in range(runs):
        with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
            s.sendall(REQUEST)
            read_response(s)
            start = time.perf_counter()
            s.sendall(REQUEST)
            read_response(s)
            second.append((time.perf_counter() - start) * 1000)
    print("the second request on a kept-alive connection: " + milliseconds(second))

    slow = []
    try:
        for _ in range(300):
            s = socket.create_connection(("127.0.0.1", port), timeout=10)
            s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
            slow.append(s)
        normal = []
        for _ in range(min(runs, 20)):
            start = time.perf_counter()
            with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
                s.sendall(REQUEST)
                read_response(s)
            normal.append((time.perf_counter() - start) * 1000)
        print("a request on a new connection while 300 slow ones are held: " + milliseconds(normal))
    finally:
        for s in slow:
            s.close()
finally:
    server.terminate()
    server.wait()
