"""Ratings and results: the ratings and recent games queries, the rankings,
the lobby's record of a started game, ranked results (SubmitGameIG.cgi), the
quitter and player reports, a game's chat lines and the small per-account
game data store.

Everything is keyed by account id, never by the text of a name, so a rename
takes its ratings, games and data along and a newcomer under the old name
starts afresh.

Ranked games: the one interface between the lobby server and this service
-------------------------------------------------------------------------
1. The start. When a lobby game of an online room starts, its host tells the
   lobby server who sits where; the lobby server asks this service to record
   the start (POST /lobby/game-started with the lobby key: {"gid", "pr",
   "rn", "gt", "by", "players": [{"id", "un"}, ...] in seat order, and, when
   the lobby knows them, "ru": the game's rules code as a result gives it},
   "by" the creator's account) only when every seat is a human whose login
   it verified as that account, each in its own seat. This service records
   it only for a game of 3 or 4 seats (SEATS: a game of Hearts has no other)
   when every account exists under that name, has verified its address, and
   sits once; it answers {"ok": true} or {"ok": false, "why": "gid" |
   "players" | "seats" | "unverified"}. The lobby then tells the host and
   the guests the game's id (LOBBY_GAME_ID). The start is the creator's word
   alone: each other player's game, as it starts, sends the id back to the
   lobby, which passes that player's own word on (POST /lobby/game-joined:
   {"gid", "id", "un"}; {"ok": true} or {"ok": false, "why": "gid" |
   "players"}). The players leave the lobby for the room, so the lobby sees
   no other start of that room: one recorded start is one ranked game, the
   first the room plays. The room's later games carry no id and are never
   submitted, nor is any game with a computer seat. An account is in one
   started game at a time: once a newer start of an account is recorded, an
   older game of its that has no result yet never counts a result that has
   the account at the table at the end (it cannot have played both).
2. The result. Each player whose game played it to its end submits it
   (SubmitGameIG.cgi) with the recorded id ("gid"; "gn", when given, is 1):
   the players in the game's order, each with a score and a state (1 at the
   table at the end, 0 left, 2 let go by agreement while winning), and the
   rules ("ru"). Every machine derives the states from the game's own record,
   so honest submissions are the same byte for byte. The answer is "Y" and
   the players' levels, then RANKED (the game counted), WAITING (not yet) or
   UNRANKED (it never will); "X CONFLICT" for a disputed game.
3. What a result may say. A result must be one a game of the start's rules
   could end with (scoring.py: the points each hand gives out, the moon's
   forms, a total at the game's length at the end) in no more hands than the
   time since the start allows (min_hand_seconds a hand); the rules are the
   start's ("ru" of the start record: a result under other rules is not this
   game's), or, when the lobby recorded none, any rules a game can have:
   never the submitter's. A result that cannot be is kept unranked, logged.
4. The count. A game counts once, when every player it seats confirmed its
   start, every player the result shows at the table at the end and every
   player it says left has submitted it, and all submissions agree.
   Submissions that differ within the grace (GRACE_SECONDS, an hour from the
   first submission, far beyond the game's own resends) leave it unranked
   and logged as disputed, never ranked for one side. A claim about others
   is not proof: a result that says players left counts without their word
   only after the grace, and then when agreeing submissions came from at
   least half the players at the end; a player who never submits cannot
   hold the count that way either. A submission that comes after the grace
   is kept as a record and changes nothing: a counted game stays counted. A
   game whose start some player never confirmed, or that cannot count
   within the grace, is kept unranked.
5. The levels (levels.py): an Elo rating over the pairs of players, so that
   a game's changes add up to nothing; a player who left is placed below
   everyone at the table and never credited what a computer did in the
   seat; one let go by agreement keeps the level. A provisional account
   (fewer than provisional_games counted games on the board, or younger
   than provisional_seconds) counts the game as played without moving a
   level. The winner is the best-placed player still at the table at the
   end; players at the table with the winner's score are co-winners and
   share the win (each a win, none a loss, wherever the result lists them;
   the loss of the last place is the last other's). Every rating of a game
   is read and written in one transaction under one lock, so results
   arriving together all count. An account's ranked wins against accounts
   it has already played a ranked game with that day count at most
   REPEAT_WINS_PER_DAY a day, those opponents taken together (further games
   are kept unranked, logged); a game's winners spend that allowance only
   when the game counts.
6. The recent games. A counted game gives each of its players a row of the
   recent games (GetGames.cgi): the names and scores in the result's order,
   the date and time, and the mask of the players who left.
"""

import json
import logging
import re
import time

