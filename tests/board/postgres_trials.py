#!/usr/bin/env python3
"""The board over a private PostgreSQL, driven over HTTP on 127.0.0.1 only, bounded in count
and time. "restart": the database stopped, then crashed, under a load of submissions; the
board answers 503 with Retry-After while it is gone, carries on by itself when it is back, and
every entry it acknowledged is there. "two-servers": two boards over one database taking the
same runs at the same moment; one entry each run, and both boards give the same ranks.
Usage: postgres_trials.py restart|two-servers TEGULARIS_BOARD POSTGRES_TEST_SERVE ROUTES_DIR"""
import json
import os
import queue
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

trial, board_program, serve_program, routes = sys.argv[1:5]
DEADLINE = time.monotonic() + 150
failures = []


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    failures.append(what)


def runs(variants):
    """Distinct runs of every goal: the route with a few idle passes on the title menu first."""
    made = []
    for goal in range(20):
        with open(os.path.join(routes, "goal-%02d.txt" % goal), encoding="utf-8") as route:
            text = route.read()
        for idle in range(1, variants + 1):
            made.append({"goal": goal, "run": "%d .\n" % idle + text})
    return made


PLAYERS = [("player %d" % p, "%032x" % (0xB0A2D0000 + p)) for p in range(5)]


def request(base, method, path, body=None):
    """(status, headers, JSON answer) of one request, or (0, {}, None) when nothing answered."""
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"} if data else {})
    try:
        with urllib.request.urlopen(req, timeout=20) as answer:
            return answer.status, dict(answer.headers), json.loads(answer.read() or b"null")
    except urllib.error.HTTPError as refused:
        return refused.code, dict(refused.headers), json.loads(refused.read() or b"null")
    except (urllib.error.URLError, ConnectionError, TimeoutError) as gone:
        return 0, {}, str(gone)


