#!/usr/bin/env python3
"""The web service's own tests, against the running service (gunicorn) on
each store: SQLite in a file, and PostgreSQL from Debian started once for the
suite in a temporary folder. Each test gets a service on an empty database.

    web_service_test.py sqlite|postgresql [unittest arguments]
"""

import hashlib
import hmac
import json
import os
import random
import re
import http.client
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support", "webservice"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "fernhollow-web"))

import service_process as sp  # noqa: E402
from fhweb import codec  # noqa: E402

STORE = "sqlite"
PG = None
LOGIN = "/cgi-bin/network/AccountsLogin.cgi"
DIGEST = hashlib.sha256(b"secret1").digest()
WRONG = hashlib.sha256(b"secret2").digest()


def ph(digest=DIGEST):
    return codec.hash48(digest)


def packed(key, obj):
    return codec.pack_json(key, obj) + "\0"


def case_table(name):
    """The rows of a table of cases under tests/ that the lobby's tests read
    too: tab-separated fields, "#" lines and empty lines left out."""
    with open(os.path.join(SOURCE, "tests", name), encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]


def played_game(code, seats, rnd):
    """(totals, hands) of a game of Hearts played to its end with random
    tricks, scored as the game's server scores a hand (written apart from
    the service's code): a hand's point cards each to a random seat (or all
    to one, sometimes, as a shot at the moon), the bonus card to a random
    seat, until a total reaches the game's length."""
    pips = code[1] == "1"
    length = ((50, 75, 100), (200, 350, 500))[int(pips)][int(code[0])]
    cards = [rank if pips else 1 for rank in range(2, 15)] + [25 if pips else 13]
    totals, hands = [0] * seats, 0
    while max(totals) < length:
        hands += 1
        shooter = rnd.randrange(seats) if rnd.random() < 0.15 else None
        taken = [0] * seats
        for value in cards:
            taken[shooter if shooter is not None else rnd.randrange(seats)] += value
        takers = [s for s in range(seats) if taken[s] > 0]
        if len(takers) == 1:
            moon = int(code[8]) if code[8] != "2" else rnd.randrange(2)
            taken = [0 if s == takers[0] else sum(cards) for s in range(seats)] if moon == 0 else \
                [-sum(cards) if s == takers[0] else 0 for s in range(seats)]
        if code[4] != "0":
            taken[rnd.randrange(seats)] -= 10
        totals = [t + h for t, h in zip(totals, taken)]
    return totals, hands


class Scoring(unittest.TestCase):
    def test_every_game_played_is_possible_in_the_hands_it_took(self):
        # The service's check of a result refuses what no game gives; it
        # must never refuse what a game gave, nor ask for more hands.
        from fhweb import scoring
        rnd = random.Random(11)
        for _ in range(3000):
            code = "%d%d00%d000%d00" % (rnd.randrange(3), rnd.randrange(2), rnd.randrange(3), rnd.randrange(3))
            totals, hands = played_game(code, rnd.choice((3, 4)), rnd)
            least = scoring.least_hands(scoring.Rules(code), totals)
            self.assertTrue(least is not None and least <= hands, (code, totals, hands, least))
            self.assertTrue(any(scoring.least_hands(r, totals) is not None for r in scoring.every_rules()),
                            (code, totals))


class ServiceTest(unittest.TestCase):
    """A service on an empty database of the suite's store."""

    extra = ()

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.db = self.new_db()
        self.svc = self.start()

    def tearDown(self):
        self.svc.stop()
        self.tmp.cleanup()

    def new_db(self):
        if STORE == "postgresql":
            return PG.new_database()
        return os.path.join(self.tmp.name, "accounts.sqlite")

    def start(self, extra=(), port=0):
        return sp.ServiceProcess(self.db, extra=tuple(self.extra) + tuple(extra), port=port,
                                 key_dir=self.tmp.name)

    # -- accounts

    def register(self, un, em, digest=DIGEST, svc=None, source=None):
        reply = (svc or self.svc).login("ac=1&un=%s&ph=%s&em=%s&cc=GB" % (sp.b64(un), ph(digest), sp.b64(em)),
                                        source=source)
        return reply[2:] if reply.startswith("Y ") else reply

    def sign_in(self, who, digest=DIGEST, svc=None):
        field = "em" if "@" in who else "un"
        return (svc or self.svc).login("ac=2&%s=%s&ph=%s" % (field, sp.b64(who), ph(digest)))

    def token_of(self, un, em=None):
        """A verified account (made when missing) and a session of it."""
        return self.svc.post("/_test/session", json.dumps({"un": un, "em": em or un.lower() + "@x.test"}))

    def mails(self, kind):
        return [m for m in self.svc.state()["mails"] if m["kind"] == kind]

    def follow(self, mail):
        page = "/network/verify?c=" if mail["kind"] == "activation" else "/network/confirm-email?c="
        return self.svc.get(page + mail["code"])

    def info(self, un, token):
        return self.svc.login("ac=5&un=%s&tk=%s" % (sp.b64(un), token))

    # -- ranked games

    def ticket(self, token):
        return self.svc.post("/cgi-bin/network/LobbyTicket.cgi", "tk=" + token)

    def start_game(self, gid, players, pr="Hearts", rn="Room 1", gt=2, confirm=True, ru=None):
        """The lobby's record of a start by its creator (the first player),
        with the rules ru when given, and each other player's confirmation
        of it unless confirm is false."""
        ids = {a["un"]: a["id"] for a in self.svc.state()["accounts"]}
        record = {"gid": gid, "pr": pr, "rn": rn, "gt": gt, "by": ids[players[0]],
                  "players": [{"id": ids[p], "un": p} for p in players]}
        if ru is not None:
            record["ru"] = ru
        answer = self.svc.lobby("/lobby/game-started", record)
        if confirm:
            for p in players[1:]:
                self.confirm(gid, p)
        return answer

    def confirm(self, gid, un):
        ids = {a["un"]: a["id"] for a in self.svc.state()["accounts"]}
        return self.svc.lobby("/lobby/game-joined", {"gid": gid, "id": ids[un], "un": un})

    # Totals a game of the default rules ("00000000000": to 50, plain cards,
    # the old moon) can end with, the best first: four hands of 26 points.
    SCORES = {3: [12, 40, 52], 4: [8, 20, 24, 52]}

    def submit(self, token, gid, names, pr="Hearts", rn="Room 1", gt=2, scores=None, gn=None, states=None,
               ru="00000000000"):
        """A result: the players best first, each at the table at the end
        (state 1) unless states say otherwise; SCORES unless scores are given."""
        obj = {"pr": pr, "rn": rn, "gt": gt, "ru": ru, "tk": token}
        if gid is not None:
            obj["gid"] = gid
        if gn is not None:
            obj["gn"] = gn
        for i, name in enumerate(names, 1):
            obj["u%d" % i] = name
            obj["s%d" % i] = (scores or self.SCORES[len(names)])[i - 1]
            obj["c%d" % i] = (states or [1] * len(names))[i - 1]
        return self.svc.post("/cgi-bin/network/SubmitGameIG.cgi", packed(codec.KEY_SUBMIT_GAME, obj))

    def rating(self, un, rn="Room 1"):
        for r in self.svc.state()["ratings"]:
            if r["user"] == un and r["room"] == rn:
                return r
        return None


class ProviderBindings(ServiceTest):
    def test_registration_binds_a_service_id_only_with_the_providers_word(self):
        em = sp.b64("t@example.test")
        cases = [
            # form, reply
            ("ac=1&un=%s&fb=%s&ph=%s&em=%s&cc=GB" % (sp.b64("Eve"), sp.b64("F_1000001"), ph(), em),
             "X BADDATA BadRequest"),
            ("ac=1&un=%s&fb=%s&em=%s&cc=GB" % (sp.b64("Eve"), sp.b64("F_1000001"), em), "X PROVIDER"),
            ("ac=1&un=%s&fb=%s&em=%s&cc=GB&pv=F&at=TOK" % (sp.b64("Eve"), sp.b64("F_77"), em),
             "X PROVIDER"),
            ("ac=1&un=%s&fb=%s&em=%s&cc=GB&pv=F&at=BAD" % (sp.b64("Eve"), sp.b64("F_1000001"), em),
             "X PROVIDER"),
        ]
        for form, reply in cases:
            self.assertEqual(self.svc.login(form), reply, form)
        self.assertEqual(self.svc.state()["accounts"], [], "nothing kept of a refused registration")
        ok = self.svc.login("ac=1&un=%s&fb=%s&em=%s&cc=GB&pv=F&at=TOK" %
                            (sp.b64("Tess"), sp.b64("F_1000001"), em))
        self.assertTrue(ok.startswith("Y "), ok)
        acc = self.svc.state()["accounts"][0]
        self.assertEqual((acc["service_id"], acc["status"], acc["has_password"]), ("F_1000001", 1, False))

    def test_a_token_issued_to_another_application_is_refused(self):
        for seed, pv, at in (({"fb_app_id": "111"}, "F", "TOK"),
                             ({"google_aud": "someone-else.apps.googleusercontent.com"}, "G", "AT")):
            self.svc.seed(seed)
            fb = "F_1000001" if pv == "F" else "G_1234567890123456789"
            em = "t@example.test" if pv == "F" else "g@example.test"
            self.assertEqual(self.svc.login("ac=1&un=%s&fb=%s&em=%s&cc=GB&pv=%s&at=%s" %
                                            (sp.b64("Gia"), sp.b64(fb), sp.b64(em), pv, at)),
                             "X PROVIDER", seed)

    def test_a_provider_sign_in_takes_no_account_whose_address_was_never_proved(self):
        squatter = self.register("Mallory", "t@example.test")
        self.assertEqual(len(squatter), 48)
        sign_in = "ac=9&pv=F&at=TOK&em=%s&fb=%s" % (sp.b64("t@example.test"), sp.b64("F_1000001"))
        self.assertEqual(self.svc.login(sign_in), "X UNUN")
        self.assertEqual(self.svc.state()["accounts"][0]["service_id"], "")
        # The provider's own registration takes the address; the squatter keeps its name only.
        ok = self.svc.login("ac=1&un=%s&fb=%s&em=%s&cc=GB&pv=F&at=TOK" %
                            (sp.b64("Tess"), sp.b64("F_1000001"), sp.b64("t@example.test")))
        self.assertTrue(ok.startswith("Y "), ok)
        accounts = {a["un"]: a for a in self.svc.state()["accounts"]}
        self.assertEqual(accounts["Mallory"]["em"], "")
        self.assertEqual(accounts["Tess"]["em"], "t@example.test")
        self.assertTrue(self.svc.login(sign_in).startswith("Y 1 "))

    def test_a_verified_address_binds_the_provider_identity(self):
        self.register("Tess", "t@example.test")
        self.assertEqual(self.follow(self.mails("activation")[-1]).count("is verified"), 1)
        reply = self.svc.login("ac=9&pv=F&at=TOK&em=%s&fb=%s" % (sp.b64("t@example.test"),
                                                                 sp.b64("F_1000001")))
        self.assertTrue(reply.startswith("Y 1 "), reply)
        self.assertEqual(self.svc.state()["accounts"][0]["service_id"], "F_1000001")


