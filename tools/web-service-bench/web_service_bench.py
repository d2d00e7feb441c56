#!/usr/bin/env python3
"""The web service under gunicorn, measured on SQLite (a file) and on
PostgreSQL (a server of Debian's started for the run in a temporary folder):

  throughput  registrations, sign-ins and ranked result submissions a second
              with 50 clients at once; every request answered, every game
              counted once
  slow        honest requests' latency (p50/p99/max) while 1,000 idle and
              1,000 trickling connections are open, and how long after its
              first byte each stalled connection was cut (--request-seconds)
  pool        one transaction's cost on kept connections and on a new
              connection each (PostgreSQL), and 500 clients submitting
              results at once (p50/p99 of a submission)
  rankings    the rankings' latency (p50/p99/max) with 16 clients at once on
              10,000 accounts and 100,000 results
  flood       an honest sign-in's latency (p50/p99/max; one player at a time,
              a new connection each) alone and while one address floods
              registrations with 64 threads, and what the flood was answered
  hoard       an honest request's latency (p50/p99/max; 16 clients, a new
              connection each) alone and while 220 addresses, each of a /24
              of its own, try to hold 22,000 idle connections (100 each,
              reopening each one the service closes)
  burst       50 people registering at once, each from an address of its
              own (three rounds): every answer, how soon, how many refused

    python3 tools/web-service-bench/web_service_bench.py
        [--parts throughput,slow,pool,rankings,flood,hoard,burst] [--stores sqlite,postgresql]
        [--clients 50] [--accounts 300] [--workers 4]

Everything runs on 127.0.0.1 and its other loopback addresses (the honest
clients and each attacking address apart) and stops by itself. Uses the
tests' helpers (tests/support/webservice/service_process.py) to start the
processes."""

import argparse
import hashlib
import http.client
import json
import multiprocessing
import os
import random
import selectors
import socket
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
from fhweb import store as fhstore  # noqa: E402

LOGIN = "/cgi-bin/network/AccountsLogin.cgi"
RANKINGS = "/cgi-bin/network/GetRatingsIG.fcgi"
DIGEST = hashlib.sha256(b"bench password").digest()
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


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


def spread(values):
    """min / p50 / p99 / max of a list of seconds, in milliseconds."""
    v = sorted(values)
    if not v:
        return "no samples"
    pick = lambda q: v[min(len(v) - 1, int(q * len(v)))] * 1000  # noqa: E731
    return "min %.1f, p50 %.1f, p99 %.1f, max %.1f ms (%d)" % (v[0] * 1000, pick(0.5), pick(0.99), v[-1] * 1000,
                                                              len(v))


def run_phase(name, clients, jobs, fn, times=None):
    errors = []

    def one(job):
        started = time.monotonic()
        try:
            ok, detail = fn(job)
        except Exception as e:  # a refused or lost request
            ok, detail = False, repr(e)
        if times is not None:
            times.append(time.monotonic() - started)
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