from . import codec, levels, limits, scoring
from .accounts import find, key_of, lobby_body, lobby_key_ok, key_refused, name_ok, session_account
from .web import BadRequest, json_reply, readonly, text

LOG = logging.getLogger("fernhollow-web")

GAME_ROWS_LIMIT = 100  # recent games answered per query and kept per account (the game keeps 50)
GID_RE = re.compile(r"[0-9a-f]{32}")
GRACE_SECONDS = 3600.0    # after the first submission, agreeing ones count without the rest
REPEAT_WINS_PER_DAY = 10  # an account's wins a day against accounts it already played that day
SEATS = (3, 4)            # the seats of a game of Hearts
SWEEP_GAMES = 20          # games past their grace settled by one submission
SETTINGS = {
    "min_hand_seconds": 20.0,           # the shortest time a hand of real play takes
    "provisional_games": 5,             # an account with fewer counted games on a board is provisional
    "provisional_seconds": 7 * 86400.0,  # ... and one younger than this
}
TEXT_RE = re.compile(r"[^\x00-\x1f]{0,64}")
START_LEVEL = 1500
REPORTS_PER_ASKER = 30  # player reports and chat logs an hour
GAME_DATA_SIZE = 128


def data_reply(key, obj):
    return text("Y " + codec.pack_json(key, obj))


def query_key(q):
    return (str(q.get("program", "")), str(q.get("room_name", "")), int(q.get("game_type", 0)),
            str(q.get("user_name", "")))


def rating_of(db, program, room, game_type, acc_id):
    return db.one("SELECT level, played, won, lost FROM ratings WHERE program = ? AND room = ?"
                  " AND game_type = ? AND account_id = ?", (program, room, game_type, acc_id))


def set_rating(db, program, room, game_type, acc_id, values):
    level, played, won, lost = (int(v) for v in values)
    db.run("INSERT INTO ratings (program, room, game_type, account_id, level, played, won, lost)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (program, room, game_type, account_id)"
           " DO UPDATE SET level = excluded.level, played = excluded.played, won = excluded.won,"
           " lost = excluded.lost", (program, room, game_type, acc_id, level, played, won, lost))


@readonly
def get_ratings(req):
    program, room, game_type, user = query_key(req.json_body(codec.KEY_GET_RATINGS))
    acc = find(req.db, un=user)
    r = rating_of(req.db, program, room, game_type, acc["id"]) if acc else None
    # "rc" 0: no rating yet; otherwise the one row of the player's numbers.
    if r is None:
        return data_reply(codec.KEY_GET_RATINGS, {"rc": 0, "num_cols": 5, "rows": []})
    row = {"_0": acc["un"], "_1": str(r["level"]), "_2": str(r["played"]), "_3": str(r["won"]),
           "_4": str(r["lost"])}
    return data_reply(codec.KEY_GET_RATINGS, {"rc": 1, "num_cols": 5, "rows": [row]})


@readonly
def get_games(req):
    program, room, game_type, user = query_key(req.json_body(codec.KEY_GET_GAMES))
    acc = find(req.db, un=user)
    rows = []
    if acc is not None:
        for g in req.db.all("SELECT cols FROM game_rows WHERE account_id = ? AND program = ?"
                            " AND room = ? AND game_type = ? ORDER BY id DESC LIMIT ?",
                            (acc["id"], program, room, game_type, GAME_ROWS_LIMIT)):
            rows.append({"_%d" % i: str(c) for i, c in enumerate(json.loads(g["cols"]))})
    return data_reply(codec.KEY_GET_GAMES, {"rc": len(rows), "num_cols": 11, "rows": rows})


# The rankings' order: the level, then the results (more wins, then more
# second places, then fewer losses), then the account; an index of the same
# order counts the places.
RANK_ORDER = "level DESC, won DESC, (played - won - lost) DESC, lost, account_id"


def ranking_rows(db, program, room, game_type, first, count):
    """The rows of the rankings from place first (0-based), at most count:
    [name, level, played, won, lost], best first (RANK_ORDER)."""
    # The places are counted off the board's index alone; only the rows
    # shown are joined with their accounts' names.
    return [[t["name"], t["level"], t["played"], t["won"], t["lost"]] for t in db.all(
        "SELECT accounts.un AS name, r.level, r.played, r.won, r.lost FROM (SELECT account_id, level, played,"
        " won, lost FROM ratings WHERE program = ? AND room = ? AND game_type = ? ORDER BY " + RANK_ORDER +
        " LIMIT ? OFFSET ?) r JOIN accounts ON accounts.id = r.account_id ORDER BY r.level DESC, r.won DESC,"
        " (r.played - r.won - r.lost) DESC, r.lost, r.account_id", (program, room, game_type, count, first))]