class LobbyAndRankedResults(ServiceTest):
    GID = "0123456789abcdef0123456789abcdef"
    # Results come at once here, and every account's level moves; the time a
    # result takes is RankedResultsTakeTheirTime's, provisional accounts
    # Levels'.
    extra = ("--min-hand-seconds", "0", "--provisional-games", "0", "--provisional-days", "0")

    def setUp(self):
        super().setUp()
        self.tk = {un: self.token_of(un) for un in ("Ann", "Bob", "Cy")}

    def test_lobby_requests_need_the_bearer_key_and_nothing_verifies_tickets_but_the_lobby(self):
        # Only the bearer key derived from the shared key opens the lobby's
        # side: never the shared key itself, nor the key that signs tickets.
        for path in ("/lobby/game-started", "/lobby/game-joined"):
            for key in (None, "wrong-key-wrong-key-wrong", sp.LOBBY_KEY, sp.TICKET_KEY, sp.BEARER_KEY[:-1] + "X"):
                self.assertEqual(self.svc.lobby(path, {"gid": "0" * 32}, key), (403, "X KEY"), (path, key))
        # The lobby checks tickets itself: the service keeps no ticket and
        # has no route that checks one.
        self.ticket(self.tk["Ann"])
        self.assertEqual(self.svc.lobby("/lobby/verify-ticket", {"ticket": "0" * 32, "un": "Ann"})[0], 404)
        if STORE == "sqlite":
            import sqlite3
            with sqlite3.connect(self.db) as conn:
                tables = [r[0] for r in conn.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
        else:
            tables = [r[0] for r in PG.run_sql(self.db, "SELECT table_name FROM information_schema.tables"
                                                        " WHERE table_schema = 'public'")]
        self.assertIn("accounts", tables)
        self.assertNotIn("tickets", tables)

    def test_tickets_are_signed_with_the_ticket_key_for_the_account_and_name_its_owner(self):
        # What the lobby server checks by itself: the account's id and name,
        # whether the account owns its name, the expiry and the signature
        # under the ticket key derived from the shared one.
        ids = {a["un"]: a["id"] for a in self.svc.state()["accounts"]}
        reply = self.ticket(self.tk["Ann"])
        fields = reply[2:].split(".")
        self.assertEqual((reply[:2], len(fields), fields[0]), ("Y ", 7, "1"), reply)
        self.assertEqual(int(fields[1]), ids["Ann"])
        self.assertAlmostEqual(int(fields[2]), time.time() + 120, delta=30)
        self.assertRegex(fields[4], r"^[0-9a-f]{16}$")
        self.assertEqual(bytes.fromhex(fields[5]).decode("utf-8"), "Ann")
        signed = ".".join(fields[:6]).encode("ascii")
        self.assertEqual(fields[6], hmac.new(sp.TICKET_KEY.encode("ascii"), b"fernhollow lobby ticket\n" + signed,
                                             hashlib.sha256).hexdigest())
        self.assertNotEqual(self.ticket(self.tk["Ann"])[2:].split(".")[4], fields[4], "a new nonce each time")
        # The owner of a name: the account that verified its address first
        # among those whose names look alike (R0wan stands for one
        # registered before the service refused look-alikes), never one
        # whose address is not verified.
        self.token_of("Rowan")
        r0wan = self.token_of("R0wan")
        newbie = self.register("Newbie", "newbie@x.test")
        for token, owner in ((self.tk["Ann"], "1"), (self.token_of("Rowan"), "1"), (r0wan, "0"), (newbie, "0")):
            self.assertEqual(self.ticket(token)[2:].split(".")[3], owner, token)

    def test_a_started_game_is_recorded_once_for_verified_accounts_at_a_real_table(self):
        self.register("Newbie", "newbie@x.test")
        self.token_of("Di")
        ids = {a["un"]: a["id"] for a in self.svc.state()["accounts"]}
        cases = [
            # gid, players, creator, answer
            (self.GID, ["Ann", "Bob"], "Ann", '{"ok":false,"why":"seats"}'),  # a game of Hearts has 3 or 4
            (self.GID, ["Ann", "Bob", "Cy", "Di", "Ann"], "Ann", "X BADDATA BadRequest"),
            (self.GID, ["Ann", "Bob", "Cy"], "Di", '{"ok":false,"why":"players"}'),  # the creator sits
            (self.GID, ["Ann", "Bob", "Cy"], "Ann", '{"ok":true}'),
            (self.GID, ["Ann", "Bob", "Cy"], "Ann", '{"ok":true}'),
            (self.GID, ["Ann", "Bob", "Di"], "Ann", '{"ok":false,"why":"gid"}'),
            ("e" * 32, ["Ann", "Bob", "Newbie"], "Ann", '{"ok":false,"why":"unverified"}'),
        ]
        for gid, players, by, answer in cases:
            got = self.svc.lobby("/lobby/game-started", {
                "gid": gid, "pr": "Hearts", "rn": "Room 1", "gt": 2, "by": ids[by],
                "players": [{"id": ids[p], "un": p} for p in players]})
            self.assertEqual(got[1], answer, (gid, players, by))
        self.assertEqual(self.submit(self.tk["Ann"], "e" * 32, ["Ann", "Bob", "Newbie"]), "X GAME")
        # The other players' word on the start: only a seated account's.
        self.assertEqual(self.confirm(self.GID, "Bob"), (200, '{"ok":true}'))
        self.assertEqual(self.confirm(self.GID, "Di"), (200, '{"ok":false,"why":"players"}'))
        self.assertEqual(self.confirm("d" * 32, "Bob"), (200, '{"ok":false,"why":"gid"}'))

    def test_a_result_counts_once_when_every_player_at_the_end_submitted_it(self):
        self.start_game(self.GID, ["Ann", "Bob", "Cy"])
        abc = ["Ann", "Bob", "Cy"]
        cases = [
            # submitter, gid, names, program, game number, answer
            ("Ann", None, abc, "Hearts", None, "X GAME"),
            ("Ann", "f" * 32, abc, "Hearts", None, "X GAME"),
            ("Ann", self.GID, abc, "Spades", None, "X GAME"),
            ("Ann", self.GID, ["Ann", "Bob", "Di"], "Hearts", None, "X GAME"),
            ("Ann", self.GID, ["Ann", "Bob", "Nobody"], "Hearts", None, "X GAME"),
            ("Di", self.GID, abc, "Hearts", None, "X GAME"),
            # A recorded start is one game: no numbers beyond it.
            ("Ann", self.GID, abc, "Hearts", 2, "X GAME"),
            ("Ann", self.GID, abc, "Hearts", 0, "X BADDATA BadRequest"),
            ("Ann", self.GID, abc, "Hearts", None, "Y 1500 1500 1500 WAITING"),
            ("Ann", self.GID, abc, "Hearts", 1, "Y 1500 1500 1500 WAITING"),
            ("Bob", self.GID, ["ann", "BOB", "cy"], "Hearts", None, "Y 1500 1500 1500 WAITING"),
            ("Cy", self.GID, abc, "Hearts", 1, "Y 1510 1500 1490 RANKED"),
            ("Ann", self.GID, abc, "Hearts", None, "Y 1510 1500 1490 RANKED"),
        ]
        self.tk["Di"] = self.token_of("Di")
        for who, gid, names, pr, gn, answer in cases:
            self.assertEqual(self.submit(self.tk[who], gid, names, pr=pr, gn=gn), answer, (who, gid, names, pr, gn))
        self.assertEqual(self.submit("y" * 48, self.GID, abc), "X TOKEN")
        self.assertEqual(len(self.svc.state()["games"]), 1)
        self.assertEqual([(r["played"], r["won"], r["lost"]) for r in self.svc.state()["ratings"]],
                         [(1, 1, 0), (1, 0, 0), (1, 0, 1)])

    def test_disagreeing_results_leave_the_game_unranked_for_both_sides(self):
        # Ann and Bob claim Cy left (and loses); Cy, at the table to the end,
        # says otherwise: the game is not ranked, in either order.
        forged, true = (["Ann", "Bob", "Cy"], [1, 1, 0]), (["Cy", "Ann", "Bob"], [1, 1, 1])
        for n, order in enumerate((("Ann", "Bob", "Cy"), ("Cy", "Ann", "Bob"))):
            gid = "%032x" % (n + 1)
            self.start_game(gid, ["Ann", "Bob", "Cy"])
            result = {who: true if who == "Cy" else forged for who in order}
            answers = [self.submit(self.tk[who], gid, result[who][0], states=result[who][1]) for who in order]
            self.assertEqual(answers[-1], "X CONFLICT", order)
            self.assertEqual(self.submit(self.tk["Ann"], gid, forged[0], states=forged[1]), "X CONFLICT",
                             "stays disputed")
        self.assertEqual(self.svc.state()["games"], [])
        self.assertEqual(self.svc.state()["ratings"], [])

    def trio(self, n):
        """Three new verified accounts (level 1500 each) and their sessions."""
        names = ["A%d" % n, "B%d" % n, "C%d" % n]
        self.tk.update({un: self.token_of(un) for un in names})
        return names

    def level(self, un):
        return (self.rating(un) or {"level": 1500})["level"]

    def settle_by_another_game(self, n):
        """The next submission of any game settles the games past their grace."""
        gid = "%032x" % (900 + n)
        self.start_game(gid, ["Ann", "Bob", "Cy"])
        self.submit(self.tk["Cy"], gid, ["Cy", "Ann", "Bob"])

    def test_a_claim_that_others_left_counts_only_after_the_grace_and_only_if_they_never_said_otherwise(self):
        lone, third_left = [1, 0, 0], [1, 1, 0]
        cases = [
            # what, submissions within the grace [(who, states)], levels after the grace
            ("a lone claim, unanswered", [(0, lone)], (1510, 1495, 1495)),
            ("a lone claim, a victim says otherwise", [(0, lone), (1, [1, 1, 1])], (1500, 1500, 1500)),
            # The third left; the computer finished the seat; it never submits.
            ("an honest game its third left", [(0, third_left), (1, third_left)], (1510, 1500, 1490)),
        ]
        for n, (what, subs, levels) in enumerate(cases):
            names = self.trio(n)
            gid = "%032x" % (100 + n)
            self.start_game(gid, names)
            for who, states in subs:
                self.assertNotIn("RANKED ", self.submit(self.tk[names[who]], gid, names, states=states) + " ", what)
            self.assertEqual([self.level(u) for u in names], [1500] * 3, "%s: nothing counts at once" % what)
            self.svc.seed({"advance": 3601})
            self.settle_by_another_game(n)
            self.assertEqual(tuple(self.level(u) for u in names), levels, what)

    def test_a_player_who_never_submits_cannot_hold_the_count(self):
        self.start_game(self.GID, ["Ann", "Bob", "Cy"])
        for who in ("Ann", "Bob"):
            self.assertTrue(self.submit(self.tk[who], self.GID, ["Ann", "Bob", "Cy"]).endswith(" WAITING"))
        self.assertNotIn(self.GID, [g["gid"] for g in self.svc.state()["games"]], "not before the grace")
        self.svc.seed({"advance": 3601})
        self.settle_by_another_game(0)
        self.assertIn(self.GID, [g["gid"] for g in self.svc.state()["games"]])
        self.assertEqual([self.level(u) for u in ("Ann", "Bob")], [1510, 1500])

    def test_a_counted_game_is_unchanged_by_anything_sent_after_its_grace(self):
        # Bob and Cy say Bob won and count it after the grace; Ann, who never
        # submitted, says otherwise an hour and a week later: kept as records,
        # the count, the win and every recent game stay.
        abc = ["Ann", "Bob", "Cy"]

        def rows(un):
            q = {"program": "Hearts", "room_name": "Room 1", "game_type": 2, "user_name": un}
            g = self.svc.post("/cgi-bin/network/GetGames.cgi", packed(codec.KEY_GET_GAMES, q))
            return codec.unpack_json(codec.KEY_GET_GAMES, g[2:])["rows"]

        self.start_game(self.GID, abc)
        for who in ("Bob", "Cy"):
            self.submit(self.tk[who], self.GID, ["Bob", "Ann", "Cy"], scores=[26, 40, 64], states=[1, 1, 0])
        self.svc.seed({"advance": 3601})
        self.settle_by_another_game(0)
        counted = self.svc.state()["games"]
        ratings = self.svc.state()["ratings"]
        for un in abc:
            got = rows(un)
            self.assertEqual(len(got), 1, un)
            row = [got[0]["_%d" % i] for i in range(11)]
            self.assertEqual(row[:8] + row[9:], ["Bob", "Ann", "Cy", "", "26", "40", "64", "", "", "4"], un)
            self.assertRegex(row[8], r"^20\d\d-\d\d-\d\d \d\d:\d\d:\d\d$")
        for later in (1, 7 * 86400):
            self.svc.seed({"advance": later})
            self.assertEqual(self.submit(self.tk["Ann"], self.GID, abc, scores=[26, 40, 64]),
                             "Y %d %d %d RANKED" % tuple(self.level(u) for u in abc), later)
            self.assertEqual((self.svc.state()["games"], self.svc.state()["ratings"]), (counted, ratings), later)
            self.assertEqual([len(rows(un)) for un in abc], [1, 1, 1], later)
        self.assertEqual((self.rating("Bob")["won"], self.level("Bob")), (1, 1510))

    def test_a_start_only_its_creator_reported_never_counts(self):
        abc = ["Ann", "Bob", "Cy"]
        for gid, late_word in ((self.GID, False), ("e" * 32, True)):
            self.start_game(gid, abc, confirm=False)
            self.confirm(gid, "Bob")
            for who in abc:
                self.assertTrue(self.submit(self.tk[who], gid, abc).endswith(" WAITING"), who)
            if late_word:
                # Cy's word comes after the results: the game counts then.
                self.confirm(gid, "Cy")
                self.assertIn(gid, [g["gid"] for g in self.svc.state()["games"]])
        self.svc.seed({"advance": 3601})
        self.assertEqual(self.submit(self.tk["Ann"], self.GID, abc), "Y 1510 1500 1490 UNRANKED")
        self.assertNotIn(self.GID, [g["gid"] for g in self.svc.state()["games"]])

    def test_co_winners_share_the_win_wherever_the_result_lists_them(self):
        # The first two tie for first place on 40; the third is last on 50.
        for n, order in enumerate(((0, 1, 2), (0, 2, 1))):
            names = self.trio(n)
            listed = [names[k] for k in order]
            gid = "%032x" % (400 + n)
            self.start_game(gid, names)
            for who in names:
                self.submit(self.tk[who], gid, listed, scores=[[40, 40, 50][k] for k in order])
            self.assertEqual([(self.level(u), self.rating(u)["won"], self.rating(u)["lost"]) for u in names],
                             [(1505, 1, 0), (1505, 1, 0), (1490, 0, 1)], listed)

    def test_an_accounts_wins_against_accounts_it_already_played_are_bounded_together(self):
        # Ann and four more verified accounts of hers: every two of them meet
        # in turn, and Ann wins every game.
        puppets = ["Eb", "Fi", "Gus", "Hal"]
        tokens = dict(self.tk, **{p: self.token_of(p) for p in puppets})
        tables = [(a, b) for i, a in enumerate(puppets) for b in puppets[i + 1:]]
        for n in range(30):
            gid = "%032x" % (300 + n)
            names = ["Ann"] + list(tables[n % len(tables)])
            self.start_game(gid, names)
            for who in names:
                self.submit(tokens[who], gid, names)
        # One game against accounts met for the first time, then ten against
        # accounts met before (before: ten a day with each of them).
        self.assertEqual(self.rating("Ann")["won"], 11)
        self.svc.seed({"advance": 86401})
        self.start_game("f" * 32, ["Ann", "Eb", "Fi"])
        self.submit(tokens["Ann"], "f" * 32, ["Ann", "Eb", "Fi"])
        self.submit(tokens["Eb"], "f" * 32, ["Ann", "Eb", "Fi"])
        self.assertTrue(self.submit(tokens["Fi"], "f" * 32, ["Ann", "Eb", "Fi"]).endswith(" RANKED"))
        self.assertEqual(self.rating("Ann")["won"], 12)

    def test_a_games_winners_spend_their_daily_allowance_only_when_it_counts(self):
        # Bob has won his ten repeat wins of the day; Ann nine. A game Ann and
        # Bob win together is not ranked (Bob's allowance), and spends none
        # of Ann's: her tenth repeat win still counts.
        others = ["Eb", "Fi"]
        tokens = dict(self.tk, **{p: self.token_of(p) for p in others})
        games = [("Bob", "Eb", "Fi")] * 11 + [("Ann", "Eb", "Fi")] * 10

        def play(n, names, scores=None):
            gid = "%032x" % (500 + n)
            self.start_game(gid, list(names))
            return [self.submit(tokens[who], gid, list(names), scores=scores) for who in names][-1]
        for n, names in enumerate(games):
            self.assertTrue(play(n, names).endswith(" RANKED"), (n, names))
        self.assertEqual([self.rating(u)["won"] for u in ("Ann", "Bob")], [10, 11])
        self.assertTrue(play(40, ("Ann", "Bob", "Eb"), scores=[20, 20, 64]).endswith(" UNRANKED"))
        self.assertTrue(play(41, ("Ann", "Eb", "Fi")).endswith(" RANKED"), "Ann's tenth repeat win")
        self.assertTrue(play(42, ("Ann", "Eb", "Fi")).endswith(" UNRANKED"), "and her eleventh")
        self.assertEqual([self.rating(u)["won"] for u in ("Ann", "Bob")], [11, 11])

    def test_one_player_alone_cannot_move_anyones_rating(self):
        for n in range(30):
            gid = "%032x" % (n + 1)
            self.start_game(gid, ["Ann", "Bob", "Cy"])
            self.assertEqual(self.submit(self.tk["Ann"], gid, ["Ann", "Bob", "Cy"], states=[1, 0, 0]),
                             "Y 1500 1500 1500 WAITING")
        self.assertIsNone(self.rating("Bob"))

    def test_results_arriving_together_all_count(self):
        # 60 games of Ann's, one after the other, against two players met
        # once each: Ann submits each as it ends, and the other 120
        # submissions come at once.
        players = ["P%d" % i for i in range(120)]
        tokens = {p: self.token_of(p) for p in players}
        tokens["Ann"] = self.tk["Ann"]
        later = []
        for i in range(60):
            gid = "%032x" % (1000 + i)
            names = ["Ann", players[2 * i], players[2 * i + 1]]
            self.start_game(gid, names)
            self.assertTrue(self.submit(tokens["Ann"], gid, names).endswith(" WAITING"))
            later += [(tokens[who], gid, names) for who in names[1:]]
        with ThreadPoolExecutor(50) as pool:
            answers = list(pool.map(lambda g: self.submit(g[0], g[1], g[2]), later))
        self.assertTrue(all(a.startswith("Y ") for a in answers), answers)
        self.assertEqual(sum(a.endswith(" RANKED") for a in answers), 60, "one answer of each game says it counted")
        ann = self.rating("Ann")
        self.assertEqual((ann["played"], ann["won"]), (60, 60))
        self.assertEqual(len(self.svc.state()["games"]), 60)
        # Every change was made: they add up to nothing.
        self.assertEqual(sum(r["level"] - 1500 for r in self.svc.state()["ratings"]), 0)
        self.assertGreater(ann["level"], 1500 + 60 * 5)


class Tickets(ServiceTest):
    def test_the_tickets_an_account_an_address_and_a_network_get_in_a_tickets_lifetime_are_bounded(self):
        # Ten an account, 64 an address, 256 a network in two minutes: the
        # lobby's store of used tickets cannot fill from a few networks.
        tokens = [self.token_of("T%02d" % n) for n in range(28)]

        def ticket(n, source):
            return self.svc.post("/cgi-bin/network/LobbyTicket.cgi", "tk=" + tokens[n], source=source)[:2]
        self.assertEqual([ticket(0, "127.0.0.2") for _ in range(11)], ["Y "] * 10 + ["X "])
        self.svc.seed({"advance": 121})
        self.assertEqual(ticket(0, "127.0.0.2"), "Y ", "a ticket's lifetime later")
        self.svc.seed({"advance": 121})
        cases = [
            # address, accounts asking ten each, tickets taken
            ("127.0.0.2", range(0, 7), 64),
            ("127.0.0.3", range(7, 14), 64),
            ("127.0.0.4", range(14, 21), 64),
            ("127.0.0.5", range(21, 26), 50),
            ("127.0.0.6", range(26, 28), 14),   # the network's 256 taken
            ("127.0.1.2", range(27, 28), 6),    # another network: the rest of the account's ten
        ]
        for address, accounts, taken in cases:
            answers = [ticket(n, address) for n in accounts for _ in range(10)]
            self.assertEqual(answers.count("Y "), taken, address)


class ImpossibleResults(ServiceTest):
    """A result counts only when a game of the start's rules could have
    ended so in the time since the start; an account is in one started
    game at a time."""

    extra = ("--provisional-games", "0", "--provisional-days", "0")

    def setUp(self):
        super().setUp()
        self.tk = {un: self.token_of(un) for un in ("Ann", "Bob", "Cy", "Di", "Eve")}

    def play(self, gid, names, scores, after, ru="00000000000", started_ru=None, states=None):
        self.start_game(gid, names, ru=started_ru)
        self.svc.seed({"advance": after})
        return [self.submit(self.tk[who], gid, names, scores=scores, ru=ru, states=states) for who in names][-1]

    def test_a_result_no_game_of_the_starts_rules_gives_in_its_time_is_not_ranked(self):
        abc, abcd = ["Ann", "Bob", "Cy"], ["Ann", "Bob", "Cy", "Di"]
        cases = [
            # players, totals, seconds after the start, the result's rules, the start's rules, answer's word
            (abc, [0, 0, 0], 3600, "00000000000", None, "UNRANKED"),        # nobody reached the length
            (abc, [50, 50, 50], 3600, "00000000000", "00000000000", "UNRANKED"),  # no hands give 150
            (abc, [10, 10, 58], 3600, "00000000000", None, "RANKED"),       # three hands
            (abc, [10, 10, 58], 59, "00000000000", None, "UNRANKED"),       # ... take a minute
            (abc, [10, 10, 58], 3600, "00000000000", "00000000000", "RANKED"),
            (abc, [0, 0, 78], 3600, "00000000000", "00000000000", "UNRANKED"),  # 78: past 49 and a hand
            (abc, [0, 26, 52], 3600, "00000000000", "00000000000", "RANKED"),
            (abc, [0, 0, 52], 3600, "00000000000", "00000000000", "UNRANKED"),  # one seat takes all: a moon
            (abcd, [8, 20, 24, 52], 3600, "00000000000", None, "RANKED"),
            (abcd, [0, 0, 0, 104], 3600, "00000000000", "00000000000", "UNRANKED"),
            # Only the new moon takes points away (26 from its shooter).
            (abc, [-20, 20, 52], 3600, "00000000100", "00000000100", "RANKED"),
            (abc, [-20, 20, 52], 3600, "00000000000", "00000000000", "UNRANKED"),
            # The bonus card's -10: 16 points a hand.
            (abc, [-10, 26, 64], 3600, "00001000000", "00001000000", "RANKED"),
            (abc, [0, 0, 52], 3600, "00001000000", "00001000000", "UNRANKED"),
            # Pip values: 129 points a hand, to 200.
            (abc, [0, 58, 200], 3600, "01000000000", "01000000000", "RANKED"),
            (abc, [0, 58, 200], 3600, "00000000000", "01000000000", "X GAME"),  # not the start's rules
            # The start's rules time it (to 100: five hands), or any rules when
            # the lobby recorded none: never the result's (one hand of 129).
            (abc, [10, 16, 104], 61, "20000000000", "20000000000", "UNRANKED"),
            (abc, [10, 16, 104], 61, "01000000000", None, "UNRANKED"),
            (abc, [10, 16, 104], 101, "01000000000", None, "RANKED"),
            (abc, [10, 16, 104], 101, "20000000000", "20000000000", "RANKED"),
        ]
        for n, (names, scores, after, ru, started_ru, word) in enumerate(cases):
            answer = self.play("%032x" % (n + 1), names, scores, after, ru=ru, started_ru=started_ru)
            self.assertEqual(answer.split()[-1] if answer.startswith("Y ") else answer, word,
                             (scores, after, ru, started_ru))
            self.svc.seed({"advance": 86400})
        self.assertEqual(self.svc.lobby("/lobby/game-started", {
            "gid": "f" * 32, "pr": "Hearts", "rn": "Room 1", "gt": 2, "by": 1, "ru": "3000000000",
            "players": [{"id": 1, "un": "Ann"}]})[1], "X BADDATA BadRequest")

    def test_a_newer_start_ends_an_older_games_right_to_count_for_who_sat_to_its_end(self):
        abc = ["Ann", "Bob", "Cy"]
        # Twelve starts of the same three at once, then their results: only
        # the last can be the game they played.
        for n in range(12):
            self.start_game("%032x" % (n + 1), abc)
        self.svc.seed({"advance": 3600})
        words = [[self.submit(self.tk[who], "%032x" % (n + 1), abc) for who in abc][-1].split()[-1]
                 for n in range(12)]
        self.assertEqual(words, ["UNRANKED"] * 11 + ["RANKED"])
        # Cy leaves a game to start another: the game goes on with a computer
        # in Cy's seat and its result, Cy's loss as a leaver, counts.
        self.start_game("a" * 32, abc)
        self.start_game("b" * 32, ["Cy", "Di", "Eve"])
        self.svc.seed({"advance": 3600})
        before = self.rating("Cy")["level"]
        answers = [self.submit(self.tk[who], "a" * 32, abc, states=[1, 1, 0]) for who in abc]
        self.assertTrue(answers[-1].endswith(" RANKED"), answers)
        self.assertLess(self.rating("Cy")["level"], before)
        # A result that has Cy at that table to the end cannot be.
        self.start_game("c" * 32, abc)
        self.start_game("d" * 32, ["Cy", "Di", "Eve"])
        self.svc.seed({"advance": 3600})
        self.assertTrue([self.submit(self.tk[who], "c" * 32, abc) for who in abc][-1].endswith(" UNRANKED"))


class Levels(ServiceTest):
    """Level changes are zero-sum within a game, and provisional accounts
    (fewer than 5 counted games, or younger than a week) move no level."""

    extra = ("--min-hand-seconds", "0")

    def test_new_accounts_feed_no_wins_and_a_games_changes_add_up_to_nothing(self):
        tk = {un: self.token_of(un) for un in ("Main", "Vee", "Wes")}
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "Room 1", "game_type": 2, "user": un,
                                    "values": [1500, 5, 1, 1]} for un in tk], "accounts_age": 8})
        alts = ["Alt%d" % i for i in range(8)]
        tk.update({un: self.token_of(un) for un in alts})
        games = iter(range(1, 1000))

        def play(names, scores=None):
            gid = "%032x" % next(games)
            self.start_game(gid, names)
            answers = [self.submit(tk[who], gid, names, scores=scores) for who in names]
            self.assertTrue(answers[-1].endswith(" RANKED"), (names, answers))
            return {r["user"]: r for r in self.svc.state()["ratings"]}
        # One account and its eight new ones: every win counts as played
        # and none moves a level.
        for i in range(0, 8, 2):
            ratings = play(["Main", alts[i], alts[i + 1]])
        self.assertEqual((ratings["Main"]["level"], ratings["Main"]["won"]), (1500, 5))
        self.assertEqual({ratings[a]["level"] for a in alts}, {1500})
        self.assertEqual(sum(ratings[a]["played"] for a in alts), 8)
        # Accounts past both bounds move levels, and a game's changes add up
        # to nothing: what the winner gains the others lose.
        ratings = play(["Main", "Vee", "Wes"])
        self.assertEqual([ratings[u]["level"] for u in ("Main", "Vee", "Wes")], [1510, 1500, 1490])
        ratings = play(["Vee", "Main", "Alt0"])
        self.assertEqual([ratings[u]["level"] for u in ("Vee", "Main", "Alt0")], [1505, 1505, 1500],
                         "the provisional account's pairs move nothing")
        self.assertEqual(sum(r["level"] - 1500 for r in ratings.values()), 0)
        # An account with five games still moves nothing until it is a week old.
        for _ in range(4):
            play(["Main", "Alt0", "Alt1"])
        self.assertEqual(play(["Alt0", "Main", "Alt1"])["Alt0"]["level"], 1500)
        self.svc.seed({"advance": 8 * 86400})
        tk.update({un: self.token_of(un) for un in ("Main", "Alt0", "Alt1")})
        ratings = play(["Alt0", "Main", "Alt1"])
        self.assertGreater(ratings["Alt0"]["level"], 1500)
        self.assertEqual(sum(r["level"] - 1500 for r in ratings.values()), 0)


