#!/usr/bin/env python3
"""Throughput of the web service under gunicorn with 50 clients at once:
registrations, sign-ins and ranked result submissions a second, on SQLite
(a file) and on PostgreSQL (a server of Debian's started for the run in a
temporary folder), checking that no request was refused or lost and that
every game was counted once.

    python3 tools/web-service-bench/web_service_bench.py [--stores sqlite,postgresql]
        [--clients 50] [--accounts 300] [--workers 4] [--iterations 200000]

Everything runs on 127.0.0.1 and stops by itself. Uses the tests' helpers
(tests/support/webservice/service_process.py) to start the processes."""

import argparse
import hashlib
import http.client
import json
import os
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support", "webservice"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "fernhollow-web"))

import service_process as sp  # noqa: E402
from fhweb import codec  # noqa: E402

LOGIN = "/cgi-bin/network/AccountsLogin.cgi"
DIGEST = hashlib.sha256(b"bench password").digest()


class Client(threading.local):
    """One keep-alive connection per client thread."""

    def __init__(self, port):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)

    def post(self, path, body, headers=None):
        for attempt in range(2):
            try:
                self.conn.request("POST", path, body=body, headers=headers or {})
                r = self.conn.getresponse()
                return r.status, r.read().decode("latin-1")
            except (http.client.HTTPException, OSError):
                # A keep-alive connection the server closed: one new try, counted as an error after.
                self.conn.close()
                if attempt:
                    raise
        return 0, ""


def run_phase(name, clients, jobs, fn):
    errors = []

    def one(job):
        try:
            ok, detail = fn(job)
        except Exception as e:  # a refused or lost request
            ok, detail = False, repr(e)
        if not ok:
            errors.append(detail)
    started = time.monotonic()
    with ThreadPoolExecutor(clients) as pool:
        list(pool.map(one, jobs))
    seconds = time.monotonic() - started
    print("  %-26s %5d in %6.2f s: %7.1f a second, %d failed%s" % (
        name, len(jobs), seconds, len(jobs) / seconds, len(errors),
        (" (first: %s)" % errors[0]) if errors else ""))
    return len(errors)


def bench(store, db, args):
    tmp = tempfile.mkdtemp()
    extra = ["--workers", str(args.workers), "--threads", str(args.threads)]
    svc = sp.ServiceProcess(db, extra=extra, key_dir=tmp, iterations=args.iterations, test_pages=False)
    local = Client(svc.port)

    def client():
        return local
    names = ["B%05d" % i for i in range(args.accounts)]
    tokens = {}
    failed = 0
    print("%s (%d workers x %d threads, %d clients, PBKDF2 %d):" % (store, args.workers, args.threads,
                                                                     args.clients, args.iterations))

    def register(un):
        status, reply = client().post(LOGIN, "ac=1&un=%s&ph=%s&em=%s&cc=GB" % (
            sp.b64(un), codec.hash48(DIGEST), sp.b64(un.lower() + "@bench.test")),
            {"Content-Type": "application/x-www-form-urlencoded"})
        if status == 200 and reply.startswith("Y "):
            tokens[un] = reply[2:]
            return True, ""
        return False, "%d %s" % (status, reply[:40])
    failed += run_phase("registrations", args.clients, names, register)

    def sign_in(un):
        status, reply = client().post(LOGIN, "ac=2&un=%s&ph=%s" % (sp.b64(un), codec.hash48(DIGEST)),
                                      {"Content-Type": "application/x-www-form-urlencoded"})
        return status == 200 and reply.startswith("Y 0 "), "%d %s" % (status, reply[:40])
    failed += run_phase("sign-ins", args.clients, names, sign_in)

    # Games of two (a common opponent in each: the hardest case for the
    # ratings), started through the lobby's request, then both players submit.
    ids = dict.fromkeys(names)
    opponent = names[0]
    games = []

    def start(i):
        gid = "%032x" % (i + 1)
        players = [opponent, names[i]]
        status, body = client().post("/lobby/game-started", json.dumps({
            "gid": gid, "pr": "Hearts", "rn": "R", "gt": 2,
            "players": [{"id": account_id(p), "un": p} for p in players]}),
            {"Authorization": "Bearer " + sp.LOBBY_KEY, "Content-Type": "application/json"})
        return status == 200 and json.loads(body).get("ok") is True, body[:60]

    def account_id(un):
        # The lobby knows the id from the ticket it verified.
        if ids[un] is None:
            status, t = client().post("/cgi-bin/network/LobbyTicket.cgi", "tk=" + tokens[un])
            status, body = client().post("/lobby/verify-ticket", json.dumps({"ticket": t[2:], "un": un}),
                                         {"Authorization": "Bearer " + sp.LOBBY_KEY})
            ids[un] = json.loads(body)["id"]
        return ids[un]
    account_id(opponent)
    failed += run_phase("tickets and started games", args.clients, list(range(1, len(names))), start)
    for i in range(1, len(names)):
        gid = "%032x" % (i + 1)
        games += [(opponent, gid, names[i]), (names[i], gid, names[i])]

    def submit(job):
        who, gid, other = job
        obj = {"pr": "Hearts", "rn": "R", "gt": 2, "tk": tokens[who], "gid": gid,
               "u1": opponent, "s1": 0, "c1": 0, "u2": other, "s2": 26, "c2": 0}
        status, reply = client().post("/cgi-bin/network/SubmitGameIG.cgi",
                                      codec.pack_json(codec.KEY_SUBMIT_GAME, obj) + "\0")
        return status == 200 and reply.startswith("Y "), "%d %s" % (status, reply[:40])
    failed += run_phase("result submissions", args.clients, games, submit)

    q = {"program": "Hearts", "room_name": "R", "game_type": 2, "user_name": opponent}
    status, reply = client().post("/cgi-bin/network/GetRatings.cgi", codec.pack_json(codec.KEY_GET_RATINGS, q) + "\0")
    played = int(codec.unpack_json(codec.KEY_GET_RATINGS, reply[2:])["rows"][0]["_2"])
    counted = played == len(names) - 1
    print("  every game counted once: %s (%d of %d)" % ("yes" if counted else "NO", played, len(names) - 1))
    svc.stop()
    return failed == 0 and counted


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--stores", default="sqlite,postgresql")
    ap.add_argument("--clients", type=int, default=50)
    ap.add_argument("--accounts", type=int, default=300)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--threads", type=int, default=16)
    ap.add_argument("--iterations", type=int, default=200000, help="the service's PBKDF2 iterations")
    args = ap.parse_args()
    ok = True
    for store in args.stores.split(","):
        if store == "sqlite":
            with tempfile.TemporaryDirectory() as d:
                ok &= bench(store, os.path.join(d, "bench.sqlite"), args)
        else:
            pg = sp.TempPostgres()
            try:
                ok &= bench(store, pg.new_database(), args)
            finally:
                pg.stop()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
