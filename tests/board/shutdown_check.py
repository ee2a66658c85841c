#!/usr/bin/env python3
"""SIGTERM with a submission in hand: the board stops taking connections at once, still
answers the submission it was reading, exits 0, and the entry it acknowledged is there when
it starts again. The order is made sure of, not waited for: the request's headers are in
(the board's "100 Continue" says so) before the signal, and its body goes only once new
connections are refused.
Usage: shutdown_check.py TEGULARIS_BOARD ROUTES_DIR"""
import json
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

board, routes = sys.argv[1], sys.argv[2]
KEY = "0123456789abcdef0123456789abcdef"
DEADLINE_S = 30


def start(data):
    process = subprocess.Popen([board, "--listen", "127.0.0.1:0", "--data", data],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    first = process.stdout.readline().strip()
    if not first.startswith("listening on http://127.0.0.1:"):
        process.kill()
        sys.exit(f"first line: {first!r}: {process.stderr.read()}")
    return process, int(first.rstrip("/").rsplit(":", 1)[1])


def read_until(sock, marker, buffer=b""):
    while marker not in buffer:
        chunk = sock.recv(65536)
        if not chunk:
            break
        buffer += chunk
    return buffer


def refused(port):
    """A connection the board will not take: refused, or reset when it arrived just as the
    board shut its listening socket."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return False
    except (ConnectionRefusedError, ConnectionResetError, socket.timeout):
        return True


with tempfile.TemporaryDirectory() as work:
    process, port = start(f"{work}/data")
    try:
        with open(f"{routes}/goal-07.txt") as route:
            body = json.dumps({"run": route.read(), "name": "ada", "key": KEY}).encode()
        sock = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE_S)
        sock.sendall(b"POST /api/runs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     b"Expect: 100-continue\r\nContent-Length: %d\r\n\r\n" % len(body))
        continued = read_until(sock, b"\r\n\r\n")
        if not continued.startswith(b"HTTP/1.1 100"):
            sys.exit(f"no 100 Continue: {continued!r}")

        process.send_signal(signal.SIGTERM)
        until = time.monotonic() + DEADLINE_S
        while not refused(port):
            if time.monotonic() > until:
                sys.exit("still taking connections after SIGTERM")
            time.sleep(0.02)

        sock.sendall(body)
        answer = read_until(sock, b"}")
        sock.close()
        head, _, text = answer.partition(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 201"):
            sys.exit(f"the submission in hand: {answer!r}")
        entry = json.loads(text)
        status = process.wait(timeout=DEADLINE_S)
        if status != 0:
            sys.exit(f"exit status {status} after SIGTERM: {process.stderr.read()}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    # Acknowledged, so kept.
    process, port = start(f"{work}/data")
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/api/runs/{entry['id']}", timeout=DEADLINE_S) as reply:
            kept = json.load(reply)
        if kept["play_frames"] != entry["play_frames"] or kept["name"] != "ada":
            sys.exit(f"the entry after a restart: {kept}, not {entry}")
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=DEADLINE_S)
print("all good")