class RankedResultsTakeTheirTime(ServiceTest):
    def test_a_result_sooner_after_its_start_than_its_hands_take_is_not_ranked(self):
        abc = ["Ann", "Bob", "Cy"]
        tk = {un: self.token_of(un) for un in abc}
        cases = [
            # seconds after the start, rules, scores, answer's word (20 s a hand at least)
            (0, "00000000000", [0, 26, 52], "UNRANKED"),      # three hands of 26
            (59, "00000000000", [0, 26, 52], "UNRANKED"),
            (61, "00000000000", [0, 26, 52], "RANKED"),
            (61, "20000000000", [0, 26, 104], "UNRANKED"),    # a game of 100: five hands
            (101, "20000000000", [0, 26, 104], "RANKED"),
            (39, "01000000000", [0, 58, 200], "UNRANKED"),    # pip values, 200: two hands of 129
            (41, "01000000000", [0, 58, 200], "RANKED"),
        ]
        for n, (after, ru, scores, word) in enumerate(cases):
            gid = "%032x" % (n + 1)
            self.start_game(gid, abc)
            self.svc.seed({"advance": after})
            answers = [self.submit(tk[who], gid, abc, scores=scores, ru=ru) for who in abc]
            self.assertEqual(answers[-1].split()[-1], word, (after, ru, scores))
            self.svc.seed({"advance": 86400})