def ranking_size(db, program, room, game_type):
    return db.one("SELECT COUNT(*) AS n FROM ratings WHERE program = ? AND room = ? AND game_type = ?",
                  (program, room, game_type))["n"]


def ranking_place(db, program, room, game_type, user):
    """The account's place (0-based) in the rankings, or -1."""
    acc = find(db, un=user) if user else None
    mine = rating_of(db, program, room, game_type, acc["id"]) if acc else None
    if mine is None:
        return -1
    key = (program, room, game_type)
    placed = mine["played"] - mine["won"] - mine["lost"]
    # Those above on the level, then those of the same level before it in
    # RANK_ORDER (a row of values compared at once, each turned to rise).
    return db.one("SELECT COUNT(*) AS n FROM ratings WHERE program = ? AND room = ? AND game_type = ?"
                  " AND level > ?", key + (mine["level"],))["n"] + \
        db.one("SELECT COUNT(*) AS n FROM ratings WHERE program = ? AND room = ? AND game_type = ?"
               " AND level = ? AND (-won, won + lost - played, lost, account_id) < (?, ?, ?, ?)",
               key + (mine["level"], -mine["won"], -placed, mine["lost"], acc["id"]))["n"]


@readonly
def rankings(req):
    """GetRatingsIG.fcgi: the player's part of the rankings (ten places
    either side), and the first three when the player is further down. The
    service's rankings page reads the same rows."""
    q = req.json_body(codec.KEY_RANKINGS)
    canned = req.app.settings.get("rankings_reply")
    if canned is not None:
        # A test's own reply: a text as it stands, or an object to pack.
        return text(canned if isinstance(canned, str) else
                    "Y " + codec.pack_json(codec.KEY_RANKINGS, canned))
    program, room, game_type = str(q.get("program", "")), str(q.get("room_name", "")), int(q.get("game_type", 0))
    db = req.db
    total = ranking_size(db, program, room, game_type)
    player = ranking_place(db, program, room, game_type, str(q.get("user_name", "")))
    first = 0 if player < 0 else max(0, player - 10)
    last = min(total, first + 21) - 1
    reply = {"range": [first, last, player],
             "top": ranking_rows(db, program, room, game_type, 0, 3) if first > 0 else [],
             "values": ranking_rows(db, program, room, game_type, first, last + 1 - first) if last >= first else []}
    return text("Y " + codec.pack_json(codec.KEY_RANKINGS, reply))


# ------------------------------------------------------------ ranked results

def game_started(req):
    """/lobby/game-started: the lobby saw a game start with these verified
    logins, in seat order (see the module's text)."""
    if not lobby_key_ok(req):
        return key_refused()
    obj = lobby_body(req)
    gid, pr, rn, gt, by, players = (obj.get(k) for k in ("gid", "pr", "rn", "gt", "by", "players"))
    if not isinstance(gid, str) or not GID_RE.fullmatch(gid) or not isinstance(pr, str) or \
            not isinstance(rn, str) or not TEXT_RE.fullmatch(pr) or not TEXT_RE.fullmatch(rn) or \
            type(gt) is not int or type(by) is not int or not isinstance(players, list) or \
            not 1 <= len(players) <= 4:
        raise BadRequest("bad started game")
    seats = []
    for p in players:
        if not isinstance(p, dict) or type(p.get("id")) is not int or not isinstance(p.get("un"), str):
            raise BadRequest("bad player")
        seats.append([p["id"], key_of(p["un"])])
    record = {"pr": pr, "rn": rn, "gt": gt, "by": by, "players": seats}
    if "ru" in obj:
        if not isinstance(obj["ru"], str) or not scoring.RULES_RE.fullmatch(obj["ru"]):
            raise BadRequest("bad rules")
        record["ru"] = obj["ru"]
    content = json.dumps(record, separators=(",", ":"))
    db = req.db
    db.lock("game:" + gid)
    known = db.one("SELECT content FROM started_games WHERE gid = ?", (gid,))
    if known is not None:
        if known["content"] == content:
            return json_reply({"ok": True})
        LOG.warning("started game %s given again with other content", gid)
        return json_reply({"ok": False, "why": "gid"})
    if len(seats) not in SEATS:
        LOG.warning("started game %s refused: %d seats, a game has %s", gid, len(seats),
                    " or ".join(str(n) for n in SEATS))
        return json_reply({"ok": False, "why": "seats"})
    ids = [s[0] for s in seats]
    if len(set(ids)) != len(ids) or by not in ids:
        return json_reply({"ok": False, "why": "players"})
    for acc_id, un_key in seats:
        acc = db.one("SELECT un_key, status FROM accounts WHERE id = ?", (acc_id,))
        if acc is None or acc["un_key"] != un_key:
            LOG.warning("started game %s: player %d is not that account", gid, acc_id)
            return json_reply({"ok": False, "why": "players"})
        if acc["status"] < 1:
            LOG.info("started game %s not ranked: account %d has not verified its address", gid, acc_id)
            return json_reply({"ok": False, "why": "unverified"})
    now = req.now()
    db.run("INSERT INTO started_games (gid, content, program, room, game_type, players, created)"
           " VALUES (?, ?, ?, ?, ?, ?, ?)", (gid, content, pr, rn, gt, json.dumps(ids), now))
    for acc_id in ids:
        db.run("INSERT INTO started_players (gid, account_id, created) VALUES (?, ?, ?)", (gid, acc_id, now))
    # The start is its creator's word; the others give theirs as they start.
    db.run("INSERT INTO start_confirmations (gid, account_id) VALUES (?, ?)", (gid, by))
    LOG.info("game %s started (%d players)", gid, len(ids))
    return json_reply({"ok": True})


