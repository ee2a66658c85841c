#!/usr/bin/env python3
"""The board's --page against the page's own server (web/serve.mjs) over one small page and
its build-time copies: for each file and each Accept-Encoding, the same status, type, caching,
tag, Vary and encoding, and the same bytes once unpacked; the same 304 for a known tag. One
file changed after its copies were made goes as gzip made on the spot from both.
Usage: page_check.py TEGULARIS_BOARD SERVE_MJS"""
import gzip
import http.client
import os
import shutil
import signal
import subprocess
import sys
import tempfile

board, serve = sys.argv[1], sys.argv[2]
SKIPPED = 77
node = shutil.which("node")
if node is None:
    print("no node: the page's own server cannot be run")
    sys.exit(SKIPPED)

HEADERS = ("content-type", "cache-control", "etag", "vary", "content-encoding")
FILES = {
    "index.html": b"<!doctype html><title>page</title>" + b"<p>tiles</p>" * 200,
    "game.js": b"export const tiles = [" + b"1, 2, 3, " * 500 + b"];\n",
    "sw.js": b"self.addEventListener('fetch', () => {});\n" * 40,
    "game.wasm": bytes(range(256)) * 40,
    "tegularis.webmanifest": b'{"name": "page"}\n',
    "icon.png": b"\x89PNG\r\n\x1a\n" + bytes(500),
    "notes.bin": b"\x00\x01" * 100,
}
ENCODINGS = ["", "gzip", "br", "gzip, deflate, br", "br;q=0, gzip", "GZIP", "gzip;q=0"]
failures = []


def start(command, read_address):
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    first = process.stdout.readline().strip()
    address = read_address(first)
    if address is None:
        process.kill()
        sys.exit(f"{command[0]}: first line {first!r}: {process.stderr.read()}")
    return process, int(address.rstrip("/").rsplit(":", 1)[1])


def get(port, path, method="GET", **headers):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request(method, path, headers=headers)
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response.status, {h: response.getheader(h) for h in HEADERS}, body


def unpacked(headers, body):
    return gzip.decompress(body) if headers["content-encoding"] == "gzip" else body


with tempfile.TemporaryDirectory() as work:
    page = f"{work}/page"
    os.mkdir(page)
    for name, content in FILES.items():
        with open(f"{page}/{name}", "wb") as f:
            f.write(content)
    subprocess.run([node, serve, "--precompress", page, f"{page}-compressed"], check=True)
    with open(f"{page}/game.js", "ab") as f:  # its copies are now of another version
        f.write(b"// changed\n")

    processes = []
    try:
        theirs, their_port = start([node, serve, page, "0", f"{page}-compressed"],
                                   lambda line: line if line.startswith("http://127.0.0.1:") else None)
        processes.append(theirs)
        ours, our_port = start([board, "--listen", "127.0.0.1:0", "--data", f"{work}/data", "--page", page],
                               lambda line: line[len("listening on "):] if line.startswith("listening on ") else None)
        processes.append(ours)

        for path in ["/", *("/" + name for name in FILES), "/missing.js"]:
            for encoding in ENCODINGS:
                what = f"{path} with Accept-Encoding {encoding!r}"
                asked = {"Accept-Encoding": encoding} if encoding else {}
                want = get(their_port, path, **asked)
                got = get(our_port, path, **asked)
                if got[:2] != want[:2]:
                    failures.append(f"{what}: {got[:2]}, not {want[:2]}")
                elif unpacked(got[1], got[2]) != unpacked(want[1], want[2]):
                    failures.append(f"{what}: another body")
                elif got[1]["content-encoding"] == "br" and got[2] != want[2]:
                    failures.append(f"{what}: not the build's brotli copy")
                if want[0] == 200:
                    head = get(our_port, path, "HEAD", **asked)
                    if head[:2] != got[:2] or head[2]:
                        failures.append(f"{what}: HEAD gives {head[:2]} and {len(head[2])} bytes")
                    again = {**asked, "If-None-Match": f'"other", {want[1]["etag"]}'}
                    want_304, got_304 = get(their_port, path, **again), get(our_port, path, **again)
                    if got_304[:2] != want_304[:2] or want_304[0] != 304:
                        failures.append(f"{what}, its tag known: {got_304[:2]}, not {want_304[:2]}")
        # The copies are sent only for the very file they were made from.
        status, headers, _ = get(our_port, "/game.js", **{"Accept-Encoding": "br, gzip"})
        if headers["content-encoding"] != "gzip":
            failures.append(f"a stale brotli copy was sent: {headers}")
        status, headers, _ = get(our_port, "/sw.js", **{"Accept-Encoding": "br"})
        if (headers["content-encoding"], headers["cache-control"]) != ("br", "no-cache"):
            failures.append(f"the service worker: {headers}")
    finally:
        for process in processes:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=30)

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print("all good")