class Migration(ServiceTest):
    """A database of the service's earlier layout is brought up to this one
    at the start, its data kept."""

    extra = ("--min-hand-seconds", "0", "--provisional-games", "0", "--provisional-days", "0")

    def sql(self, *statements):
        if STORE == "sqlite":
            import sqlite3
            with sqlite3.connect(self.db) as conn:
                rows = [conn.execute(st).fetchall() for st in statements]
            conn.close()
            return rows[-1]
        return PG.run_sql(self.db, *statements)

    def test_a_database_of_the_earlier_layout_is_brought_up_and_keeps_its_data(self):
        abc = ["Ann", "Bob", "Cy"]
        tk = {un: self.token_of(un) for un in abc}
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "Room 1", "game_type": 2, "user": "Ann",
                                    "values": [1600, 10, 6, 4]}]})
        self.start_game("a" * 32, abc)
        self.submit(tk["Ann"], "a" * 32, abc)
        before = self.svc.state()
        self.svc.stop()
        # Layout 2: no table of the started games' players, the rankings'
        # index of before.
        self.sql("DROP TABLE started_players", "DROP INDEX ratings_rank",
                 "CREATE INDEX ratings_board ON ratings (program, room, game_type, level DESC, account_id, played,"
                 " won, lost)", "UPDATE meta SET value = '2' WHERE name = 'schema'")
        self.svc = self.start()
        after = self.svc.state()
        for part in ("accounts", "ratings", "reports"):
            self.assertEqual(after[part], before[part], part)
        self.assertEqual(self.sql("SELECT value FROM meta WHERE name = 'schema'"), [("3",)])
        self.assertEqual(sorted(self.sql("SELECT account_id FROM started_players")),
                         sorted((a["id"],) for a in after["accounts"]))
        self.assertEqual([self.submit(tk[who], "a" * 32, abc) for who in ("Bob", "Cy")][-1].split()[-1], "RANKED")
        # A layout this service does not know stops it, nothing written.
        self.svc.stop()
        self.sql("UPDATE meta SET value = '9' WHERE name = 'schema'")
        run = subprocess.run([sp.PYTHON, sp.PROGRAM, "--db", self.db], capture_output=True, text=True, timeout=60)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("the database has layout 9", run.stderr)
        self.sql("UPDATE meta SET value = '3' WHERE name = 'schema'")
        self.svc = self.start()


class RatingsFollowTheAccount(ServiceTest):
    def test_a_rename_takes_ratings_games_and_data_along(self):
        ann = self.token_of("Ann")
        self.svc.seed({"ratings": [{"program": "Hearts", "game_type": 2, "user": "Ann",
                                    "values": [1600, 10, 6, 4]}],
                       "games": [{"user": "Ann", "row": ["Ann", "Bob", "", "", "26", "0", "", "",
                                                        "2026-01-01 10:00", "", "0"]}]})
        self.assertRegex(self.set_game_data("Ann", ann, b"saved"), r"^Y \d+$")
        self.assertEqual(self.svc.login("ac=8&un=%s&nun=%s&tk=%s" % (sp.b64("Ann"), sp.b64("Anna"), ann)), "Y")
        newcomer = self.register("ann", "ann2@x.test")
        self.assertEqual(len(newcomer), 48, "the old name is free")
        for name, rc in (("Anna", 1), ("ann", 0), ("Ann", 0)):
            q = {"program": "Hearts", "room_name": "", "game_type": 2, "user_name": name}
            r = self.svc.post("/cgi-bin/network/GetRatings.cgi", packed(codec.KEY_GET_RATINGS, q))
            self.assertEqual(codec.unpack_json(codec.KEY_GET_RATINGS, r[2:])["rc"], rc, name)
            g = self.svc.post("/cgi-bin/network/GetGames.cgi", packed(codec.KEY_GET_GAMES, q))
            self.assertEqual(codec.unpack_json(codec.KEY_GET_GAMES, g[2:])["rc"], rc, name)
        self.assertEqual(self.svc.state()["game_data"], {"Anna|Hx": "\0" * 5 + "saved"})

    def set_game_data(self, un, token, data):
        header = bytearray(b"0" * 32)
        header[0:len(un) + 1] = un.encode() + b"\0"
        header[21:24] = b"Hx\0"
        header[24:26] = b"5\0"
        header[28:28 + len(str(len(data) + 1)) + 1] = str(len(data) + 1).encode() + b"\0"
        body = bytes(header) + data + b"\0"
        body = body.replace(b"\0", b"\1")
        enc = codec.blowfish(codec.KEY_SET_GAME_DATA, body, True)
        return self.svc.post("/cgi-bin/network/SetGameDataIG.cgi", enc + (b"&tk=" + token.encode() if token else b""))


class NamesAndAddresses(ServiceTest):
    def test_names_and_addresses_match_whole_trimmed_and_without_case(self):
        self.assertEqual(len(self.register("Ann", "ann@x.test")), 48)
        cases = [
            ("Ann\n", "b@x.test", "X uname"),
            ("ANN", "b@x.test", "X uname"),
            (" ann ", "b@x.test", "X uname"),
            ("Bo\nX", "b@x.test", "X bad_uname"),
            ("Bo", "ann@x.test\n", "X email"),
            ("Bo", "ANN@X.TEST", "X email"),
            ("Bo", "b@x.test\nc", "X bad_email"),
        ]
        for un, em, reply in cases:
            self.assertEqual(self.register(un, em), reply, repr((un, em)))
        self.assertEqual(len(self.register("Bo\n", " b@x.test")), 48, "trimmed, then taken")
        names = sorted(a["un"] for a in self.svc.state()["accounts"])
        self.assertEqual(names, ["Ann", "Bo"])
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("bo\n")), "N")


    def test_a_name_that_looks_like_an_accounts_is_not_registered_nor_taken_by_a_rename(self):
        self.assertEqual(len(self.register("Rowan", "rowan@x.test")), 48)
        for name in ("R0wan", "Rovvan", "ROWAN", "Ro wan"):
            self.assertEqual(self.register(name, name.lower().replace(" ", "") + "2@x.test"), "X uname", name)
            self.assertEqual(self.svc.login("ac=0&un=" + sp.b64(name)), "N", name)
        tk = self.register("Hazel", "hazel@x.test")
        self.assertEqual(self.svc.login("ac=8&un=%s&nun=%s&tk=%s" % (sp.b64("Hazel"), sp.b64("R0wan"), tk)), "X NUNE")
        self.assertEqual(self.svc.login("ac=8&un=%s&nun=%s&tk=%s" % (sp.b64("Hazel"), sp.b64("Haze1"), tk)), "Y",
                         "its own name's look-alike")
        self.assertEqual(sorted(a["un"] for a in self.svc.state()["accounts"]), ["Haze1", "Rowan"])

    def test_names_give_the_skeletons_of_the_table_the_lobby_shares_with_the_service(self):
        # The rule itself, on every name of the table (the lobby's test
        # reads the same table), then through registrations: one name of
        # each skeleton registers, its look-alikes do not.
        from fhweb import names
        rows = case_table("tools/name-skeleton-cases.tsv")
        self.assertTrue(rows)
        for name, skeleton in rows:
            self.assertEqual(names.skeleton(name), skeleton, name)
        registered = {}
        for i, (name, skeleton) in enumerate(rows):
            if not re.fullmatch(r"[A-Za-z0-9 ]+", name):
                continue  # the service's names are letters, digits and inner spaces
            reply = self.register(name, "n%d@x.test" % i)
            self.assertEqual(not reply.startswith("X "), skeleton not in registered, (name, reply))
            registered.setdefault(skeleton, name)


class SignIns(ServiceTest):
    def test_failed_sign_ins_wait_longer_and_longer(self):
        self.register("Ann", "ann@x.test")
        for _ in range(5):
            self.assertEqual(self.sign_in("Ann", WRONG), "X PWBD")
        self.assertEqual(self.sign_in("Ann"), "X LIMIT", "the right password waits too")
        self.assertEqual(self.sign_in("ann@x.test"), "X LIMIT", "by address as by name")
        self.svc.seed({"advance": 3})
        self.assertEqual(self.sign_in("Ann", WRONG), "X PWBD")
        self.svc.seed({"advance": 3})
        self.assertEqual(self.sign_in("Ann"), "X LIMIT", "the next delay is longer")
        self.svc.seed({"advance": 5})
        self.assertTrue(self.sign_in("Ann").startswith("Y 0 "))
        self.assertEqual(self.sign_in("Ann", WRONG), "X PWBD", "a success forgives the account")

    def test_an_unknown_name_is_answered_as_a_wrong_password(self):
        self.register("Ann", "ann@x.test")
        self.assertEqual(self.sign_in("Nobody"), self.sign_in("Ann", WRONG))
        self.assertEqual(self.sign_in("nobody@x.test"), "X PWBD")

    def test_one_address_guessing_many_names_is_limited(self):
        self.register("Ann", "ann@x.test")
        for i in range(20):
            self.assertEqual(self.sign_in("Guess%d" % i, WRONG), "X PWBD")
        self.assertEqual(self.sign_in("Ann"), "X LIMIT")

    def test_strangers_failures_never_hold_the_owner_at_an_address_it_used(self):
        self.register("Ann", "ann@x.test")  # from 127.0.0.1, now a known address of Ann's
        stranger, new_place = "127.0.0.2", "127.0.0.3"
        answers = [self.sign_in_from(stranger, "Ann", WRONG) for _ in range(12)]
        self.assertEqual(answers[:5], ["X PWBD"] * 5)
        self.assertEqual(answers[-1], "X LIMIT", "the stranger is held")
        self.assertEqual(self.sign_in_from(stranger, "Ann"), "X LIMIT", "the stranger even with the password")
        self.assertTrue(self.sign_in("Ann").startswith("Y 0 "), "the owner where it signed in before")
        self.assertEqual(self.sign_in_from(new_place, "Ann"), "X LIMIT",
                         "a place the account never used waits while the account is under attack")
        self.svc.seed({"advance": 86401})
        self.assertTrue(self.sign_in_from(new_place, "Ann").startswith("Y 0 "))

    def sign_in_from(self, source, who, digest=DIGEST):
        return self.svc.login("ac=2&un=%s&ph=%s" % (sp.b64(who), ph(digest)), source=source)

    def test_friends_statuses_need_a_session(self):
        self.register("Ann", "ann@x.test")
        bob = self.token_of("Bob")
        q = {"program": "Hearts", "emails": ["ann@x.test"]}
        self.assertEqual(self.svc.post("/cgi-bin/friends/CheckStatuses.cgi",
                                       packed(codec.KEY_CHECK_STATUSES, q)), "X TOKEN")
        reply = self.svc.post("/cgi-bin/friends/CheckStatuses.cgi",
                              packed(codec.KEY_CHECK_STATUSES, dict(q, tk=bob)))
        self.assertEqual(codec.unpack_json(codec.KEY_CHECK_STATUSES, reply[2:])["results"][0]["un"], "Ann")

    def test_an_account_maps_a_bounded_number_of_addresses_to_names_an_hour(self):
        bob = self.token_of("Bob")
        book = {"program": "Hearts", "emails": ["f%d@x.test" % i for i in range(199)] + ["bob@x.test"], "tk": bob}
        answers = [self.svc.post("/cgi-bin/friends/CheckStatuses.cgi", packed(codec.KEY_CHECK_STATUSES, book))
                   for _ in range(4)]
        self.assertTrue(all(a.startswith("Y ") for a in answers[:3]), answers[0][:20])
        self.assertEqual(answers[3], "X LIMIT")
        self.svc.seed({"advance": 3601})
        self.assertTrue(self.svc.post("/cgi-bin/friends/CheckStatuses.cgi",
                                      packed(codec.KEY_CHECK_STATUSES, book)).startswith("Y "))