def game_joined(req):
    """/lobby/game-joined: a player of a recorded start started that game
    too, in its own words to the lobby (see the module's text)."""
    if not lobby_key_ok(req):
        return key_refused()
    obj = lobby_body(req)
    gid, acc_id, un = obj.get("gid"), obj.get("id"), obj.get("un")
    if not isinstance(gid, str) or not GID_RE.fullmatch(gid) or type(acc_id) is not int or \
            not isinstance(un, str):
        raise BadRequest("bad joined game")
    db = req.db
    db.lock("game:" + gid)
    started = db.one("SELECT * FROM started_games WHERE gid = ?", (gid,))
    if started is None:
        LOG.warning("a start confirmed for game %s, which is not recorded", gid)
        return json_reply({"ok": False, "why": "gid"})
    acc = db.one("SELECT un_key FROM accounts WHERE id = ?", (acc_id,))
    if acc_id not in json.loads(started["players"]) or acc is None or acc["un_key"] != key_of(un):
        LOG.warning("a start of game %s confirmed for account %d, who is not its player", gid, acc_id)
        return json_reply({"ok": False, "why": "players"})
    db.run("INSERT INTO start_confirmations (gid, account_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
           (gid, acc_id))
    LOG.info("game %s: account %d confirmed its start", gid, acc_id)
    # Results that came before this word count now, when they may.
    settle(req, started)
    return json_reply({"ok": True})


def result_players(obj):
    players = []
    while "u%d" % (len(players) + 1) in obj and len(players) < 4:
        k = len(players) + 1
        players.append((str(obj["u%d" % k]).strip(), int(obj["s%d" % k]), int(obj["c%d" % k])))
    if not 2 <= len(players) <= 4 or "u5" in obj:
        raise BadRequest("bad game")
    if any(not name_ok(name) or state not in (0, 1, 2) or abs(score) > 100000
           for name, score, state in players):
        raise BadRequest("bad players")
    return players


def least_hands(started, totals):
    """The fewest hands in which a game of the start's rules (any rules a
    game can have, when the lobby recorded none) ends with these totals;
    None when none does."""
    recorded = json.loads(started["content"]).get("ru")
    found = [scoring.least_hands(r, totals) for r in
             ([scoring.Rules(recorded)] if recorded else scoring.every_rules())]
    found = [h for h in found if h is not None]
    return min(found) if found else None


def judge_first_result(db, started, result, now):
    """Why the first result of a game can never count ('impossible',
    'early', 'superseded'), logged; or None."""
    gid = started["gid"]
    hands = least_hands(started, [score for _i, score, _c in result])
    elapsed = now - started["created"]
    if hands is None:
        LOG.warning("game %s not ranked: no game of its rules ends with the totals %s", gid,
                    " ".join(str(score) for _i, score, _c in result))
        return "impossible"
    if elapsed < hands * SETTINGS["min_hand_seconds"]:
        # No real game of these rules gives these scores so soon.
        LOG.warning("game %s not ranked: a result %.0f s after its start, which its scores need %d hands"
                    " (%.0f s) for", gid, elapsed, hands, hands * SETTINGS["min_hand_seconds"])
        return "early"
    # A player at the table at the end cannot have started another game
    # before this one ended.
    present = [i for i, _s, c in result if c == levels.PRESENT]
    newer = db.one("SELECT account_id, gid FROM started_players WHERE account_id IN (%s) AND created > ?"
                   " AND gid <> ? LIMIT 1" % ", ".join("?" * len(present)),
                   tuple(present) + (started["created"], gid)) if present else None
    if newer is not None:
        LOG.warning("game %s not ranked: account %d, at its table at the end, had started game %s since",
                    gid, newer["account_id"], newer["gid"])
        return "superseded"
    return None