def own_address(i):
    """The i-th loopback address of the bench's registrations (127.1.x.y)."""
    return "127.1.%d.%d" % (i // 250, i % 250 + 1)


class Bench:
    def __init__(self, store, db, args, extra=()):
        self.store, self.db, self.args = store, db, args
        self.tmp = tempfile.mkdtemp()
        # The bench's games are submitted at once: a result counts however soon it comes.
        limit = ["--max-connections", str(args.max_connections)] if args.max_connections else []
        self.svc = sp.ServiceProcess(db, extra=["--workers", str(args.workers), "--threads", str(args.threads),
                                                "--min-hand-seconds", "0"] + limit
                                     + list(extra), key_dir=self.tmp, iterations=args.iterations, test_pages=False)
        self.local = Client(self.svc.port)

    def stop(self):
        self.svc.stop()

    def post(self, path, body, headers=None):
        return self.local.post(path, body, headers)

    def sql(self, *statements, rows=None):
        """Runs statements on the service's database directly (the bench's
        own set-up, as an administrator would)."""
        s = fhstore.open_store(self.db)
        try:
            with s.transaction() as tx:
                for st in statements:
                    tx.run(st)
                if rows:
                    sql, data = rows
                    for r in data:
                        tx.run(sql, r)
        finally:
            s.release()

    def register(self, names):
        """Registers the names, each from a loopback address of its own (the
        service bounds registrations per address), asking again after a
        while when the service's hashes had no room ("X BUSY")."""
        tokens = {}
        busy = []

        def one(job):
            i, un = job
            form = "ac=1&un=%s&ph=%s&em=%s&cc=GB" % (sp.b64(un), codec.hash48(DIGEST),
                                                     sp.b64(un.lower() + "@bench.test"))
            for _ in range(200):
                status, body = self.svc.request("POST", LOGIN, form, FORM, source=own_address(i))
                reply = body.decode("latin-1")
                if reply != "X BUSY":
                    break
                busy.append(un)
                time.sleep(0.05)
            if status == 200 and reply.startswith("Y "):
                tokens[un] = reply[2:].split()[0]
                return True, ""
            return False, "%d %s" % (status, reply[:40])
        failed = run_phase("registrations", self.args.clients, list(enumerate(names)), one)
        if busy:
            print("  (%d registrations asked again after X BUSY)" % len(busy))
        # Ranked games are for verified addresses: the bench verifies them all.
        self.sql("UPDATE accounts SET status = 1")
        return tokens, failed

    def account_id(self, un, token, ids):
        """The account's id, as its lobby ticket names it."""
        if un not in ids:
            status, t = self.post("/cgi-bin/network/LobbyTicket.cgi", "tk=" + token)
            ids[un] = int(t[2:].split(".")[1])
        return ids[un]

    def start_game(self, gid, players, ids):
        """The lobby's record of the start by its creator (the first player)
        and the others' word on it."""
        auth = {"Authorization": "Bearer " + sp.BEARER_KEY, "Content-Type": "application/json"}
        status, body = self.post("/lobby/game-started", json.dumps({
            "gid": gid, "pr": "Hearts", "rn": "R", "gt": 2, "by": ids[players[0]],
            "players": [{"id": ids[p], "un": p} for p in players]}), auth)
        ok = status == 200 and json.loads(body).get("ok") is True
        for p in players[1:]:
            status, joined = self.post("/lobby/game-joined", json.dumps({"gid": gid, "id": ids[p], "un": p}), auth)
            ok = ok and status == 200 and json.loads(joined).get("ok") is True
        return ok, body[:60]

    def submit(self, who, token, gid, players):
        obj = {"pr": "Hearts", "rn": "R", "gt": 2, "ru": "00000000000", "tk": token, "gid": gid}
        for k, p in enumerate(players, 1):
            obj.update({"u%d" % k: p, "s%d" % k: 26 * (k - 1), "c%d" % k: 1})
        status, reply = self.post("/cgi-bin/network/SubmitGameIG.cgi",
                                  codec.pack_json(codec.KEY_SUBMIT_GAME, obj) + "\0")
        return status == 200 and reply.startswith("Y "), "%d %s" % (status, reply[:40])


def tables_of(names):
    """Games of three, different opponents each (an account's wins against
    accounts it already played are bounded a day)."""
    return [tuple(names[i:i + 3]) for i in range(0, len(names) - 2, 3)]


def part_throughput(store, db, args):
    b = Bench(store, db, args)
    try:
        print("%s throughput (%d workers x %d threads, %d clients, PBKDF2 %d):" % (
            store, args.workers, args.threads, args.clients, args.iterations))
        names = ["B%05d" % i for i in range(args.accounts)]
        tokens, failed = b.register(names)

        def sign_in(un):
            status, reply = b.post(LOGIN, "ac=2&un=%s&ph=%s" % (sp.b64(un), codec.hash48(DIGEST)), FORM)
            return status == 200 and reply.startswith("Y 1 "), "%d %s" % (status, reply[:40])
        failed += run_phase("sign-ins", args.clients, names, sign_in)
        # Games of three, every player submitting.
        ids = {}
        for un in names:
            b.account_id(un, tokens[un], ids)
        tables = tables_of(names)
        failed += run_phase("started games", args.clients, list(range(len(tables))),
                            lambda i: b.start_game("%032x" % (i + 1), tables[i], ids))
        jobs = [(who, "%032x" % (i + 1), t) for i, t in enumerate(tables) for who in t]
        failed += run_phase("result submissions", args.clients, jobs,
                            lambda j: b.submit(j[0], tokens[j[0]], j[1], j[2]))
        counted = b_count_games(b)
        print("  every game counted once: %s (%d of %d)" % ("yes" if counted == len(tables) else "NO", counted,
                                                           len(tables)))
        return failed == 0 and counted == len(tables)
    finally:
        b.stop()


def b_count_games(b):
    s = fhstore.open_store(b.db)
    try:
        with s.transaction(readonly=True) as tx:
            return tx.one("SELECT COUNT(*) AS n FROM games")["n"]
    finally:
        s.release()


def part_slow(store, db, args):
    """1,000 idle and 1,000 trickling connections, honest requests meanwhile."""
    seconds = args.request_seconds
    b = Bench(store, db, args, extra=["--request-seconds", str(seconds)])
    try:
        print("%s slow clients (%d workers x %d threads, --request-seconds %g):" % (
            store, args.workers, args.threads, seconds))

        def honest(i):
            # A new connection each, as the game's requests come, from
            # players' addresses (each within the bound on look-ups).
            reply = b.svc.login("ac=0&un=" + sp.b64("N%d" % i), source=own_address(i % 1000))
            return reply == "Y", reply[:40]
        # Every worker up (they start after the sockets listen) before the attack.
        time.sleep(3.0)
        run_phase("warm-up", 16, list(range(200)), honest)
        sel = selectors.DefaultSelector()
        opened = {}
        trickle = []
        for i in range(args.idle + args.trickling):
            s = socket.create_connection(("127.0.0.1", b.svc.port), timeout=10)
            s.setblocking(False)
            opened[s] = time.monotonic()
            sel.register(s, selectors.EVENT_READ)
            if i >= args.idle:
                trickle.append(s)
        cut = []
        stop = threading.Event()

        def attackers():
            # Each trickling connection sends one more byte of a request line
            # every second; a connection the server closed is timed.
            step = 0
            while not stop.is_set():
                for s in list(trickle):
                    try:
                        s.send(b"GET /network HTTP/1.1\r\nX: "[step % 27:step % 27 + 1] or b"y")
                    except OSError:
                        pass
                for key, _ in sel.select(timeout=1.0):
                    s = key.fileobj
                    try:
                        data = s.recv(4096)
                    except (BlockingIOError, OSError):
                        data = b""
                    if not data:
                        cut.append(time.monotonic() - opened.pop(s, time.monotonic()))
                        sel.unregister(s)
                        if s in trickle:
                            trickle.remove(s)
                        s.close()
                step += 1
        t = threading.Thread(target=attackers, daemon=True)
        t.start()
        time.sleep(1.0)
        times = []
        failed = run_phase("honest requests", 16, list(range(args.honest)), honest, times)
        print("  honest requests with %d idle and %d trickling open: %s" % (args.idle, args.trickling, spread(times)))
        deadline = time.monotonic() + seconds * 3 + 30
        while opened and time.monotonic() < deadline:
            time.sleep(0.5)
        stop.set()
        t.join(5)
        print("  stalled connections cut after: %s; %d still open" % (spread(cut), len(opened)))
        for s in list(opened):
            s.close()
        return failed == 0 and not opened
    finally:
        b.stop()


def part_pool(store, db, args):
    ok = True
    if store == "postgresql":
        # One transaction on a kept connection against a new connection each.
        import psycopg2
        s = fhstore.open_store(db)
        kept = []
        for _ in range(500):
            started = time.monotonic()
            with s.transaction() as tx:
                tx.one("SELECT id FROM accounts WHERE un_key = ?", ("nobody",))
            kept.append(time.monotonic() - started)
        s.release()
        fresh = []
        for _ in range(200):
            started = time.monotonic()
            conn = psycopg2.connect(db)
            with conn.cursor() as cur:
                cur.execute("SELECT id FROM accounts WHERE un_key = %s", ("nobody",))
            conn.commit()
            conn.close()
            fresh.append(time.monotonic() - started)
        print("postgresql one transaction: kept connections %s; a new connection each %s" % (
            spread(kept), spread(fresh)))
    b = Bench(store, db, args)
    try:
        print("%s 500 clients submitting at once (%d workers x %d threads):" % (store, args.workers, args.threads))
        names = ["C%05d" % i for i in range(1000)]
        tokens, failed = b.register(names)
        ids = {}
        for un in names:
            b.account_id(un, tokens[un], ids)
        tables = tables_of(names)
        for i, p in enumerate(tables):
            b.start_game("%032x" % (10000 + i), p, ids)
        jobs = [(who, "%032x" % (10000 + i), t) for i, t in enumerate(tables) for who in t]
        random.Random(7).shuffle(jobs)
        times = []
        failed += run_phase("result submissions", 500, jobs,
                            lambda j: b.submit(j[0], tokens[j[0]], j[1], j[2]), times)
        print("  a submission with 500 clients: %s" % spread(times))
        ok = ok and failed == 0 and b_count_games(b) == len(tables)
        return ok
    finally:
        b.stop()


def part_rankings(store, db, args):
    b = Bench(store, db, args)
    try:
        print("%s rankings with 16 clients (10,000 accounts, 100,000 results):" % store)
        rnd = random.Random(3)
        now = time.time()
        b.sql(rows=("INSERT INTO accounts (un, un_key, em, em_key, status, created) VALUES (?, ?, ?, ?, 1, ?)",
                    [("R%05d" % i, "r%05d" % i, "r%05d@bench.test" % i, "r%05d@bench.test" % i, now)
                     for i in range(10000)]))
        s = fhstore.open_store(db)
        with s.transaction() as tx:
            ids = [r["id"] for r in tx.all("SELECT id FROM accounts WHERE un_key LIKE 'r%' ORDER BY id")]
        s.release()
        b.sql(rows=("INSERT INTO ratings (program, room, game_type, account_id, level, played, won, lost)"
                    " VALUES ('Hearts', '', 2, ?, ?, ?, ?, ?)",
                    [(i, 1000 + rnd.randrange(1200), 20, 10, 10) for i in ids]))
        b.sql(rows=("INSERT INTO game_rows (program, room, game_type, account_id, cols) VALUES ('Hearts', '', 2, ?, ?)",
                    [(rnd.choice(ids), json.dumps(["R", "S", "", "", "26", "0", "", "", "2026-01-01 10:00", "", "0"]))
                     for _ in range(100000)]))
        # The statistics a running database keeps up by itself (autovacuum,
        # SQLite's optimize), gathered now after the bulk load.
        if store == "postgresql":
            sp.TempPostgres.run_sql(None, db, "VACUUM ANALYZE")
        else:
            import sqlite3
            conn = sqlite3.connect(db)
            conn.execute("ANALYZE")
            conn.close()
        times = []

        def ask(i):
            q = {"program": "Hearts", "room_name": "", "game_type": 2, "user_name": "R%05d" % rnd.randrange(10000)}
            status, reply = b.post(RANKINGS, codec.pack_json(codec.KEY_RANKINGS, q) + "\0")
            return status == 200 and reply.startswith("Y "), reply[:40]
        run_phase("warm-up", 16, list(range(64)), ask)
        alone = []
        failed = run_phase("rankings, one client", 1, list(range(200)), ask, alone)
        failed += run_phase("rankings", 16, list(range(args.rankings)), ask, times)
        print("  a rankings answer: one client %s; 16 clients %s" % (spread(alone), spread(times)))
        return failed == 0
    finally:
        b.stop()


def honest_requests(b, name, count, fn, clients=16):
    """count honest requests (clients at once, a new connection each); their
    latencies."""
    times = []
    failed = run_phase(name, clients, list(range(count)), fn, times)
    print("  %s: %s" % (name, spread(times)))
    return failed


def part_flood(store, db, args):
    """Honest sign-ins while one address floods registrations."""
    b = Bench(store, db, args)
    try:
        print("%s registration flood (%d workers x %d threads, PBKDF2 %d, %d flooding threads from 127.0.0.2,"
              " %d honest player(s) signing in at once):" % (store, args.workers, args.threads, args.iterations,
                                                            args.flood_threads, args.sign_in_clients))
        names = ["H%03d" % i for i in range(64)]
        tokens, failed = b.register(names)

        def sign_in(i):
            un = names[i % len(names)]
            reply = b.svc.login("ac=2&un=%s&ph=%s" % (sp.b64(un), codec.hash48(DIGEST)))
            return reply.startswith("Y "), reply[:40]
        failed += honest_requests(b, "sign-ins alone", args.sign_ins, sign_in, args.sign_in_clients)
        stop = threading.Event()
        answers = {}
        lock = threading.Lock()

        def flood(t):
            n = 0
            while not stop.is_set():
                un = "F%02d%05d" % (t, n)
                n += 1
                try:
                    status, body = b.svc.request("POST", LOGIN, "ac=1&un=%s&ph=%s&em=%s&cc=GB" % (
                        sp.b64(un), codec.hash48(DIGEST), sp.b64(un.lower() + "@flood.test")), FORM,
                        source="127.0.0.2", timeout=120)
                    reply = body.decode("latin-1")
                    kind = "Y" if reply.startswith("Y ") else reply[:12]
                except OSError as e:
                    kind = type(e).__name__
                with lock:
                    answers[kind] = answers.get(kind, 0) + 1
        flooders = [threading.Thread(target=flood, args=(t,), daemon=True) for t in range(args.flood_threads)]
        for t in flooders:
            t.start()
        time.sleep(2.0)
        failed += honest_requests(b, "sign-ins during the flood", args.sign_ins, sign_in, args.sign_in_clients)
        stop.set()
        for t in flooders:
            t.join(150)
        print("  the flood's answers: %s" % ", ".join("%s %d" % kv for kv in sorted(answers.items())))
        return failed == 0
    finally:
        b.stop()


def hoard_connections(addresses, port, count, stop, report):
    """Attacking addresses: each keeps count idle connections open to the
    service, opening a new one for each the service closes, until stop."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    sel = selectors.DefaultSelector()
    held = {a: 0 for a in addresses}
    opened = closed = failed = 0
    while not stop.is_set():
        for address in addresses:
            while held[address] < count and not stop.is_set():
                try:
                    s = socket.create_connection(("127.0.0.1", port), timeout=10, source_address=(address, 0))
                except OSError:
                    failed += 1
                    break
                s.setblocking(False)
                sel.register(s, selectors.EVENT_READ, address)
                held[address] += 1
                opened += 1
        for key, _ in sel.select(timeout=0.2):
            try:
                data = key.fileobj.recv(4096)
            except OSError:
                data = b""
            if not data:
                sel.unregister(key.fileobj)
                key.fileobj.close()
                held[key.data] -= 1
                closed += 1
    report.put((len(addresses), opened, closed, failed, sum(held.values())))
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def hoarding_address(n):
    """The n-th attacking address: each of a network of its own (127.2.n.2)."""
    return "127.2.%d.%d" % (n % 250, 2 + n // 250)


def part_hoard(store, db, args):
    """Honest requests while many addresses, each of a network of its own,
    try to hold 22,000 idle connections."""
    b = Bench(store, db, args)
    try:
        per = args.hoard // args.hoard_addresses
        print("%s idle connections (%d workers x %d threads, %d connections from each of %d addresses, each"
              " address of a /24 of its own):" % (store, args.workers, args.threads, per, args.hoard_addresses))

        def honest(i):
            reply = b.svc.login("ac=0&un=" + sp.b64("N%d" % i), source=own_address(i % 1000))
            return reply == "Y", reply[:40]
        time.sleep(3.0)  # every worker up
        run_phase("warm-up", 16, list(range(200)), honest)
        failed = honest_requests(b, "honest requests alone", args.honest, honest)
        ctx = multiprocessing.get_context("fork")
        stop, report = ctx.Event(), ctx.Queue()
        addresses = [hoarding_address(n) for n in range(args.hoard_addresses)]
        groups = [addresses[i:i + 20] for i in range(0, len(addresses), 20)]
        attackers = [ctx.Process(target=hoard_connections, args=(group, b.svc.port, per, stop, report))
                     for group in groups]
        for a in attackers:
            a.start()
        time.sleep(20.0)  # the attackers at their full count
        failed += honest_requests(b, "honest requests among the idle connections", args.honest, honest)
        stop.set()
        totals = [0, 0, 0, 0, 0]
        for a in attackers:
            totals = [t + v for t, v in zip(totals, report.get(timeout=120))]
            a.join(60)
        print("  %d attacking addresses: %d connections opened, %d closed by the service, %d not taken, %d open"
              " at the end" % tuple(totals))
        return failed == 0
    finally:
        b.stop()


def part_burst(store, db, args):
    """People registering at once, each from an address of its own: every
    registration answered, how soon, and how many were refused as busy."""
    b = Bench(store, db, args)
    try:
        print("%s %d registrations at once from %d addresses (%d workers x %d threads, PBKDF2 %d):" % (
            store, args.burst, args.burst, args.workers, args.threads, args.iterations))
        time.sleep(3.0)  # every worker up
        ok = True
        for attempt in range(args.burst_rounds):
            barrier = threading.Barrier(args.burst)
            times, answers = [], {}
            lock = threading.Lock()

            def one(i):
                un = "W%d%03d" % (attempt, i)
                barrier.wait()
                started = time.monotonic()
                try:
                    status, body = b.svc.request("POST", LOGIN, "ac=1&un=%s&ph=%s&em=%s&cc=GB" % (
                        sp.b64(un), codec.hash48(DIGEST), sp.b64(un.lower() + "@burst.test")), FORM,
                        source="127.3.%d.%d" % (attempt, i + 2), timeout=120)
                    kind = "Y" if body.startswith(b"Y ") else body[:12].decode("latin-1")
                except OSError as e:
                    kind = type(e).__name__
                with lock:
                    times.append(time.monotonic() - started)
                    answers[kind] = answers.get(kind, 0) + 1
            threads = [threading.Thread(target=one, args=(i,)) for i in range(args.burst)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(300)
            print("  round %d: %s; answered in %s" % (attempt + 1, ", ".join(
                "%s %d" % kv for kv in sorted(answers.items())), spread(times)))
            ok = ok and answers.get("Y", 0) == args.burst and max(times) <= 15.0
        return ok
    finally:
        b.stop()


PARTS = {"throughput": part_throughput, "slow": part_slow, "pool": part_pool, "rankings": part_rankings,
         "flood": part_flood, "hoard": part_hoard, "burst": part_burst}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--parts", default="throughput,slow,pool,rankings,flood,hoard,burst")
    ap.add_argument("--stores", default="sqlite,postgresql")
    ap.add_argument("--clients", type=int, default=50)
    ap.add_argument("--accounts", type=int, default=300)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--threads", type=int, default=16)
    ap.add_argument("--max-connections", type=int, default=0, help="the service's connections a worker (0: its own"
                    " default)")
    ap.add_argument("--iterations", type=int, default=200000, help="the service's PBKDF2 iterations")
    ap.add_argument("--idle", type=int, default=1000)
    ap.add_argument("--trickling", type=int, default=1000)
    ap.add_argument("--honest", type=int, default=2000, help="honest requests during the slow clients")
    ap.add_argument("--request-seconds", type=float, default=10.0)
    ap.add_argument("--rankings", type=int, default=3000, help="rankings requests measured")
    ap.add_argument("--flood-threads", type=int, default=64, help="threads flooding registrations")
    ap.add_argument("--sign-ins", type=int, default=200, help="honest sign-ins measured alone and during the flood")
    ap.add_argument("--sign-in-clients", type=int, default=1, help="... by this many players at once")
    ap.add_argument("--hoard", type=int, default=22000, help="idle connections the attackers hold")
    ap.add_argument("--hoard-addresses", type=int, default=220,
                    help="... from this many addresses (each of a /24 of its own)")
    ap.add_argument("--burst", type=int, default=50, help="registrations at once, each from an address of its own")
    ap.add_argument("--burst-rounds", type=int, default=3, help="... so many times")
    args = ap.parse_args()
    ok = True
    for part in args.parts.split(","):
        for store in args.stores.split(","):
            if store == "sqlite":
                with tempfile.TemporaryDirectory() as d:
                    ok &= PARTS[part](store, os.path.join(d, "bench.sqlite"), args)
            else:
                pg = sp.TempPostgres()
                try:
                    ok &= PARTS[part](store, pg.new_database(), args)
                finally:
                    pg.stop()
            sys.stdout.flush()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