class Strangers(ServiceTest):
    """What one address may make the service do: registrations, look-ups
    of accounts, mails to one recipient, connections."""

    def test_registrations_are_bounded_per_asking_address_and_network(self):
        # 40 an hour from an address (a NAT of 32 players fits), 100 from its
        # /24 (a LAN party fits).
        cases = [
            # address, registrations taken, then refused
            ("127.0.0.2", 40, True),
            ("127.0.0.3", 40, False),
            ("127.0.0.4", 20, True),    # the network's hundredth
            ("127.0.1.2", 1, False),    # another network
        ]
        made = 0
        for address, taken, refused in cases:
            answers = [self.register("S%03d" % (made + i), "s%03d@x.test" % (made + i), source=address)
                       for i in range(taken + int(refused))]
            made += len(answers)
            self.assertTrue(all(not a.startswith("X ") for a in answers[:taken]), (address, answers))
            if refused:
                self.assertEqual(answers[taken], "X LIMIT", address)
        self.assertEqual(len(self.svc.state()["accounts"]), 101)

    def test_lookups_of_accounts_are_bounded_per_asking_address(self):
        tk = self.register("Ann", "ann@x.test", source="127.0.0.2")
        answers = [self.svc.login("ac=0&em=" + sp.b64("a%d@x.test" % i), source="127.0.0.2") for i in range(300)]
        self.assertEqual(set(answers), {"Y"})
        for form in ("ac=0&em=" + sp.b64("ann@x.test"), "ac=6&em=" + sp.b64("ann@x.test"),
                     "ac=5&un=%s&tk=%s" % (sp.b64("Ann"), "x" * 48)):
            self.assertEqual(self.svc.login(form, source="127.0.0.2"), "X LIMIT", form)
        self.assertTrue(self.info_from("Ann", tk, "127.0.0.2").startswith("Y {"), "the account's own session")
        self.assertEqual(self.svc.login("ac=0&em=" + sp.b64("ann@x.test"), source="127.0.0.3"), "N")
        # Friends' addresses mapped to names: each account's share, and the
        # accounts of one address together.
        book = ["f%d@x.test" % i for i in range(199)] + ["ann@x.test"]
        answers = []
        for n in range(4):
            q = {"program": "Hearts", "emails": book, "tk": self.token_of("F%d" % n)}
            for _ in range(3 if n < 3 else 2):
                answers.append(self.svc.post("/cgi-bin/friends/CheckStatuses.cgi",
                                             packed(codec.KEY_CHECK_STATUSES, q), source="127.0.0.2"))
        self.assertTrue(all(a.startswith("Y ") for a in answers[:10]), [a[:12] for a in answers])
        self.assertEqual(answers[10], "X LIMIT")

    def info_from(self, un, token, source):
        return self.svc.login("ac=5&un=%s&tk=%s" % (sp.b64(un), token), source=source)

    def test_no_outside_address_gets_more_than_five_mails_an_hour_whatever_asks(self):
        self.register("Ann", "ann@x.test")  # 127.0.0.1: an address of Ann's
        for n in range(10):
            self.token_of("U%d" % n)
            self.assertEqual(self.svc.login("ac=3&un=" + sp.b64("U%d" % n), source="127.0.0.2"), "Y")
        resend = "ac=3&un=" + sp.b64("Ann")
        # 127.0.0.2 had its share: its refusal spends nothing of Ann's.
        self.assertEqual(self.svc.login(resend, source="127.0.0.2"), "X LIMIT")
        strangers = [self.svc.login(resend, source="127.0.0.%d" % n) for n in range(3, 9)]
        self.assertEqual(strangers, ["Y"] * 3 + ["X LIMIT"] * 3, "strangers together: three")
        self.assertEqual([self.svc.login(resend) for _ in range(2)], ["Y", "X LIMIT"],
                         "the owner where it signed in, within the five")
        self.assertEqual(len([m for m in self.mails("activation") if m["to"] == "ann@x.test"]), 5)
        # Accounts each asking from its own address to move to one outside
        # address, and a relayed mail to it: three, then nothing.
        victim = "victim@outside.test"
        answers = []
        for n in range(8):
            address = "127.0.%d.2" % (n + 1)
            tk = self.register("V%d" % n, "v%d@x.test" % n, source=address)
            answers.append(self.svc.post("/cgi-bin/network/ChangeEmail.cgi", packed(
                codec.KEY_CHANGE_EMAIL, {"v": 1, "un": "V%d" % n, "oe": "v%d@x.test" % n, "ne": victim, "tk": tk}),
                source=address))
        self.assertEqual(answers, ["Y 1"] * 3 + ["X LIMIT"] * 5)
        relay = codec.pack(codec.KEY_RELAY, ("Ann\nann@x.test\nAnn\n%s\nHello\nCome and play.\0" % victim).encode())
        tk = self.token_of("Ann", "ann@x.test")
        self.assertEqual(self.svc.post("/cgi-bin/common/misc/ParseData.cgi?data=" + relay,
                                       "un=Ann&tk=" + tk, {"Content-Type": "application/x-www-form-urlencoded"}),
                         "X LIMIT")
        self.assertEqual(len([m for m in self.svc.state()["mails"] if m["to"] == victim]), 3)

def closed_of(conns, expected, seconds=60):
    """The connections of conns the service closed, waiting (at most
    seconds) until expected of them are."""
    import selectors
    sel = selectors.DefaultSelector()
    for c in conns:
        sel.register(c, selectors.EVENT_READ)
    closed = set()
    deadline = time.monotonic() + seconds
    while len(closed) < expected and time.monotonic() < deadline:
        for key, _ in sel.select(timeout=0.5):
            if key.fileobj.recv(10) == b"":
                closed.add(key.fileobj)
                sel.unregister(key.fileobj)
    sel.close()
    return closed