def levels_now(db, program, room, game_type, ids):
    out = []
    for acc_id in ids:
        r = rating_of(db, program, room, game_type, acc_id)
        out.append(str(r["level"]) if r else str(START_LEVEL))
    return " ".join(out)


def result_counts(result):
    """[played, won, lost] of each entry of a result ([[account, score,
    state], ...] best first): see the module's text."""
    present = [(i, s) for i, s, c in result if c == levels.PRESENT]
    winners = {i for i, s in present if s == present[0][1]} if present else set()
    # The last place is the last of the others, wherever a co-winner is listed.
    last = max([place for place, r in enumerate(result) if r[0] not in winners], default=-1)
    return [[1, int(acc_id in winners), int(state == levels.LEFT or (place == last and acc_id not in winners))]
            for place, (acc_id, _score, state) in enumerate(result)]


def lock_players(db, ids):
    for acc_id in sorted(ids):
        db.lock("rating:%d" % acc_id)


def is_provisional(db, acc_id, rating, now):
    """Whether the account counts games without moving levels (see the
    module's text)."""
    played = rating["played"] if rating else 0
    if played < SETTINGS["provisional_games"]:
        return True
    acc = db.one("SELECT created FROM accounts WHERE id = ?", (acc_id,))
    return acc is None or acc["created"] > now - SETTINGS["provisional_seconds"]


def pairs_of(ids):
    ids = sorted(ids)
    return ["%d:%d" % (a, b) for i, a in enumerate(ids) for b in ids[i + 1:]]


def set_state(db, gid, state):
    db.run("UPDATE game_states SET state = ? WHERE gid = ?", (state, gid))


def met_today(db, a, b, now):
    return db.one("SELECT 1 AS x FROM counters WHERE kind = 'ranked-met' AND key = ? AND last >= ?",
                  (pairs_of([a, b])[0], now - 86400.0)) is not None


def repeat_win_bounds(db, winners, ids, now):
    """The daily bounds the winners' wins count against: a winner's wins
    against accounts it already played a ranked game with today count at
    most REPEAT_WINS_PER_DAY a day, all such opponents together."""
    return [("ranked-repeat-wins", str(w), REPEAT_WINS_PER_DAY) for w in winners
            if any(met_today(db, w, o, now) for o in ids if o != w)]


def add_game_rows(db, started, result, now):
    """Each player's row of the recent games (GetGames.cgi's eleven
    columns), the oldest past GAME_ROWS_LIMIT dropped."""
    names = [db.one("SELECT un FROM accounts WHERE id = ?", (acc_id,))["un"] for acc_id, _s, _c in result]
    names += [""] * (4 - len(names))
    scores = [str(score) for _i, score, _c in result] + [""] * (4 - len(result))
    left = sum(1 << k for k, (_i, _s, state) in enumerate(result) if state != 1)
    cols = json.dumps(names + scores + [time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(now)), "", str(left)])
    board = (started["program"], started["room"], started["game_type"])
    for acc_id, _s, _c in result:
        db.run("INSERT INTO game_rows (program, room, game_type, account_id, gid, cols) VALUES (?, ?, ?, ?, ?, ?)",
               board + (acc_id, started["gid"], cols))
        db.run("DELETE FROM game_rows WHERE account_id = ? AND program = ? AND room = ? AND game_type = ? AND id NOT IN"
               " (SELECT id FROM game_rows WHERE account_id = ? AND program = ? AND room = ? AND game_type = ?"
               " ORDER BY id DESC LIMIT ?)", (acc_id,) + board + (acc_id,) + board + (GAME_ROWS_LIMIT,))