class Database:
    def __init__(self):
        self.process = subprocess.Popen([serve_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("postgresql://"):
            sys.exit("no test database: " + self.url)

    def say(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != "ok":
            sys.exit("the test database did not " + command)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


class Board:
    def __init__(self, url):
        self.process = subprocess.Popen([board_program, "--listen", "127.0.0.1:0", "--database", url,
                                         "--rate", "1000000"], stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline().strip()
        if not first.startswith("listening on http://127.0.0.1:"):
            sys.exit("the board did not start: " + first)
        self.base = first[len("listening on "):].rstrip("/")

    def close(self):
        self.process.terminate()
        if self.process.wait(timeout=30) != 0:
            fail("the board stopped with status %d" % self.process.returncode)


def submit(board, run, index):
    name, key = PLAYERS[index % len(PLAYERS)]
    return request(board.base, "POST", "/api/runs", {"run": run["run"], "name": name, "key": key})


def restart_trial():
    database = Database()
    board = Board(database.url)
    todo = queue.Queue()
    all_runs = runs(6)
    for index, run in enumerate(all_runs):
        todo.put((index, run))
    acknowledged = {}  # run index -> entry id
    lock = threading.Lock()
    outage = threading.Event()
    counts = {"503 while away": 0, "503 without Retry-After": 0}

    def worker():
        while time.monotonic() < DEADLINE:
            try:
                index, run = todo.get(timeout=0.2)
            except queue.Empty:
                with lock:
                    if len(acknowledged) == len(all_runs):
                        return
                continue
            status, headers, answer = submit(board, run, index)
            with lock:
                if status in (200, 201):
                    acknowledged[index] = answer["id"]
                    if answer["goal_id"] != run["goal"]:
                        fail("run %d: goal %s" % (index, answer["goal_id"]))
                    continue
                if status == 503:
                    counts["503 while away"] += outage.is_set()
                    counts["503 without Retry-After"] += "Retry-After" not in headers
                else:
                    fail("run %d: status %d (%s)" % (index, status, answer))
                    continue
            # A client keeps what got a 503 and sends it again a little later.
            time.sleep(0.1)
            todo.put((index, run))

    threads = [threading.Thread(target=worker) for _ in range(8)]
    for t in threads:
        t.start()
    for command, after in (("stop", 30), ("crash", 70)):
        while time.monotonic() < DEADLINE:
            with lock:
                if len(acknowledged) >= after:
                    break
            time.sleep(0.02)
        outage.set()
        database.say(command)
        time.sleep(1.5)
        status, headers, _ = request(board.base, "GET", "/api/goals")
        if status != 503 or "Retry-After" not in headers:
            fail("a read while the database was away: %d %s" % (status, headers))
        database.say("start")
        outage.clear()
    for t in threads:
        t.join()
    print("restart: %d runs acknowledged, %d answers 503 while the database was away"
          % (len(acknowledged), counts["503 while away"]))
    if len(acknowledged) != len(all_runs):
        fail("%d of %d runs acknowledged in time" % (len(acknowledged), len(all_runs)))
    if counts["503 while away"] == 0:
        fail("no submission met the database away")
    if counts["503 without Retry-After"]:
        fail("%d answers 503 without Retry-After" % counts["503 without Retry-After"])
    for index, entry_id in acknowledged.items():
        status, _, answer = request(board.base, "GET", "/api/runs/" + entry_id)
        if status != 200 or answer["goal_id"] != all_runs[index]["goal"]:
            fail("acknowledged run %d (%s) is not on the board: %d" % (index, entry_id, status))
    if len(set(acknowledged.values())) != len(all_runs):
        fail("two runs share an entry")
    board.close()
    database.close()


def two_servers_trial():
    database = Database()
    boards = [None, None]

    def start(i):
        boards[i] = Board(database.url)  # both at once, on a database with no schema yet

    starters = [threading.Thread(target=start, args=(i,)) for i in range(2)]
    for t in starters:
        t.start()
    for t in starters:
        t.join()
    all_runs = runs(3)
    todo = queue.Queue()
    for index, run in enumerate(all_runs):
        todo.put((index, run))

    def pair():
        while time.monotonic() < DEADLINE:
            try:
                index, run = todo.get_nowait()
            except queue.Empty:
                return
            together = threading.Barrier(2)
            answers = [None, None]

            def send(i):
                together.wait()
                answers[i] = submit(boards[i], run, index)

            senders = [threading.Thread(target=send, args=(i,)) for i in range(2)]
            for t in senders:
                t.start()
            for t in senders:
                t.join()
            statuses = sorted(a[0] for a in answers)
            if statuses != [200, 201]:
                fail("run %d: the two boards answered %s" % (index, statuses))
            elif answers[0][2]["id"] != answers[1][2]["id"]:
                fail("run %d: two entries, %s and %s" % (index, answers[0][2]["id"], answers[1][2]["id"]))

    workers = [threading.Thread(target=pair) for _ in range(6)]
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    if not todo.empty():
        fail("the runs were not all sent in time")
    same = 0
    for path in ["/api/goals"] + ["/api/goals/%d?by=%s&limit=100" % (g, by) for g in range(20) for by in ("score", "time")]:
        seen = [request(b.base, "GET", path) for b in boards]
        if seen[0][0] != 200 or seen[0][2] != seen[1][2]:
            fail("%s: the boards differ (%d, %d)" % (path, seen[0][0], seen[1][0]))
        else:
            same += 1
    players = sum(request(boards[0].base, "GET", "/api/goals/%d" % g)[2]["players"] for g in range(20))
    print("two servers: %d runs sent to both at once, %d board pages alike, %d players' rows" % (len(all_runs), same, players))
    for b in boards:
        b.close()
    database.close()


{"restart": restart_trial, "two-servers": two_servers_trial}[trial]()
if time.monotonic() > DEADLINE:
    fail("the trial ran out of time")
sys.exit(1 if failures else 0)
