"""Makes the site's service worker from service_worker.js: the files it keeps, by their paths
in the site, and the release's mark, the first 16 hex digits of a SHA-256 over those files'
paths and bytes (any change to any of them makes a new worker, which replaces the old files).

Usage: site_worker.py TEMPLATE OUT SITE FILE... (FILE: a path in SITE; "index.html" is kept as
the site's folder, "./", the address the page is opened by)"""
import hashlib
import json
import os
import sys


def main():
    template, out, site, *files = sys.argv[1:]
    mark = hashlib.sha256()
    for file in files:
        with open(os.path.join(site, file), "rb") as f:
            body = f.read()
        mark.update(file.encode() + b"\0" + str(len(body)).encode() + b"\0" + body)
    kept = ["./" if file == "index.html" else file for file in files]
    with open(template, encoding="utf-8") as f:
        worker = f.read()
    for placeholder in ("'@RELEASE@'", "@FILES@"):
        if placeholder not in worker:
            sys.exit(f"site_worker: no {placeholder} in {template}")
    worker = worker.replace("'@RELEASE@'", json.dumps(mark.hexdigest()[:16]))
    worker = worker.replace("@FILES@", json.dumps(kept))
    with open(out, "w", encoding="utf-8") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