def count_game(req, started, content):
    """Counts the agreed result once: its rating changes, one games row and
    the players' recent games rows; or keeps it unranked when a winner had
    its wins against these opponents of the day (spending nobody's)."""
    db, gid, now = req.db, started["gid"], req.now()
    board = (started["program"], started["room"], started["game_type"])
    result = json.loads(content)
    ids = [r[0] for r in result]
    lock_players(db, ids)
    counts = result_counts(result)
    winners = [i for i, c in zip(ids, counts) if c[1]]
    if not limits.allow_all(db, repeat_win_bounds(db, winners, ids, now), now, window=86400.0):
        set_state(db, gid, "limit")
        LOG.warning("game %s not ranked: a winner won %d ranked games today against accounts it had played"
                    " already", gid, REPEAT_WINS_PER_DAY)
        return
    for pair in pairs_of(ids):
        limits.allow(db, "ranked-met", pair, 1 << 30, now, window=86400.0)
    rows = [rating_of(db, *board, acc_id) for acc_id in ids]
    before = [(r["level"], r["played"], r["won"], r["lost"]) if r else (START_LEVEL, 0, 0, 0) for r in rows]
    moves = levels.changes(result, [b[0] for b in before],
                           [is_provisional(db, acc_id, r, now) for acc_id, r in zip(ids, rows)])
    changes = []
    for acc_id, b, move, (played, won, lost) in zip(ids, before, moves, counts):
        set_rating(db, *board, acc_id, (b[0] + move, b[1] + played, b[2] + won, b[3] + lost))
        changes.append([acc_id, move, played, won, lost])
    db.run("INSERT INTO games (gid, gn, program, room, game_type, content, levels, created)"
           " VALUES (?, 1, ?, ?, ?, ?, ?, ?)", (gid,) + board + (content, levels_now(db, *board, ids), now))
    add_game_rows(db, started, result, now)
    db.run("UPDATE game_states SET state = 'counted', deltas = ? WHERE gid = ?", (json.dumps(changes), gid))
    LOG.info("game %s counted (levels %s)", gid, " ".join("%+d" % m for m in moves))


def settle(req, started):
    """Judges a recorded game's submissions within its grace (see the
    module's text); its state afterwards."""
    db, gid, now = req.db, started["gid"], req.now()
    st = db.one("SELECT state, first_submission FROM game_states WHERE gid = ?", (gid,))
    if st is None or st["state"] != "open":
        return st["state"] if st else "open"
    # What came after the grace is a record only.
    subs = db.all("SELECT account_id, content FROM submissions WHERE gid = ? AND created <= ?",
                  (gid, st["first_submission"] + GRACE_SECONDS))
    contents = {s["content"] for s in subs}
    if len(contents) > 1:
        set_state(db, gid, "disputed")
        LOG.warning("game %s disputed: %d different results from its players; not ranked", gid, len(contents))
        return "disputed"
    result = json.loads(subs[0]["content"])
    present = {i for i, _s, c in result if c == 1}
    away = {i for i, _s, c in result if c != 1}
    submitters = {s["account_id"] for s in subs}
    confirmed = {r["account_id"] for r in db.all("SELECT account_id FROM start_confirmations WHERE gid = ?",
                                                 (gid,))}
    graced = now - st["first_submission"] >= GRACE_SECONDS
    seated = set(json.loads(started["players"]))
    if not seated <= confirmed:
        if graced:
            set_state(db, gid, "unconfirmed")
            LOG.warning("game %s not ranked: account(s) %s never confirmed its start", gid,
                        " ".join(str(i) for i in sorted(seated - confirmed)))
            return "unconfirmed"
        return "open"
    if present and (present | away) <= submitters:
        count_game(req, started, subs[0]["content"])
    elif graced and present and 2 * len(present & submitters) >= len(present):
        # The players said to have left never said otherwise within the grace.
        count_game(req, started, subs[0]["content"])
    elif graced:
        set_state(db, gid, "expired")
        LOG.warning("game %s not ranked: too few of its players at the end submitted it within the grace", gid)
        return "expired"
    else:
        return "open"
    return db.one("SELECT state FROM game_states WHERE gid = ?", (gid,))["state"]


def sweep(req):
    """Settles the games whose grace has passed (a player never submitted),
    each in a transaction of its own; a game another request holds is left
    for the next sweep."""
    due = req.db.all("SELECT gid FROM game_states WHERE state = 'open' AND first_submission <= ?"
                     " ORDER BY first_submission LIMIT ?", (req.now() - GRACE_SECONDS, SWEEP_GAMES))
    req.commit()
    for row in due:
        if req.db.try_lock("game:" + row["gid"]):
            started = req.db.one("SELECT * FROM started_games WHERE gid = ?", (row["gid"],))
            if started is not None:
                settle(req, started)
        req.commit()


# What a submission's answer says of its game, by the game's state.
STATE_WORDS = {"counted": "RANKED", "open": "WAITING"}