class ProcessLimits(ServiceTest):
    extra = ("--connections-per-address", "10", "--connections-per-network", "25", "--request-seconds", "600")

    def test_one_network_holds_a_bounded_number_of_connections(self):
        held = [socket.create_connection(("127.0.0.1", self.svc.port), timeout=60,
                                         source_address=("127.0.3.%d" % (2 + i // 10), 0)) for i in range(30)]
        self.assertEqual(len(closed_of(held, 5)), 5, "past its 25, a network's connections are closed at once")
        self.assertEqual(len(closed_of(held, 6, seconds=2)), 5, "its 25 stay")
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann"), source="127.0.4.2"), "Y", "another network")
        with self.assertRaises((OSError, http.client.HTTPException)):
            self.svc.login("ac=0&un=" + sp.b64("Ann"), source="127.0.3.20")
        for c in held:
            c.close()

    def test_one_address_holds_a_bounded_number_of_connections(self):
        import selectors
        held = [socket.create_connection(("127.0.0.1", self.svc.port), timeout=60,
                                         source_address=("127.0.0.2", 0)) for _ in range(40)]
        sel = selectors.DefaultSelector()
        for c in held:
            sel.register(c, selectors.EVENT_READ)
        closed = set()
        deadline = time.monotonic() + 60
        while len(closed) < 30 and time.monotonic() < deadline:
            for key, _ in sel.select(timeout=1.0):
                if key.fileobj.recv(10) == b"":
                    closed.add(key.fileobj)
                    sel.unregister(key.fileobj)
        self.assertEqual(len(closed), 30, "past its ten, an address's connections are closed at once")
        for c in held:
            if c not in closed:
                c.setblocking(False)
                self.assertRaises(BlockingIOError, c.recv, 10)  # its ten stay, idle
        # Another address is served meanwhile; the crowded one again once it
        # lets go of some.
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann"), source="127.0.0.3"), "Y")
        for c in held:
            c.close()
        # Served again once the service has seen its connections go.
        deadline = time.monotonic() + 60
        while True:
            try:
                reply = self.svc.login("ac=0&un=" + sp.b64("Ann"), source="127.0.0.2")
                break
            except (OSError, http.client.HTTPException):
                self.assertLess(time.monotonic(), deadline, "never served again")
                time.sleep(0.1)
        self.assertEqual(reply, "Y")


class Crowding(ServiceTest):
    """A worker near its limit gives up the connections that waited longest
    in the most crowded network (60 connections a worker here; from 44 on,
    each new one costs such a connection)."""

    extra = ("--max-connections", "60", "--request-seconds", "600", "--threads", "4")

    def test_near_its_limit_a_worker_gives_up_the_most_crowded_networks_longest_waiting_connections(self):
        crowd = [socket.create_connection(("127.0.0.1", self.svc.port), timeout=60,
                                          source_address=("127.0.7.%d" % (2 + i // 20), 0)) for i in range(40)]
        time.sleep(0.5)  # taken in that order
        few = [socket.create_connection(("127.0.0.1", self.svc.port), timeout=60,
                                        source_address=("127.0.8.2", 0)) for _ in range(10)]
        with ThreadPoolExecutor(4) as pool:
            answers = list(pool.map(lambda i: self.svc.login("ac=0&un=" + sp.b64("N%d" % i), source="127.0.9.2"),
                                    range(20)))
        self.assertEqual(answers, ["Y"] * 20, "honest requests are taken")
        # At least the six past 44 went, and as many as kept room for the
        # honest ones: the crowded network's, longest waiting first.
        closed = closed_of(crowd + few, 6)
        closed |= closed_of([c for c in crowd + few if c not in closed], 50, seconds=3)
        self.assertGreaterEqual(len(closed), 6)
        self.assertEqual(closed, set(crowd[:len(closed)]), "the crowded network's longest waiting go first")
        for c in crowd + few:
            c.close()


class DualStack(ServiceTest):
    extra = ("--host", "::", "--public-url", "https://cards.example.net")

    def test_a_dual_stack_listener_counts_each_client_by_its_own_address(self):
        # The activation mails an asker may have an hour: ten from 127.0.0.2,
        # none of them another address's.
        replies = [self.register("D%02d" % i, "d%02d@x.test" % i, source="127.0.0.2") for i in range(11)]
        self.assertTrue(all(not r.endswith(" NOMAIL") for r in replies[:10]), replies)
        self.assertTrue(replies[10].endswith(" NOMAIL"), replies[10])
        self.assertFalse(self.register("E00", "e00@x.test", source="127.0.0.3").endswith(" NOMAIL"))
        if not socket.has_ipv6:
            return
        conn = http.client.HTTPConnection("::1", self.svc.port, timeout=60)
        try:
            body = "ac=1&un=%s&ph=%s&em=%s&cc=GB" % (sp.b64("F00"), ph(), sp.b64("f00@x.test"))
            conn.request("POST", LOGIN, body=body, headers={"Content-Type": "application/x-www-form-urlencoded"})
            reply = conn.getresponse().read().decode("latin-1")
        except OSError as e:
            self.skipTest("no IPv6 loopback here: %s" % e)
        finally:
            conn.close()
        self.assertTrue(reply.startswith("Y ") and not reply.endswith(" NOMAIL"), reply)
        self.assertIn("https://cards.example.net/network/verify?c=", self.mails("activation")[-1]["text"])


class Registrations(ServiceTest):
    """Registrations check names before the slow hash, and hash on a lane
    that leaves the request threads to sign-ins: the service runs with a
    hash that would take minutes, five request threads and a lane of two
    (more wait their turn for two seconds at most)."""

    def setUp(self):
        super().setUp()
        self.register("Ann", "ann@x.test")  # hashed with the tests' few iterations
        self.svc.stop()
        self.svc = self.start(("--pbkdf2-iterations", "1000000000", "--threads", "5", "--hash-threads", "2",
                               "--hash-wait-seconds", "2"))

    def test_a_refused_name_costs_no_hash_and_the_hashes_leave_sign_ins_their_threads(self):
        self.assertEqual(self.register("Ann", "ann2@x.test"), "X uname")
        self.assertEqual(self.register("ANN", "ann2@x.test"), "X uname")
        self.assertEqual(self.register("Anna", "ann@x.test"), "X email")
        # Five registrations from five addresses at once: two hash (for
        # minutes), the others wait their two seconds and are refused as busy.
        answers = []
        done = threading.Condition()

        def one(n):
            try:
                reply = self.register("New%d" % n, "new%d@x.test" % n, source="127.0.0.%d" % (10 + n))
            except OSError as e:
                reply = repr(e)
            with done:
                answers.append(reply)
                done.notify_all()
        for n in range(5):
            threading.Thread(target=one, args=(n,), daemon=True).start()
        with done:
            self.assertTrue(done.wait_for(lambda: answers, 60), "no answer")
        self.assertEqual(answers[0], "X BUSY")
        self.assertTrue(self.sign_in("Ann").startswith("Y 0 "), "a sign-in while the lane hashes")
        self.assertEqual(self.register("Ann", "ann3@x.test"), "X uname")


class RegistrationsAtOnce(ServiceTest):
    extra = ("--pbkdf2-iterations", "200000", "--hash-threads", "1")

    def test_registrations_at_once_wait_their_turn_for_the_hash(self):
        # A lane of one and a real hash: registrations from twelve addresses
        # at once are all made, none refused as busy.
        with ThreadPoolExecutor(12) as pool:
            answers = list(pool.map(lambda n: self.register("Q%02d" % n, "q%02d@x.test" % n,
                                                            source="127.0.%d.2" % (n + 1)), range(12)))
        self.assertEqual([len(a) for a in answers], [48] * 12, answers)


class SessionsAndLinks(ServiceTest):
    def test_signing_out_ends_the_session_on_the_service(self):
        tk = self.register("Ann", "ann@x.test")
        self.assertTrue(self.info("Ann", tk).startswith("Y {"))
        self.assertEqual(self.svc.login("ac=10&tk=" + tk), "Y")
        self.assertEqual(self.info("Ann", tk), "X TOKEN")

    def test_a_session_ends_a_fixed_time_after_its_sign_in(self):
        tk = self.register("Ann", "ann@x.test")
        for step, alive in ((13, True), (13, True), (5, False)):
            self.svc.seed({"advance": step * 86400})
            self.assertEqual(self.info("Ann", tk).startswith("Y {"), alive, step)
        tk = self.token_of("Ann")
        self.svc.seed({"advance": 15 * 86400})
        self.assertEqual(self.info("Ann", tk), "X TOKEN", "unused too long")

    def test_an_email_change_is_confirmed_at_the_new_address_once_within_48_hours(self):
        for advance, page in ((0, "Your e-mail address is changed."),
                              (48 * 3600 + 60, "This link is not valid any more.")):
            tk = self.token_of("Ann", "ann@x.test") if advance == 0 else self.token_of("Bo", "bo@x.test")
            un, old = ("Ann", "ann@x.test") if advance == 0 else ("Bo", "bo@x.test")
            new = "new-" + old
            reply = self.svc.post("/cgi-bin/network/ChangeEmail.cgi", packed(
                codec.KEY_CHANGE_EMAIL, {"v": 1, "un": un, "oe": old, "ne": new, "tk": tk}))
            self.assertEqual(reply, "Y 1")
            mail = self.mails("email_change")[-1]
            self.assertEqual(mail["to"], new, "confirmed from the new address")
            self.svc.seed({"advance": advance})
            self.assertIn(page, self.follow(mail))
            self.assertIn("not valid", self.follow(mail), "a link works once")
        emails = {a["un"]: a["em"] for a in self.svc.state()["accounts"]}
        self.assertEqual(emails, {"Ann": "new-ann@x.test", "Bo": "bo@x.test"})

    def test_an_activation_link_expires(self):
        self.register("Ann", "ann@x.test")
        self.svc.seed({"advance": 49 * 3600})
        self.assertIn("not valid", self.follow(self.mails("activation")[-1]))
        self.assertEqual(self.svc.state()["accounts"][0]["status"], 0)

    def test_activation_mails_are_limited_per_asker_and_a_stranger_spends_only_its_own_share(self):
        self.register("Ann", "ann@x.test")
        resend = "ac=3&un=" + sp.b64("Ann")
        stranger = [self.svc.login(resend, source="127.0.0.2") for _ in range(4)]
        self.assertEqual(stranger, ["Y", "Y", "Y", "X LIMIT"])
        self.assertEqual(self.svc.login(resend), "Y", "the owner's own share is untouched")
        self.assertEqual(len(self.mails("activation")), 5)
        # One address registering many accounts: past its share, the
        # registration still succeeds and says that no mail went out.
        replies = [self.register("U%d" % i, "u%d@x.test" % i, svc=None) for i in range(10)]
        self.assertTrue(all(len(r) == 48 for r in replies[:8]), replies)
        self.assertTrue(all(r.endswith(" NOMAIL") and len(r) == 48 + 7 for r in replies[8:]), replies)
        self.assertEqual(len(self.mails("activation")), 5 + 8)


class BoundedScripts(ServiceTest):
    def test_game_data_needs_the_accounts_session(self):
        tk = self.token_of("Ann")
        other = self.token_of("Bob")
        set_data = RatingsFollowTheAccount.set_game_data
        self.assertEqual(set_data(self, "Ann", None, b"x"), "X TOKEN")
        self.assertEqual(set_data(self, "Ann", other, b"x"), "X TOKEN")
        self.assertRegex(set_data(self, "Ann", tk, b"mine"), r"^Y \d+$")
        q = {"un": "Ann", "gc": "Hx", "dp": 5, "ds": 5}
        self.assertEqual(self.svc.post("/cgi-bin/network/GetGameDataIG.cgi",
                                       packed(codec.KEY_GET_GAME_DATA, q)), "X TOKEN")
        r = self.svc.post("/cgi-bin/network/GetGameDataIG.cgi", packed(codec.KEY_GET_GAME_DATA, dict(q, tk=tk)))
        self.assertEqual(codec.unpack_json(codec.KEY_GET_GAME_DATA, r[2:])["rows"], [{"_0": "mine"}])

    def test_what_a_stranger_can_make_the_service_keep_is_bounded(self):
        report = packed(codec.KEY_REPORT_PLAYER, {"rp": "Bob", "br": 2})
        chat = "/cgi-bin/network/SubmitChatTexts.cgi?c=" + codec.pack(codec.KEY_SUBMIT_CHAT, b"#VER:1#hi##\0")
        tour = "/networking/ToursMain.php?fn=1&pn=%s&tt=2&re=1&se=%s&pa=%s&d1=%s&d2=%s&tn=" % tuple(
            codec.encode_coded(v) for v in ("Hearts", "112", "", "", ""))
        fb = "/cgi-bin/common/fb/FbListAdd.cgi?pl=L&pg=Hearts&v=100&v1=1&v2=2&id="
        cases = [
            # request, times it is taken, answer beyond
            (lambda i: self.svc.post("/cgi-bin/network/UpdateStats2IG.cgi", report), 30, "X LIMIT"),
            (lambda i: self.svc.get(chat), 0, "X LIMIT"),  # the same share as the reports
            (lambda i: self.svc.get(tour + codec.encode_coded("Cup %d" % i)), 10, "X LIMIT"),
            (lambda i: self.svc.get(fb + str(1000 + i)), 120, " X limit"),
        ]
        for send, taken, beyond in cases:
            answers = [send(i) for i in range(taken + 1)]
            self.assertTrue(all(a.startswith(("Y", " Y")) for a in answers[:taken]), answers[:3])
            self.assertEqual(answers[taken], beyond)
        listing = self.svc.get("/networking/ToursMain.php?fn=2&pn=" + codec.encode_coded("Hearts"))
        self.assertEqual(len(json.loads(listing[2:])["ToursList"]), 10)


class BadData(ServiceTest):
    def test_deep_json_and_huge_numbers_are_bad_data(self):
        tk = self.token_of("Ann")
        deep = "[" * 50000 + "]" * 50000
        cases = [
            codec.pack(codec.KEY_SUBMIT_GAME, ('{"pr":"Hearts","rn":"","gt":2,"x":%s}' % deep).encode() + b"\0"),
            codec.pack(codec.KEY_SUBMIT_GAME, ('{"pr":"Hearts","rn":"","gt":1e999,"tk":"%s"}' % tk).encode() + b"\0"),
            codec.pack(codec.KEY_SUBMIT_GAME, ('{"pr":"Hearts","rn":"","gt":%s}' % ("9" * 5000)).encode() + b"\0"),
            codec.pack(codec.KEY_SUBMIT_GAME, b'{"pr":"Hearts","rn":"","gt":NaN}\0'),
        ]
        for body in cases:
            self.assertTrue(self.svc.post("/cgi-bin/network/SubmitGameIG.cgi", body + "\0")
                            .startswith("X BADDATA"), body[:40])
        status, body = self.svc.lobby("/lobby/game-started", json.loads("{}") or {"gid": 1e308})
        self.assertTrue(body.startswith("X BADDATA"))
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann")), "N", "still answering")


class HonestErrors(ServiceTest):
    def test_the_services_own_failure_is_a_server_error_not_bad_data(self):
        for kind in ("MemoryError", "RecursionError"):
            self.svc.seed({"fail": kind})
            self.assertEqual(self.svc.request("POST", LOGIN, "ac=0&un=" + sp.b64("Ann")), (500, b"X SERVER"), kind)
            status, body = self.svc.request("GET", "/network/rankings")
            self.assertEqual(status, 500, kind)
            self.assertIn(b"could not answer just now", body, kind)
            self.assertEqual(self.svc.lobby("/lobby/game-joined", {"gid": "0" * 32, "id": 1, "un": "Ann"}),
                             (500, "X SERVER"), kind)
        self.svc.seed({"fail": None})
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann")), "Y")

    def test_every_page_answers_a_link_that_is_not_good_with_404(self):
        self.register("Ann", "ann@x.test")
        tk = self.token_of("Ann", "ann@x.test")
        self.svc.post("/cgi-bin/network/ChangeEmail.cgi", packed(
            codec.KEY_CHANGE_EMAIL, {"v": 1, "un": "Ann", "oe": "ann@x.test", "ne": "new@x.test", "tk": tk}))
        self.svc.post("/network/forgot.html", "")  # no token: nothing mailed
        good = {"verify": self.mails("activation")[0]["code"], "confirm-email": self.mails("email_change")[0]["code"]}
        for page in ("verify", "confirm-email", "reset"):
            for code in ("", "x", "A" * 32, "A" * 65, "%00"):
                status, body = self.svc.request("GET", "/network/%s?c=%s" % (page, code))
                self.assertEqual(status, 404, (page, code))
                self.assertIn(b"not valid any more", body, (page, code))
            if page in good:
                self.assertEqual(self.svc.request("GET", "/network/%s?c=%s" % (page, good[page]))[0], 200, page)
                self.assertEqual(self.svc.request("GET", "/network/%s?c=%s" % (page, good[page]))[0], 404,
                                 "%s: used" % page)

    def test_a_zero_byte_is_bad_data_on_either_store(self):
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "", "game_type": 2, "user": "Ann",
                                    "values": [1500, 1, 1, 0]}]})
        for query in ("?pr=%00", "?pr=Hearts&rn=%00", "?pr=Hearts&un=%00"):
            status, body = self.svc.request("GET", "/network/rankings" + query)
            self.assertEqual(status, 400, query)
            self.assertIn(b"<!DOCTYPE html>", body, query)
        q = {"program": "Hearts\0", "room_name": "", "game_type": 2, "user_name": "Ann"}
        self.assertEqual(self.svc.post("/cgi-bin/network/GetRatingsIG.fcgi", packed(codec.KEY_RANKINGS, q)),
                         "X BADDATA BadValue")
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann\0")), "X BADDATA BadValue")
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann")), "N", "still answering")


class SlowProvider(ServiceTest):
    extra = ("--provider-seconds", "2")

    def test_a_trickling_provider_cannot_hold_a_sign_in(self):
        self.svc.seed({"trickle": 1.0})
        started = time.monotonic()
        reply = self.svc.login("ac=9&pv=F&at=TOK&em=%s&fb=%s" % (sp.b64("t@example.test"),
                                                                 sp.b64("F_1000001")))
        self.assertEqual(reply, "X PROVIDER")
        # The stand-in's answer would take over a minute at one byte a second.
        self.assertLess(time.monotonic() - started, 30)


class TlsDeadline(ServiceTest):
    SECONDS = 6.0

    def start(self, extra=(), port=0):
        cert, key = os.path.join(self.tmp.name, "cert.pem"), os.path.join(self.tmp.name, "key.pem")
        if not os.path.exists(cert):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1"],
                           check=True, capture_output=True, timeout=60)
        return super().start(("--tls-cert", cert, "--tls-key", key, "--request-seconds", str(self.SECONDS))
                             + tuple(extra), port)

    def test_a_tls_client_has_one_deadline_from_its_connection(self):
        # A client that takes most of the deadline over its handshake, then
        # stalls: it is cut when the deadline after its connection passes,
        # not a second deadline after the handshake.
        import ssl
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        connected = time.monotonic()
        raw = socket.create_connection(("127.0.0.1", self.svc.ports["TLSPORT"]), timeout=60)
        time.sleep(self.SECONDS * 0.75)  # the slow client, before its handshake
        with context.wrap_socket(raw) as tls:
            try:
                self.assertEqual(tls.recv(10), b"")
            except (ssl.SSLError, OSError):
                pass
        self.assertLess(time.monotonic() - connected, self.SECONDS * 1.5)


class UpdateLink(ServiceTest):
    extra = ("--public-url", "https://cards.example.net:8443")

    def test_the_update_link_is_the_public_address(self):
        self.svc.seed({"latest_version": "2.900"})
        reply = self.svc.get("/cgi-bin/common/updater/CheckVersionV2.cgi?platform=Linux&program=W"
                             "&program_type=W&version=2.800")
        self.assertEqual(reply, "Version 2.900 is out of date.#DL:<https://cards.example.net:8443"
                                "/downloads/Game.zip>")


class Server(ServiceTest):
    def test_fifty_clients_at_once_all_get_answers(self):
        barrier = threading.Barrier(50)

        def one(i):
            # All fifty connect at the same moment.
            barrier.wait()
            s = socket.create_connection(("127.0.0.1", self.svc.port), timeout=60)
            body = "ac=0&un=" + sp.b64("N%d" % i)
            s.sendall(("POST %s HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s"
                       % (LOGIN, len(body), body)).encode())
            data = b""
            while True:
                piece = s.recv(4096)
                if not piece:
                    break
                data += piece
            s.close()
            return data.split(b"\r\n\r\n", 1)[-1]
        with ThreadPoolExecutor(50) as pool:
            self.assertEqual(list(pool.map(one, range(50))), [b"Y"] * 50)

    def test_oversized_requests_are_refused(self):
        status, _ = self.svc.request("GET", "/network?" + "a" * 9000)
        self.assertIn(status, (400, 414))
        status, _ = self.svc.request("GET", LOGIN, headers={"X-Big": "b" * 9000})
        self.assertIn(status, (400, 431))

    def test_a_refused_body_is_not_read_and_its_connection_closes(self):
        body = "ac=0&un=" + sp.b64("Ann")
        follow = ("POST %s HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s" % (LOGIN, len(body), body)).encode()
        with socket.create_connection(("127.0.0.1", self.svc.port), timeout=30) as s:
            s.sendall(("POST %s HTTP/1.1\r\nHost: x\r\nContent-Length: 6000000\r\n\r\n" % LOGIN).encode())
            data = b""
            while b"Bad request" not in data:
                piece = s.recv(65536)
                self.assertTrue(piece, data)
                data += piece
            self.assertTrue(data.startswith(b"HTTP/1.1 400"), data[:40])
            # A server still reading the refused body would take it and then
            # answer the request after it on the same connection.
            rest = b""
            try:
                s.sendall(b"x" * 6000000 + follow)
                while True:
                    piece = s.recv(65536)
                    if not piece:
                        break
                    rest += piece
            except OSError:
                pass
            self.assertNotIn(b"200 OK", rest)

    def test_a_request_cannot_write_a_line_of_its_own_into_the_log(self):
        log = os.path.join(self.tmp.name, "web.log")
        self.svc.stop()
        self.svc = self.start(("--log", log, "--log-level", "info"))
        self.svc.request("GET", "/network%0a2026-01-01%2000:00:00%201%20ERROR%20forged%0d%0aline")
        self.svc.stop()
        with open(log, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertFalse([line for line in lines if "forged" in line and not line.startswith("20") or
                          line.startswith("2026-01-01 00:00:00 1 ERROR forged")], lines)
        self.assertTrue(any("\\x0a2026-01-01" in line for line in lines), lines[-3:])

    def test_readers_answer_while_a_writer_holds_the_database(self):
        if STORE != "sqlite":
            self.skipTest("PostgreSQL's readers never wait for its writers")
        import sqlite3
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "R", "game_type": 2, "user": "P%d" % i,
                                    "values": [1500 + i, 1, 1, 0]} for i in range(5)]})
        holder = sqlite3.connect(self.db, timeout=1)
        holder.execute("BEGIN IMMEDIATE")
        try:
            q = {"program": "Hearts", "room_name": "R", "game_type": 2, "user_name": "P1"}
            reply = self.svc.post("/cgi-bin/network/GetRatingsIG.fcgi", packed(codec.KEY_RANKINGS, q))
            self.assertEqual(codec.unpack_json(codec.KEY_RANKINGS, reply[2:])["range"], [0, 4, 3])
        finally:
            holder.rollback()
            holder.close()


