#!/usr/bin/env python3
"""The board killed under load: SIGKILL in the middle of a load of submissions, a few times
over on the same data; after each restart every entry acknowledged (200 or 201) is on the
board with its figures, and at the end the database holds no half-written entry (every
stored run proves again to its stored figures: `tegularis-board recheck`) and, with SQLite,
opens without repair (`PRAGMA integrity_check`, `PRAGMA foreign_key_check`). Loopback only,
bounded in count and time. Prints one line for each back end.
Usage: kill_trial.py TEGULARIS_BOARD ROUTES_DIR [POSTGRES_TEST_SERVE]"""
import http.client
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

board_program, routes = sys.argv[1:3]
serve_program = sys.argv[3] if len(sys.argv) > 3 else None
KILLS = 4
CLIENTS = 16
DEADLINE = time.monotonic() + 240
failures = []


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    failures.append(what)


ROUTES = []
for goal in range(20):
    with open(os.path.join(routes, "goal-%02d.txt" % goal), encoding="utf-8") as route:
        ROUTES.append("".join(line for line in route if line.strip() and not line.startswith("#")))


def run_body(n):
    """Run n, as the load makes them: route n % 20 behind 16 passes idle or holding Left."""
    bits = n // 20
    prefix = "".join("left\n" if bits >> p & 1 else ".\n" for p in range(16))
    player = n % 50
    return {"run": prefix + ROUTES[n % 20], "name": "killed %d" % player, "key": "%032x" % (0x4B111 + player)}


class Board:
    def __init__(self, store_args):
        self.process = subprocess.Popen([board_program, "--listen", "127.0.0.1:0", "--rate", "1000000"] + store_args,
                                        stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().strip()
        if not first.startswith("listening on http://127.0.0.1:"):
            sys.exit("the board did not start: " + first)
        self.port = int(first.rstrip("/").rsplit(":", 1)[1])

    def ask(self, method, path, body=None):
        """(status, JSON answer), or (0, None) when the board did not answer."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        try:
            data = json.dumps(body) if body is not None else None
            connection.request(method, path, body=data, headers={"Content-Type": "application/json"} if data else {})
            answer = connection.getresponse()
            return answer.status, json.loads(answer.read() or b"null")
        except (OSError, http.client.HTTPException):
            return 0, None
        finally:
            connection.close()


def trial(name, store_args, sqlite_file=None):
    next_run = [0]
    lock = threading.Lock()
    acknowledged = {}  # entry id -> (run number, the answer)
    sent = 0
    for kill in range(KILLS):
        board = Board(store_args)
        # Every entry acknowledged before the earlier kills is there, as it was answered.
        for entry_id, (n, answer) in acknowledged.items():
            status, stored = board.ask("GET", "/api/runs/" + entry_id)
            if status != 200 or any(stored.get(k) != answer[k] for k in ("name", "goal_id", "total_score", "play_frames", "passes")):
                fail("%s: run %d, acknowledged as %s, is not on the board after a kill (%d)" % (name, n, entry_id, status))
        stop = threading.Event()

        def client():
            nonlocal sent
            while not stop.is_set() and time.monotonic() < DEADLINE:
                with lock:
                    n = next_run[0]
                    next_run[0] += 1
                    sent += 1
                status, answer = board.ask("POST", "/api/runs", run_body(n))
                if status in (200, 201):
                    with lock:
                        acknowledged[answer["id"]] = (n, answer)
                elif status != 0:
                    fail("%s: run %d answered %d (%s)" % (name, n, status, answer))

        clients = [threading.Thread(target=client) for _ in range(CLIENTS)]
        for c in clients:
            c.start()
        time.sleep(random.uniform(1.0, 2.5))
        board.process.send_signal(signal.SIGKILL)
        board.process.wait()
        stop.set()
        for c in clients:
            c.join()
        if sqlite_file is not None:
            check_sqlite(name, sqlite_file)

    # The last restart: everything acknowledged is there, and every stored run proves again.
    board = Board(store_args)
    missing = 0
    for entry_id, (n, answer) in acknowledged.items():
        status, stored = board.ask("GET", "/api/runs/" + entry_id)
        missing += status != 200 or stored["total_score"] != answer["total_score"]
    if missing:
        fail("%s: %d acknowledged entries missing after the last restart" % (name, missing))
    board.process.terminate()
    board.process.wait(timeout=60)
    recheck = subprocess.run([board_program] + store_args + ["recheck"], capture_output=True, text=True, timeout=300)
    if recheck.returncode != 0:
        fail("%s: recheck: %s %s" % (name, recheck.stdout.strip(), recheck.stderr.strip()))
    print("kill trial, %s: %d kills under a load of %d clients, %d runs sent, %d acknowledged, all %s after "
          "restarts; %s%s" % (
              name, KILLS, CLIENTS, sent, len(acknowledged), "there" if not missing else "NOT there",
              recheck.stderr.strip().replace("tegularis-board: ", "recheck: "),
              "; integrity_check ok, foreign_key_check ok" if sqlite_file else ""))


def check_sqlite(name, path):
    """The database as the killed board left it opens and checks clean (its log replayed as
    any opening does: no repair)."""
    db = sqlite3.connect(path)
    try:
        integrity = db.execute("PRAGMA integrity_check").fetchall()
        keys = db.execute("PRAGMA foreign_key_check").fetchall()
        if integrity != [("ok",)]:
            fail("%s: integrity_check after a kill: %s" % (name, integrity[:5]))
        if keys:
            fail("%s: foreign_key_check after a kill: %s" % (name, keys[:5]))
    finally:
        db.close()


with tempfile.TemporaryDirectory() as folder:
    trial("SQLite", ["--data", folder], os.path.join(folder, "board.sqlite3"))
if serve_program:
    server = subprocess.Popen([serve_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    if not url.startswith("postgresql://"):
        sys.exit("no test database: " + url)
    trial("PostgreSQL", ["--database", url])
    server.stdin.close()
    server.wait(timeout=60)
if time.monotonic() > DEADLINE:
    fail("the trial ran out of time")
sys.exit(1 if failures else 0)