def submit_game(req):
    """A finished ranked game's result (SubmitGameIG.cgi) from one of its
    players: the players in the result's order, the rules, the submitter's
    session and the game id the lobby gave. Answers the players' levels in
    that order and whether the game was ranked."""
    obj = req.json_body(codec.KEY_SUBMIT_GAME)
    program, room, game_type = str(obj["pr"]), str(obj["rn"]), int(obj["gt"])
    players = result_players(obj)
    rules = obj.get("ru")
    if not isinstance(rules, str) or not scoring.RULES_RE.fullmatch(rules):
        raise BadRequest("bad rules")
    gid, gn = obj.get("gid"), obj.get("gn", 1)
    if type(gn) is not int or gn < 1:
        raise BadRequest("bad game number")
    db = req.db
    submitter = session_account(req, obj.get("tk"))
    if submitter is None:
        return text("X TOKEN")
    if not isinstance(gid, str) or not GID_RE.fullmatch(gid):
        LOG.warning("result without a game id the lobby gave")
        return text("X GAME")
    if gn != 1:
        # A recorded start is one game: a room's later games are not ranked.
        LOG.warning("result for game %s numbered %d: a recorded start is one game", gid, gn)
        return text("X GAME")
    db.lock("game:" + gid)
    started = db.one("SELECT * FROM started_games WHERE gid = ?", (gid,))
    if started is None or (started["program"], started["room"], started["game_type"]) != \
            (program, room, game_type):
        LOG.warning("result for game %s: not a game the lobby saw start", gid)
        return text("X GAME")
    recorded = json.loads(started["content"]).get("ru")
    if recorded and recorded != rules:
        LOG.warning("result for game %s under rules %s: the game started under %s", gid, rules, recorded)
        return text("X GAME")
    ids = []
    for name, _s, _c in players:
        acc = find(db, un=name)
        if acc is None:
            LOG.warning("result for game %s names a player who is not an account", gid)
            return text("X GAME")
        ids.append(acc["id"])
    seated = json.loads(started["players"])
    if sorted(ids) != sorted(seated) or submitter not in seated:
        LOG.warning("result for game %s: not the started game's players or submitter", gid)
        return text("X GAME")
    result = [[i, s, c] for i, (_n, s, c) in zip(ids, players)]
    content = json.dumps(result)
    mine = db.one("SELECT content FROM submissions WHERE gid = ? AND account_id = ?", (gid, submitter))
    if mine is None:
        now = req.now()
        db.run("INSERT INTO submissions (gid, gn, account_id, content, created) VALUES (?, 1, ?, ?, ?)",
               (gid, submitter, content, now))
        first = db.run("INSERT INTO game_states (gid, state, first_submission) VALUES (?, 'open', ?)"
                       " ON CONFLICT (gid) DO NOTHING", (gid, now))
        add_report(req, "game", {k: v for k, v in obj.items() if k != "tk"})
        never = judge_first_result(db, started, result, now) if first else None
        if never:
            set_state(db, gid, never)
        late = db.one("SELECT state FROM game_states WHERE gid = ? AND first_submission < ?",
                      (gid, now - GRACE_SECONDS))
        if late is not None and late["state"] == "counted" and content != db.one(
                "SELECT content FROM games WHERE gid = ?", (gid,))["content"]:
            LOG.warning("game %s: account %d sent another result after the grace; kept as a record, the count"
                        " stands", gid, submitter)
    elif mine["content"] != content:
        LOG.warning("result for game %s: account %d sent another result than before", gid, submitter)
        return text("X CONFLICT")
    state = settle(req, started)
    answer = "X CONFLICT" if state == "disputed" else "Y %s %s" % (
        levels_now(db, program, room, game_type, ids), STATE_WORDS.get(state, "UNRANKED"))
    # Then, the games past their grace (after this one's commit, so that no
    # request holds two games' locks at once).
    sweep(req)
    return text(answer)


# --------------------------------------------------------------- reports

def update_stats(req):
    """UpdateStatsIG.cgi: a quitter report, from the reporting player's
    session, or from the quitter's own when it reports itself."""
    obj = req.json_body(codec.KEY_UPDATE_STATS)
    quitter, reporter = str(obj.get("quitter", "")).strip(), str(obj.get("reporter", "")).strip()
    if not name_ok(quitter) or (reporter and not name_ok(reporter)):
        raise BadRequest("bad names")
    acc = find(req.db, un=reporter or quitter)
    if acc is None or session_account(req, obj.get("tk")) != acc["id"]:
        return text("X TOKEN")
    add_report(req, "quitter", {k: v for k, v in obj.items() if k != "tk"})
    return text("Y 1")


def add_report(req, kind, fields):
    req.db.run("INSERT INTO reports (kind, asker, fields, created) VALUES (?, ?, ?, ?)",
               (kind, req.client, json.dumps(fields), req.now()))


def reports_allowed(req, kind):
    if limits.allow(req.db, "reports", req.client, REPORTS_PER_ASKER, req.now()):
        return True
    LOG.warning("%s report from %s not kept: limit reached", kind, req.client)
    return False