class Database(ServiceTest):
    """PostgreSQL's side: kept connections, an outage, the server's log."""

    def setUp(self):
        if STORE != "postgresql":
            self.skipTest("PostgreSQL only")
        super().setUp()
        self.name = self.db.split("/")[3].split("?")[0]

    def sessions_of_the_service(self):
        return PG.run_sql(PG.url("postgres"), "SELECT count(*) FROM pg_stat_activity WHERE datname = '%s'"
                          % self.name)[0][0]

    def test_connections_are_kept_between_requests(self):
        for i in range(40):
            self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("N%d" % i)), "Y")
        self.assertTrue(1 <= self.sessions_of_the_service() <= 20, self.sessions_of_the_service())

    def test_an_outage_is_answered_in_the_games_form_logged_once_and_survived(self):
        log = os.path.join(self.tmp.name, "web.log")
        self.svc.stop()
        self.svc = self.start(("--log", log, "--log-level", "info"))
        self.register("Ann", "ann@x.test")
        PG.run_sql(PG.url("postgres"), "ALTER DATABASE %s ALLOW_CONNECTIONS false" % self.name,
                   "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%s'" % self.name)
        try:
            answers = [self.svc.login("ac=0&un=" + sp.b64("Ann")) for _ in range(10)]
            answers.append(self.register("Bob", "bob@x.test"))
            self.assertEqual(answers, ["X NODB"] * 11)
            self.assertEqual(self.svc.lobby("/lobby/game-started", {
                "gid": "e" * 32, "pr": "Hearts", "rn": "Room 1", "gt": 2, "by": 1,
                "players": [{"id": 1, "un": "Ann"}, {"id": 2, "un": "Bob"}, {"id": 3, "un": "Cy"}]})[0], 503)
        finally:
            PG.run_sql(PG.url("postgres"), "ALTER DATABASE %s ALLOW_CONNECTIONS true" % self.name)
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann")), "N", "connected again")
        self.svc.stop()
        with open(log, encoding="utf-8") as f:
            text_ = f.read()
        self.assertEqual(text_.count("database unreachable"), 1, text_[-2000:])
        self.assertEqual(text_.count("database reachable again"), 1, text_[-2000:])
        self.assertNotIn("Traceback", text_)

    def test_no_secret_reaches_the_servers_log_of_a_failed_statement(self):
        mark = "interrupted-%d" % os.getpid()
        PG.run_sql(self.db, "CREATE FUNCTION fh_fail() RETURNS trigger AS $$ BEGIN"
                   " IF NEW.pw_hash IS NOT NULL THEN RAISE EXCEPTION '%s'; END IF;"
                   " RETURN NEW; END $$ LANGUAGE plpgsql" % mark,
                   "CREATE FUNCTION fh_fail_mail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION '%s'; END $$"
                   " LANGUAGE plpgsql" % mark,
                   "CREATE TRIGGER fh_fail BEFORE INSERT OR UPDATE ON accounts FOR EACH ROW EXECUTE FUNCTION fh_fail()",
                   "CREATE TRIGGER fh_fail BEFORE INSERT ON mails FOR EACH ROW EXECUTE FUNCTION fh_fail_mail()")
        self.assertEqual(self.register("Ann", "ann@x.test"), "X NODB")  # its password refused
        PG.run_sql(self.db, "DROP TRIGGER fh_fail ON accounts")
        self.assertEqual(self.register("Ann", "ann@x.test"), "X NODB")  # its activation mail refused
        lines = PG.log_text().splitlines()
        failed = [i for i, line in enumerate(lines) if mark in line]
        self.assertEqual(len(failed), 2, "both statements failed")
        statements = [lines[i + 1] for i in failed if i + 1 < len(lines)] + \
                     [lines[i + 2] for i in failed if i + 2 < len(lines)]
        self.assertTrue(any("STATEMENT" in line for line in statements), statements)
        for line in statements:
            self.assertNotIn("\\x", line, "a salt or hash in the log")
            self.assertNotIn("?c=", line, "a mailed link in the log")


class Pages(ServiceTest):
    def form(self, path, token=True, source=None, **fields):
        """Posts a page's form as a browser does: with the token of the form
        the page gave the same address (the reset page's for its link)."""
        return self.form_reply(path, token, source, **fields)[1].decode("utf-8")

    def form_reply(self, path, token=True, source=None, **fields):
        """(status, body) of form's post."""
        if token is True:
            page = self.svc.get(path + ("?c=" + fields["c"] if "c" in fields else ""), source=source)
            found = re.search(r'name="ft" value="([^"]+)"', page)
            token = found.group(1) if found else None
        if token:
            fields = dict(fields, ft=token)
        return self.svc.request("POST", path, urllib.parse.urlencode(fields),
                                {"Content-Type": "application/x-www-form-urlencoded"}, source=source)

    def test_forms_that_change_something_are_taken_only_with_their_pages_token_for_the_asker(self):
        # A hostile page elsewhere cannot read our form: it posts without a
        # token, with another page's, with one fetched for another address,
        # or with one past its hour. None sends a mail; the page's own does.
        self.register("Ann", "ann@x.test")
        signout = re.search(r'name="ft" value="([^"]+)"', self.svc.get("/network/signout")).group(1)
        elsewhere = re.search(r'name="ft" value="([^"]+)"',
                              self.svc.get("/network/forgot.html", source="127.0.0.2")).group(1)
        stale = re.search(r'name="ft" value="([^"]+)"', self.svc.get("/network/forgot.html")).group(1)
        self.svc.seed({"advance": 3601})
        for token in (None, signout, elsewhere, stale, "1.2"):
            self.assertIn("did not come from this page", self.form("/network/forgot.html", token=token, un="Ann"),
                          token)
        self.assertEqual(self.mails("reset"), [])
        self.assertIn("on its way", self.form("/network/forgot.html", un="Ann"))
        self.assertEqual(len(self.mails("reset")), 1)
        # The other forms likewise: nothing changes without the token.
        link = self.mails("reset")[0]["code"]
        tk = self.token_of("Ann", "ann@x.test")
        for page, fields in (("/network/password", {"un": "Ann", "pw": "secret1", "npw": "better1", "npw2": "better1"}),
                             ("/network/signout", {"un": "Ann", "pw": "secret1"}),
                             ("/network/reset", {"c": link, "npw": "better1", "npw2": "better1"})):
            self.assertIn("did not come from this page", self.form(page, token=None, **fields), page)
        self.assertTrue(self.info("Ann", tk).startswith("Y {"), "no session ended")
        self.assertTrue(self.sign_in("Ann").startswith("Y 1 "), "the password unchanged")

    def test_the_forgotten_password_page_answers_alike_whether_or_not_an_account_has_the_name(self):
        # One asker's twelve requests, by name and by address, for Ann and
        # for no account: whatever bound holds Ann's mail (the asker's three
        # to one recipient, the strangers' three), the same status and page;
        # past the asker's ten, the same refusal.
        self.register("Ann", "ann@x.test")
        names = ["Ann", "Nobody", "ann@x.test", "nobody@x.test"]
        replies = [self.form_reply("/network/forgot.html", source="127.0.0.2", un=names[i % 4]) for i in range(12)]
        self.assertEqual({r for r in replies[:10]}, {replies[0]})
        self.assertEqual(replies[0][0], 200)
        self.assertEqual({r for r in replies[10:]}, {replies[10]})
        self.assertEqual(replies[10][0], 429)
        self.assertEqual(len(self.mails("reset")), 3)

    def test_the_owners_reset_is_mailed_where_it_reads_the_accounts_mail_past_the_strangers_share(self):
        self.register("Ann", "ann@x.test")  # from 127.0.0.1, where Ann signs in
        self.assertIn("is verified", self.svc.get("/network/verify?c=" + self.mails("activation")[0]["code"],
                                                  source="127.0.0.9"))
        cases = [
            # asker, mails to Ann after its request
            ("127.0.0.3", 2), ("127.0.0.4", 3), ("127.0.0.5", 4),  # strangers: three of the five
            ("127.0.0.6", 4),                                      # a place Ann never used
            ("127.0.0.9", 5),                                      # where Ann opened a mailed link
            ("127.0.0.1", 5),                                      # no more than five an hour
        ]
        for asker, mails in cases:
            self.assertIn("on its way", self.form("/network/forgot.html", source=asker, un="Ann"), asker)
            self.assertEqual(len([m for m in self.svc.state()["mails"] if m["to"] == "ann@x.test"]), mails, asker)
        self.svc.seed({"advance": 3601})
        self.form("/network/forgot.html", source="127.0.0.6", un="Ann")
        self.assertEqual(len(self.mails("reset")), 5, "the next hour")

    def test_a_reset_or_a_change_ends_every_outstanding_link_of_the_account(self):
        self.register("Ann", "ann@x.test")
        cases = [
            # what ends the links, the new password
            ("the second link used", "second1"),
            ("a password change", "third1"),
        ]
        password = "secret1"
        for how, new in cases:
            tk = self.token_of("Ann", "ann@x.test")
            self.assertEqual(self.svc.post("/cgi-bin/network/ChangeEmail.cgi", packed(
                codec.KEY_CHANGE_EMAIL, {"v": 1, "un": "Ann", "oe": "ann@x.test", "ne": "new@x.test", "tk": tk})),
                "Y 1")
            for _ in range(2):
                self.form("/network/forgot.html", un="Ann")
            first, second = [m["code"] for m in self.mails("reset")[-2:]]
            if how == "a password change":
                self.assertIn("is changed", self.form("/network/password", un="Ann", pw=password, npw=new, npw2=new))
            else:
                self.assertIn("is set", self.form("/network/reset", c=second, npw=new, npw2=new))
            password = new
            for code in (first, second):
                self.assertIn("not valid", self.svc.get("/network/reset?c=" + code), how)
            self.assertIn("not valid", self.follow(self.mails("email_change")[-1]), how)
            self.svc.seed({"advance": 3601})
        self.assertTrue(self.sign_in("Ann", hashlib.sha256(b"third1").digest()).startswith("Y "))
        self.assertEqual(self.svc.state()["accounts"][0]["em"], "ann@x.test")

    def test_pages_take_utf8_and_answer_a_value_they_cannot_take_with_a_400_page(self):
        self.svc.seed({"ratings": [{"program": "Hearts", "room": room, "game_type": 2, "user": user,
                                    "values": [1500, 1, 1, 0]}
                                   for room, user in (("Café", "Ann"), ("Łódź", "Bob"))]})
        for query in ("", "?pr=Hearts&rn=Caf%C3%A9&gt=2", "?pr=Hearts&rn=%C5%81%C3%B3d%C5%BA&gt=2"):
            status, body = self.svc.request("GET", "/network/rankings" + query)
            self.assertEqual(status, 200, query)
            page = body.decode("utf-8")
            self.assertIn("Café", page, query)
            self.assertIn("Łódź", page, query)
        for query in ("?pr=Hearts&gt=99999999999999999999", "?pr=Hearts&gt=2&from=99999999999999999999",
                      "?pr=Hearts&gt=x"):
            status, body = self.svc.request("GET", "/network/rankings" + query)
            self.assertEqual(status, 400, query)
            self.assertIn(b"<!DOCTYPE html>", body, query)
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann")), "N", "still answering")

    def test_a_forgotten_password_is_reset_through_a_mailed_single_use_expiring_link(self):
        old = self.register("Ann", "ann@x.test")
        self.assertIn("<form", self.svc.get("/network/forgot.html"))
        for who in ("ann@x.test", "Nobody"):
            self.assertIn("on its way", self.form("/network/forgot.html", un=who))
        self.assertEqual(len(self.mails("reset")), 1, "a mail for the account only")
        link = self.mails("reset")[0]["code"]
        self.assertIn('name="npw"', self.svc.get("/network/reset?c=" + link))
        self.assertIn("differ", self.form("/network/reset", c=link, npw="new-secret", npw2="other"))
        self.assertIn("is set", self.form("/network/reset", c=link, npw="new-secret", npw2="new-secret"))
        self.assertIn("not valid", self.form("/network/reset", c=link, npw="third", npw2="third"))
        self.assertEqual(self.info("Ann", old), "X TOKEN", "every session ended")
        self.assertEqual(self.sign_in("Ann"), "X PWBD")
        self.assertTrue(self.sign_in("Ann", hashlib.sha256(b"new-secret").digest()).startswith("Y 1 "))
        self.form("/network/forgot.html", un="Ann")
        self.svc.seed({"advance": 2 * 3600 + 60})
        self.assertIn("not valid", self.svc.get("/network/reset?c=" + self.mails("reset")[-1]["code"]))

    def test_a_password_change_and_signing_out_everywhere_end_every_session(self):
        self.register("Ann", "ann@x.test")
        cases = [
            # page, fields, answer
            ("/network/password", {"un": "Ann", "pw": "wrong1", "npw": "better1", "npw2": "better1"}, "not correct"),
            ("/network/password", {"un": "Ann", "pw": "secret1", "npw": "bad pw", "npw2": "bad pw"}, "no spaces"),
            ("/network/password", {"un": "Ann", "pw": "secret1", "npw": "better1", "npw2": "better1"}, "is changed"),
            ("/network/signout", {"un": "ann@x.test", "pw": "secret1"}, "not correct"),
            ("/network/signout", {"un": "ann@x.test", "pw": "better1"}, "has ended"),
        ]
        for page, fields, answer in cases:
            tk = self.token_of("Ann", "ann@x.test")
            self.assertIn(answer, self.form(page, **fields), (page, fields))
            self.assertEqual(self.info("Ann", tk) == "X TOKEN", answer in ("is changed", "has ended"), page)
        self.assertTrue(self.sign_in("Ann", hashlib.sha256(b"better1").digest()).startswith("Y "))

    def test_equal_levels_are_ranked_by_their_results_and_the_page_shows_second_places(self):
        # Equal levels: more wins first, then more second places ("Placed":
        # played - won - lost), then fewer losses; the game's order and the
        # page's alike.
        rows = [
            # name, level, played, won, lost
            ("Lost", 1500, 1, 0, 1), ("Second", 1500, 1, 0, 0), ("Won", 1500, 1, 1, 0),
            ("WonAndSecond", 1500, 2, 1, 0), ("Above", 1501, 9, 0, 9), ("Below", 1499, 9, 9, 0),
            ("LostTwice", 1500, 2, 0, 2), ("SecondAndLost", 1500, 2, 0, 1),
        ]
        order = ["Above", "WonAndSecond", "Won", "Second", "SecondAndLost", "Lost", "LostTwice", "Below"]
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "R", "game_type": 2, "user": n,
                                    "values": [lv, pl, w, lo]} for n, lv, pl, w, lo in rows]})
        for place, name in enumerate(order):
            q = {"program": "Hearts", "room_name": "R", "game_type": 2, "user_name": name}
            got = codec.unpack_json(codec.KEY_RANKINGS, self.svc.post("/cgi-bin/network/GetRatingsIG.fcgi",
                                                                      packed(codec.KEY_RANKINGS, q))[2:])
            self.assertEqual(got["range"][2], place, name)
            self.assertEqual([r[0] for r in got["values"]], order, name)
        page = self.svc.get("/network/rankings?pr=Hearts&rn=R&gt=2")
        self.assertIn("<th>Played</th><th>Won</th><th>Placed</th><th>Lost</th>", page)
        shown = re.findall(r"<td>(\d+)</td><td>(\w+)</td><td>\d+</td><td>(\d+)</td><td>(\d+)</td><td>(\d+)</td>"
                           r"<td>(\d+)</td>", page)
        by_name = {n: (pl, w, pl - w - lo, lo) for n, _lv, pl, w, lo in rows}
        self.assertEqual([(int(p), n) for p, n, *_ in shown], list(enumerate(order, 1)))
        self.assertEqual({n: tuple(int(v) for v in vals) for _p, n, *vals in shown}, by_name)

    def test_the_rankings_page_draws_its_rows_in_a_browser_engine(self):
        # Drawn by WebKitGTK on the display, as the game opens the page: the
        # columns in the game's order, every row's cells side by side in the
        # rankings' order, the player's own row marked.
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs a display (run under xvfb-run)")
        try:
            import gi
            gi.require_version("WebKit2", "4.1")
        except (ImportError, ValueError) as e:
            self.skipTest("no WebKitGTK for Python: %s" % e)
        rows = [("Lost", 1500, 1, 0, 1), ("Second", 1500, 1, 0, 0), ("Won", 1500, 1, 1, 0),
                ("Łódź Kid", 1520, 5, 3, 1)]
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "", "game_type": 2, "user": n,
                                    "values": [lv, pl, w, lo]} for n, lv, pl, w, lo in rows]})
        shot = os.path.join(self.tmp.name, "rankings.png")
        run = subprocess.run([sp.PYTHON, os.path.join(HERE, "page_render.py"),
                              "http://127.0.0.1:%d/network/rankings?un=Second" % self.svc.port, shot],
                             capture_output=True, text=True, timeout=180)
        self.assertEqual(run.returncode, 0, run.stderr[-2000:])
        drawn = json.loads(run.stdout)["rows"]
        texts = [[c["text"] for c in r["cells"]] for r in drawn]
        self.assertEqual(texts, [["Place", "Player", "Level", "Played", "Won", "Placed", "Lost"],
                                 ["1", "Łódź Kid", "1520", "5", "3", "1", "1"],
                                 ["2", "Won", "1500", "1", "1", "0", "0"],
                                 ["3", "Second", "1500", "1", "0", "1", "0"],
                                 ["4", "Lost", "1500", "1", "0", "0", "1"]])
        for r in drawn:
            xs = [c["x"] for c in r["cells"]]
            self.assertEqual(xs, sorted(xs), "side by side")
            self.assertTrue(all(c["w"] > 0 and c["h"] > 0 and c["x"] + c["w"] <= 900 for c in r["cells"]), r)
        ys = [r["cells"][0]["y"] for r in drawn]
        self.assertEqual(ys, sorted(ys), "one under the other")
        self.assertEqual([r["background"] for r in drawn].count("rgb(253, 243, 196)"), 1)
        self.assertEqual(drawn[3]["background"], "rgb(253, 243, 196)", "the player's own row")
        self.assertGreater(os.path.getsize(shot), 1000)

    def test_the_rankings_page_shows_the_rows_of_the_games_rankings(self):
        self.svc.seed({"ratings": [{"program": "Hearts", "room": "R", "game_type": 2, "user": "P%02d" % i,
                                    "values": [1500 + i, 10, 5, 5]} for i in range(30)]})
        q = {"program": "Hearts", "room_name": "R", "game_type": 2, "user_name": "p10"}
        got = codec.unpack_json(codec.KEY_RANKINGS, self.svc.post("/cgi-bin/network/GetRatingsIG.fcgi",
                                                                  packed(codec.KEY_RANKINGS, q))[2:])
        self.assertEqual(got["range"], [9, 29, 19])
        self.assertEqual([r[0] for r in got["top"]], ["P29", "P28", "P27"])
        self.assertEqual([r[0] for r in got["values"]], ["P%02d" % i for i in range(20, -1, -1)])
        page = self.svc.get("/network/rankings?pr=Hearts&rn=R&gt=2&un=P10")
        shown = re.findall(r"<td>(\d+)</td><td>(P\d\d)</td><td>(\d+)</td>", page)
        self.assertEqual([(int(p), n, int(lv)) for p, n, lv in shown][:30],
                         [(30 - i, "P%02d" % i, 1500 + i) for i in range(29, -1, -1)])
        self.assertIn('class="me"><td>20</td><td>P10</td>', page)