def report_player(req):
    """UpdateStats2IG.cgi: a player reported by another; kept, at most a few
    an hour from one address."""
    obj = req.json_body(codec.KEY_REPORT_PLAYER)
    if not reports_allowed(req, "player"):
        return text("X LIMIT")
    fields = {k: v for k, v in obj.items() if k != "tk"}
    if "tk" in obj:
        # A reporter that sends its session is named in the report.
        acc_id = session_account(req, obj.get("tk"))
        if acc_id is None:
            return text("X TOKEN")
        fields["reporter_account"] = acc_id
    add_report(req, "player", fields)
    return text("Y")


def submit_chat(req):
    """SubmitChatTexts.cgi?c=...: a finished network game's chat lines."""
    chat = codec.unpack(codec.KEY_SUBMIT_CHAT, req.params["c"])
    if not chat.endswith(b"\0"):
        raise BadRequest("no terminating zero")
    chat = chat[:-1].decode("latin-1")
    if not chat.startswith("#VER:") or not chat.endswith("##"):
        raise BadRequest("bad chat text")
    if not reports_allowed(req, "chat"):
        return text("X LIMIT")
    add_report(req, "chat", {"text": chat})
    return text("Y")


# ------------------------------------------------------------ game data

def get_game_data(req):
    """GetGameDataIG.cgi: a cell of the account's own game data, for its session."""
    q = req.json_body(codec.KEY_GET_GAME_DATA)
    pos, size = int(q.get("dp", 0)), int(q.get("ds", 0))
    acc = find(req.db, un=str(q.get("un", "")))
    if acc is None or session_account(req, q.get("tk")) != acc["id"]:
        return text("X TOKEN")
    row = req.db.one("SELECT data FROM game_data WHERE account_id = ? AND code = ?",
                     (acc["id"], str(q.get("gc"))))
    if row is None or pos < 0 or size <= 0 or pos + size > GAME_DATA_SIZE:
        return data_reply(codec.KEY_GET_GAME_DATA, {"rc": 1})
    cell = bytes(row["data"])[pos:pos + size].split(b"\0", 1)[0].decode("latin-1")
    return data_reply(codec.KEY_GET_GAME_DATA, {"rc": 0, "num_cols": 1, "rows": [{"_0": cell}]})


def set_game_data(req):
    """SetGameDataIG.cgi: the enciphered 32-byte header and data, then
    "&tk=" and the account's session in the clear."""
    body = req.body
    if len(body) < 33 + 52 or body[-52:-48] != b"&tk=":
        return text("X TOKEN")
    token = body[-48:].decode("latin-1")
    raw = codec.blowfish(codec.KEY_SET_GAME_DATA, body[:-52], False).replace(b"\x01", b"\0")
    name = raw[:21].split(b"\0", 1)[0].decode("latin-1")
    code = raw[21:23].decode("latin-1")
    pos = int(raw[24:28].split(b"\0", 1)[0])
    length = int(raw[28:32].split(b"\0", 1)[0])
    data = raw[32:32 + length]
    if pos < 0 or length <= 0 or pos + length > GAME_DATA_SIZE or len(raw) != 32 + length:
        raise BadRequest("bad game data range")
    if not re.fullmatch(r"[!-y][\x01-\xff]", code):
        raise BadRequest("bad game code")
    db = req.db
    acc = find(db, un=name)
    if acc is None or session_account(req, token) != acc["id"]:
        return text("X TOKEN")
    db.lock("game-data:%d" % acc["id"])
    row = db.one("SELECT data FROM game_data WHERE account_id = ? AND code = ?", (acc["id"], code))
    slot = bytearray(row["data"]) if row else bytearray(GAME_DATA_SIZE)
    slot[pos:pos + length] = data
    db.run("INSERT INTO game_data (account_id, code, data) VALUES (?, ?, ?) ON CONFLICT"
           " (account_id, code) DO UPDATE SET data = excluded.data", (acc["id"], code, db.blob(slot)))
    return text("Y %d" % len(body))


ROUTES = {
    "/cgi-bin/network/GetRatings.cgi": get_ratings,
    "/cgi-bin/network/GetGames.cgi": get_games,
    "/cgi-bin/network/GetRatingsIG.fcgi": rankings,
    "/cgi-bin/network/SubmitGameIG.cgi": submit_game,
    "/cgi-bin/network/UpdateStatsIG.cgi": update_stats,
    "/cgi-bin/network/UpdateStats2IG.cgi": report_player,
    "/cgi-bin/network/SubmitChatTexts.cgi": submit_chat,
    "/cgi-bin/network/GetGameDataIG.cgi": get_game_data,
    "/cgi-bin/network/SetGameDataIG.cgi": set_game_data,
    "/lobby/game-started": game_started,
    "/lobby/game-joined": game_joined,
}