class SlowClients(ServiceTest):
    extra = ("--request-seconds", "3", "--threads", "4", "--connections-per-address", "1000")

    def test_idle_and_trickling_connections_hold_no_thread_and_are_cut(self):
        held = []
        for i in range(120):
            c = socket.create_connection(("127.0.0.1", self.svc.port), timeout=60)
            if i % 2:
                c.sendall(b"POST " + LOGIN.encode())  # a request begun, never finished
            held.append(c)
        # Honest requests are answered meanwhile: 120 connections hold none of the 4 threads.
        with ThreadPoolExecutor(8) as pool:
            answers = list(pool.map(lambda i: self.svc.login("ac=0&un=" + sp.b64("N%d" % i)), range(16)))
        self.assertEqual(answers, ["Y"] * 16)
        # A client that trickles a byte every half second is still cut at the deadline.
        trickler = socket.create_connection(("127.0.0.1", self.svc.port), timeout=60)
        cut = threading.Event()

        def trickle():
            try:
                for b in b"GET /network HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"y" * 200:
                    trickler.send(bytes([b]))
                    time.sleep(0.5)
            except OSError:
                cut.set()
        t = threading.Thread(target=trickle, daemon=True)
        t.start()
        t.join(90)
        self.assertTrue(cut.is_set(), "the trickling connection was never cut")
        for c in held:
            c.settimeout(60)
            self.assertEqual(c.recv(100), b"", "an idle connection is cut after the deadline too")
            c.close()
        trickler.close()

    def test_a_restart_after_kill_listens_at_once_on_the_same_port(self):
        self.register("Ann", "ann@x.test")
        port = self.svc.port
        held = [socket.create_connection(("127.0.0.1", port)) for _ in range(10)]
        for s in held:
            s.sendall(b"GET /network HTTP/1.1\r\nHost: x\r\n\r\n")
        time.sleep(0.2)
        self.svc.stop(kill=True)
        started = time.monotonic()
        self.svc = self.start(port=port)
        self.assertEqual(self.svc.port, port)
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual(self.svc.login("ac=0&un=" + sp.b64("Ann")), "N", "nothing lost")
        for s in held:
            s.close()

    def test_the_lobby_key_file_is_read_by_the_lobbys_rule_and_any_other_key_stops_the_start(self):
        # Every case of the table the lobby's test reads too.
        # Every case of the table the lobby's test reads too, and key lines
        # about the head of the file both read (4096 bytes): a line that
        # does not end within it is refused, not cut.
        from fhweb import server
        rows = [(escaped.encode("ascii").decode("unicode_escape").encode("latin-1"), wanted)
                for escaped, wanted in case_table("tools/lobby-key-file-cases.tsv")]
        self.assertTrue(rows)
        rows += [(b"k" * 4095, "k" * 4095), (b"k" * 4095 + b"\n", "k" * 4095), (b"k" * 4096, "-"),
                 (b"k" * 4096 + b"\n", "-"), (b"k" * 5000 + b"\n", "-"), (b"k" * 16 + b"\n" + b"x" * 9000, "k" * 16)]
        path = os.path.join(self.tmp.name, "case.key")
        for data, wanted in rows:
            with open(path, "wb") as f:
                f.write(data)
            with open(path, "rb") as f:
                key, why = server.key_of_file_head(f.read(server.KEY_FILE_HEAD))
            self.assertEqual(key, None if wanted == "-" else wanted, (data[:40], len(data), why))
        # The running service: a short key, a key with a form feed and a key
        # line past the head stop it with a message; nothing listens.
        for content, message in ((b"shortkey\n", "fewer than 16 characters"),
                                 (b"0123456789abcdef\x0c\n", "not printable ASCII"), (b"", "fewer than 16"),
                                 (b"k" * 5000 + b"\n", "no line of a key in its first 4096 bytes")):
            key = os.path.join(self.tmp.name, "bad.key")
            with open(key, "wb") as f:
                f.write(content)
            run = subprocess.run([sp.PYTHON, sp.PROGRAM, "--db", self.db, "--lobby-key-file", key],
                                 capture_output=True, text=True, timeout=60)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn(message, run.stderr)
            self.assertNotIn("PORT", run.stdout)

    def test_a_service_listening_beyond_this_machine_needs_its_public_address(self):
        for host in ("0.0.0.0", "::", "192.0.2.1"):
            run = subprocess.run([sp.PYTHON, sp.PROGRAM, "--db", self.db, "--host", host],
                                 capture_output=True, text=True, timeout=60)
            self.assertEqual(run.returncode, 2, host)
            self.assertIn("--public-url", run.stderr)
            self.assertNotIn("PORT", run.stdout)
        other = self.start(("--host", "0.0.0.0", "--public-url", "https://cards.example.net"))
        try:
            self.register("Ann", "ann@x.test", svc=other)
            self.assertIn("https://cards.example.net/network/verify?c=", self.mails("activation")[-1]["text"])
        finally:
            other.stop()

    def test_two_service_processes_share_one_database(self):
        other = self.start()
        try:
            tk = self.register("Ann", "ann@x.test", svc=other)
            self.assertTrue(self.sign_in("Ann").startswith("Y 0 "))
            self.assertTrue(self.info("Ann", tk).startswith("Y {"), "a session of one works on the other")
        finally:
            other.stop()


def main():
    global STORE, PG
    STORE = sys.argv.pop(1) if len(sys.argv) > 1 and sys.argv[1] in ("sqlite", "postgresql") else "sqlite"
    if STORE == "postgresql":
        PG = sp.TempPostgres()
    try:
        program = unittest.main(exit=False, verbosity=2)
    finally:
        if PG is not None:
            PG.stop()
    result = program.result
    print("%d passed, %d failed" % (result.testsRun - len(result.failures) - len(result.errors),
                                    len(result.failures) + len(result.errors)))
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
