"""What a test needs beside the service, served only with --test-pages: the
sign-in providers' stand-ins (each role on a port of its own), pages for the
HTTP client's own tests, archives for the updater, and the test control
pages:

  GET  /_test/state      accounts (no secrets), avatars (sizes), mails,
                         reports, game data, sessions and every request seen
  POST /_test/seed       JSON: "ratings", "games", "nodb" (every script answers as
                         in a database outage), "fail" ("MemoryError" or
                         "RecursionError": every script fails so; null: not),
                         "accounts_age" (days every account's creation moves
                         back), "hashing" ({"iterations", "threads",
                         "wait_seconds"}: the new passwords' hashes; the
                         state's "hashing" counts those running),
                         "relay_reply",
                         "relay_limit", "rankings_reply", "latest_version",
                         "fb_variant", "google_variant", "google_refresh",
                         "fb_profile", "google_profile", "fb_app_id",
                         "google_aud", "advance" (seconds the service's clock
                         moves on), "trickle" (a provider's seconds a byte)
  POST /_test/session    JSON {"un", "em"}: a verified account (made when
                         missing) and a new session token of it
  POST /_test/pack?key=K, /_test/unpack?key=K   this codec, hex in and out
  GET/POST /_test/extras the deck requests seen; seeds deck and update answers
"""

import base64
import io
import json
import re
import threading
import time
import urllib.parse
import zipfile

from . import accounts, codec, decks, mail, names, results, tours, updates
from .web import Reply, html, json_reply, not_found, redirect, text

FB_TOKEN = "TOK"
GOOGLE_CODE = "CODE"
GOOGLE_TOKEN = "AT"
# The app token the service shows Facebook's stand-in (option default with --test-pages).
FB_APP_TOKEN = "951386047621905|stand-in"
TEST_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsj"
    "HBYWICwgIyYnKSopGR8tMC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgo"
    "KCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAARCAAQABADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAA"
    "AAb/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAAAAAAAAAAAAAABQf/xAAUEQEAAAAAAAAAAAAAAAAA"
    "AAAA/9oADAMBAAIRAxEAPwCCACLA/9k=")


class TestState:
    """The switches of the test pages and the requests seen."""

    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []
        self.clock_offset = 0.0
        self.fb_variant = "a"      # a token at once, b a login page, c refused, d never loads
        self.google_variant = "a"  # a approval, b refused, c never loads
        self.google_refresh = True
        self.trickle = 0.0         # seconds between the bytes of a provider's answer
        self.fb_app_id = "951386047621905"
        self.google_aud = "604917283551-7k2m8qpwzrtx41d35v6028hn3fy7c4gs.apps.googleusercontent.com"
        self.fb_profile = {"id": "1000001", "name": "Test User", "first_name": "Test",
                           "last_name": "User", "email": "t@example.test", "verified": True}
        self.google_profile = {"id": "1234567890123456789", "displayName": "Test User",
                               "emails": [{"value": "bad"},
                                          {"value": "g@example.test", "type": "account"}],
                               "name": {"familyName": "User", "givenName": "Test"}}


STATE = TestState()


def clock():
    return time.time() + STATE.clock_offset


def record(req):
    with STATE.lock:
        if len(STATE.requests) < 20000:
            STATE.requests.append({"method": req.method, "path": req.path, "query": req.query_text,
                                   "user_agent": req.header("User-Agent"),
                                   "content_type": req.content_type})


def base_of(req, role):
    return req.app.bases.get(req.scheme, {}).get(role) or req.app.bases["http"][role]


def html_escape(value):
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def provider_json(obj, status=200):
    """A provider's JSON answer, trickled a byte at a time when a test asks."""
    data = json.dumps(obj, separators=(",", ":")).encode()
    with STATE.lock:
        pause = STATE.trickle
    if not pause:
        return Reply(data, status, ctype="application/json")

    def pieces():
        for i in range(len(data)):
            yield data[i:i + 1]
            time.sleep(pause)
    return Reply(pieces(), status, ctype="application/json", length=len(data))


# ------------------------------------------------- Facebook's stand-in

def bearer(req):
    auth = req.header("Authorization") or ""
    return auth[7:] if auth.startswith("Bearer ") else req.params.get("access_token")


def fb_authorize(req):
    target = req.params.get("redirect_uri", base_of(req, "fbwww") + "/connect/login_success.html")
    variant = STATE.fb_variant
    if variant == "a":
        return redirect(target + "#access_token=%s&expires_in=3600" % FB_TOKEN)
    if variant == "b":
        return redirect(base_of(req, "fbwww") + "/login.php?next=" +
                        urllib.parse.quote(target + "#access_token=%s&expires_in=3600" % FB_TOKEN,
                                           safe=""))
    if variant == "c":
        return redirect(target + "?error=access_denied")
    return html("", "")


def fb_login_page(req):
    nxt = req.params.get("next", "")
    page = ("<!DOCTYPE html><html><head><title>Log in</title></head><body>"
            "<a id=\"go\" href=\"{0}\">Log in</a>"
            "<script>setTimeout(function(){{location.href=document.getElementById('go').href;}},"
            "3000);</script></body></html>").format(html_escape(nxt))
    return Reply(page, ctype="text/html; charset=utf-8")


def fb_success(_req):
    return html("Success", "Success")


def fb_me(req):
    if bearer(req) != FB_TOKEN:
        return Reply(json.dumps({"error": {"type": "OAuthException"}}), 400, ctype="application/json")
    with STATE.lock:
        me = dict(STATE.fb_profile)
    if "friends" in req.params.get("fields", ""):
        # "id" before "friends": the game reads the reply by its texts.
        me["friends"] = {"data": [{"name": "A", "id": "1000002"}]}
    return provider_json(me)


def fb_debug_token(req):
    """Facebook's token check: which application and user a token is for."""
    if not req.params.get("access_token", "").startswith(STATE.fb_app_id + "|"):
        return Reply(json.dumps({"error": {"type": "OAuthException"}}), 400, ctype="application/json")
    if req.params.get("input_token") != FB_TOKEN:
        return provider_json({"data": {"is_valid": False}})
    with STATE.lock:
        data = {"app_id": STATE.fb_app_id, "is_valid": True, "user_id": STATE.fb_profile.get("id")}
    return provider_json({"data": data})


def fb_picture(req):
    if not req.path.endswith("/picture"):
        return not_found()
    url = base_of(req, "fbgraph") + "/pic/1.jpg"
    return Reply('{"data":{"url":"%s"}}' % url.replace("/", "\\/"), ctype="application/json")


def jpeg(_req):
    return Reply(TEST_JPEG, ctype="image/jpeg")


def fb_invite(req):
    target = req.params.get("redirect_uri", "")
    return redirect(target or base_of(req, "maker") + "/facebook/fernhollow_app/invite2.php")


def fb_invite_done(_req):
    return Reply("<html><head><title>Invited</title></head><body><center>Thanks!</center>"
                 "</body></html>", ctype="text/html; charset=utf-8")


# --------------------------------------------------- Google's stand-in

def google_auth(req):
    variant = STATE.google_variant
    if variant == "a":
        return redirect(base_of(req, "gacc") + "/o/oauth2/approval?x=1")
    if variant == "b":
        return redirect(base_of(req, "gacc") + "/o/oauth2/approval?x=2")
    return html("", "")


def google_approval(req):
    title = ("Success state=%%2Fprofile&code=%s" % GOOGLE_CODE if req.params.get("x") == "1"
             else "Denied error=access_denied")
    return html(title, "")


def google_token(req):
    form = dict(urllib.parse.parse_qsl(req.body.decode("latin-1")))
    if (req.method != "POST" or form.get("code") != GOOGLE_CODE or
            form.get("grant_type") != "authorization_code"):
        return Reply(json.dumps({"error": "invalid_grant"}), 400, ctype="application/json")
    reply = {"access_token": GOOGLE_TOKEN, "expires_in": 3600}
    if STATE.google_refresh:
        reply["refresh_token"] = "RT"
    return Reply(json.dumps(reply), ctype="application/json")


def google_me(req):
    if bearer(req) != GOOGLE_TOKEN:
        return Reply(json.dumps({"error": {"code": 401}}), 401, ctype="application/json")
    with STATE.lock:
        me = dict(STATE.google_profile)
    me.setdefault("image", {"url": base_of(req, "gapi") + "/photo.jpg?sz=50"})
    return provider_json(me)


def google_tokeninfo(req):
    """Google's token check: the client (audience) a token was issued to."""
    form = dict(urllib.parse.parse_qsl(req.body.decode("latin-1")))
    if form.get("access_token", req.params.get("access_token")) != GOOGLE_TOKEN:
        return Reply(json.dumps({"error": "invalid_token"}), 400, ctype="application/json")
    with STATE.lock:
        info = {"aud": STATE.google_aud, "azp": STATE.google_aud,
                "sub": STATE.google_profile.get("id"), "expires_in": "3599"}
    return provider_json(info)


# -------------------------------------------- pages for the HTTP client

def test_page(req):
    p = req.params
    path = req.path
    if path == "/test/echo":
        return Reply(json.dumps({"method": req.method, "query": req.query_text,
                                 "body": req.body.decode("latin-1"), "content_type": req.content_type,
                                 "user_agent": req.header("User-Agent")}), ctype="application/json")
    if path == "/test/bytes":
        n = int(p.get("n", "0"))
        return Reply(bytes((ord("a") + i % 26) for i in range(n)))
    if path == "/test/text":
        return text(p.get("t", ""))
    if path == "/test/stall":
        time.sleep(float(p.get("s", "5")))
        return text("late")
    if path == "/test/trickle":
        # Headers at once, then one byte a second: a total time limit must end it.
        def trickle():
            for _ in range(int(p.get("s", "10"))):
                yield b"x"
                time.sleep(1)
        return Reply(trickle(), length=1000)
    if path == "/test/endless":
        # A body without a length that does not end: the text again and
        # again for s seconds or until the client goes.
        chunk = p.get("t", "\0").encode("latin-1") * int(p.get("repeat", "4096"))
        stop = time.time() + float(p.get("s", "15"))

        def endless():
            while time.time() < stop:
                yield chunk
        return Reply(endless(), close=True)
    if path == "/test/status":
        return text("status page", status=int(p.get("code", "500")))
    if path == "/test/redirect":
        return Reply("moved", 302, headers={"Location": "/test/text?t=moved"})
    if path == "/test/cut":
        # Promises more than it sends, then closes: a broken transfer.
        return Reply(iter([b"y" * 100]), length=5000, close=True)
    if path == "/test/upload":
        delta = int(p.get("delta", "0"))
        reply = p.get("reply")
        return text(reply if reply is not None else "Y %d" % (len(req.body) + delta))
    if path == "/test/page":
        return html(p.get("title", "Test page"), "page")
    if path == "/test/datareply":
        # A data-query reply made from JSON given in the query, packed under "key".
        lead = "\n" * int(p.get("newlines", "0"))
        if "raw" in p:
            return text(lead + p["raw"])
        return text(lead + "Y " + codec.pack(p["key"], p["json"].encode("latin-1") + b"\0"))
    return not_found()


# ------------------------------------------------ archives for the updater

def zip_bytes(entries):
    """A zip made from (ZipInfo or name, bytes) pairs, deflated."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in entries:
            z.writestr(info, data)
    return buf.getvalue()


def unix_entry(name, mode):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = mode << 16
    return info


def hostile_absolute():
    info = zipfile.ZipInfo("x")
    # ZipInfo keeps names as given; set the absolute name after construction.
    info.filename = "/tmp/fh-absolute-entry.txt"
    return info


ARCHIVES = {
    "Good.zip": lambda: zip_bytes([
        ("Fernhollow Spades/ReadMe.txt", b"Fernhollow Spades\nUnpack and enjoy.\n"),
        (unix_entry("Fernhollow Spades/bin/spades", 0o100755), b"#!/bin/sh\necho spades\n"),
        ("Fernhollow Spades/Resources/", b""),
        ("Fernhollow Spades/Resources/Table.dat", bytes(range(256)) * 16)]),
    "Traversal.zip": lambda: zip_bytes([("ok.txt", b"fine"), ("a/../../fh-traversal.txt", b"escaped")]),
    "Absolute.zip": lambda: zip_bytes([("ok.txt", b"fine"), (hostile_absolute(), b"escaped")]),
    "Symlink.zip": lambda: zip_bytes([(unix_entry("link", 0o120777), b"/tmp"),
                                      ("link/fh-symlink.txt", b"escaped")]),
    "Bomb.zip": lambda: zip_bytes([("zeros.bin", bytes(64 * 1024 * 1024))]),
}
ARCHIVE_CACHE = {}


def archive(req):
    name = req.path[len("/archives/"):]
    # Moved files: to the archive itself, to another protocol, or nowhere.
    if name.startswith("moved/"):
        return redirect("/archives/" + name[len("moved/"):])
    if name.startswith("away/"):
        return redirect("ftp://127.0.0.1/" + name[len("away/"):])
    if name == "Nowhere.zip":
        return Reply("Moved", 302)
    if name == "Slow.zip":
        # Headers and a first piece at once, then one piece a second.
        data = ARCHIVES["Good.zip"]()

        def slow():
            for i in range(0, len(data), 64):
                yield data[i:i + 64]
                time.sleep(1)
        return Reply(slow(), ctype="application/zip", length=len(data))
    make = ARCHIVES.get(name)
    if make is None:
        return not_found()
    with STATE.lock:
        if name not in ARCHIVE_CACHE:
            ARCHIVE_CACHE[name] = make()
        data = ARCHIVE_CACHE[name]
    return Reply(data, ctype="application/zip")


def product(req):
    """A product download: "<Name>.zip" holding a folder of that name."""
    m = re.fullmatch(r"/products/([A-Za-z]+)\.zip", req.path)
    if not m:
        return not_found()
    name = m.group(1)
    return Reply(zip_bytes([("Fernhollow %s/ReadMe.txt" % name, ("Fernhollow %s\n" % name).encode())]),
                 ctype="application/zip")


# ------------------------------------------------------- test control

def seed_rating_account(db, name):
    """The account a seeded rating or game belongs to, made when missing."""
    acc = accounts.find(db, un=name)
    if acc is None:
        acc_id = db.insert("INSERT INTO accounts (un, un_key, un_skel, em, em_key, status, created)"
                           " VALUES (?, ?, ?, ?, ?, 1, ?) RETURNING id",
                           (name, accounts.key_of(name), names.skeleton(name), "", None, time.time()))
        return acc_id
    return acc["id"]


def snapshot(req):
    db = req.db
    accs = []
    for a in db.all("SELECT * FROM accounts ORDER BY id"):
        accs.append({"id": a["id"], "un": a["un"], "em": a["em"], "cc": a["cc"], "ave": a["ave"],
                     "status": a["status"], "renamed": a["renamed"],
                     "service_id": a["service_id"] or "", "pending_em": a["pending_em"],
                     "has_password": a["pw_hash"] is not None,
                     "programs": [r["program"] for r in db.all(
                         "SELECT program FROM programs WHERE account_id = ? ORDER BY program", (a["id"],))]})
    avatars = {"%s.%s" % (r["un"], r["ext"]): r["n"] for r in db.all(
        "SELECT accounts.un, avatars.ext, length(avatars.data) AS n FROM avatars"
        " JOIN accounts ON accounts.id = account_id")}
    mails = [dict(json.loads(m["fields"]), kind=m["kind"], to=m["to_addr"])
             for m in db.all("SELECT * FROM mails ORDER BY id")]
    reports = [dict(kind=r["kind"], **json.loads(r["fields"]))
               for r in db.all("SELECT * FROM reports ORDER BY id")]
    game_data = {"%s|%s" % (g["un"], g["code"]): bytes(g["data"]).rstrip(b"\0").decode("latin-1")
                 for g in db.all("SELECT accounts.un, code, data FROM game_data"
                                 " JOIN accounts ON accounts.id = account_id")}
    ratings = [dict(r) for r in db.all(
        "SELECT accounts.un AS user, program, room, game_type, level, played, won, lost FROM ratings"
        " JOIN accounts ON accounts.id = account_id ORDER BY program, room, game_type, accounts.id")]
    games = [dict(g) for g in db.all("SELECT gid, gn, content, levels FROM games ORDER BY created, gid, gn")]
    state = {"accounts": accs, "avatars": avatars, "mails": mails, "reports": reports,
             "game_data": game_data, "ratings": ratings, "games": games,
             "sessions": db.one("SELECT count(*) AS n FROM sessions")["n"],
             "hashing": len(accounts.HASH_LANE.running)}
    with STATE.lock:
        state["requests"] = list(STATE.requests)
    return Reply(json.dumps(state, default=str), ctype="application/json")


def seed(req):
    s = json.loads(req.body.decode("utf-8"))
    db = req.db
    # Ratings and recent games as the result scripts would record them: room
    # "" and game type 2 unless given; each named player's account is made
    # when missing.
    for r in s.get("ratings", []):
        results.set_rating(db, r["program"], r.get("room", ""), r["game_type"],
                           seed_rating_account(db, r["user"]), r["values"])
    for g in s.get("games", []):
        db.run("INSERT INTO game_rows (program, room, game_type, account_id, cols) VALUES (?, ?, ?, ?, ?)",
               (g.get("program", "Hearts"), g.get("room", ""), g.get("game_type", 2),
                seed_rating_account(db, g["user"]), json.dumps([str(c) for c in g["row"]])))
    if "accounts_age" in s:
        db.run("UPDATE accounts SET created = created - ?", (float(s["accounts_age"]) * 86400.0,))
    settings = req.app.settings
    if "nodb" in s:
        settings["nodb"] = bool(s["nodb"])
    if "fail" in s:
        settings["fail"] = s["fail"]
    if "hashing" in s:
        # The new passwords' hashes: their cost and their lane.
        accounts.SETTINGS["iterations"] = int(s["hashing"]["iterations"])
        accounts.HASH_LANE = accounts.HashLane(int(s["hashing"]["threads"]), float(s["hashing"]["wait_seconds"]))
    if "rankings_reply" in s:
        settings["rankings_reply"] = s["rankings_reply"]
    if "relay_limit" in s:
        mail.CONFIG["relay_limit"] = int(s["relay_limit"])
    if "relay_reply" in s:
        mail.CONFIG["relay_reply"] = s["relay_reply"]
    if "latest_version" in s:
        updates.CONFIG["latest_version"] = s["latest_version"]
    with STATE.lock:
        for k in ("fb_variant", "google_variant", "google_refresh", "fb_profile", "google_profile",
                  "fb_app_id", "google_aud", "trickle"):
            if k in s:
                setattr(STATE, k, s[k])
        if "advance" in s:
            STATE.clock_offset += float(s["advance"])
    return text("Y")


def session(req):
    # A signed-in account for tests of scripts that need one: JSON {"un",
    # "em"} (created when missing, verified); answers its token. A name that
    # looks like another account's is made too, as one registered before the
    # service refused such names.
    who = json.loads(req.body.decode("utf-8"))
    db = req.db
    acc = accounts.find(db, un=who["un"])
    if acc is None:
        acc_id = db.insert("INSERT INTO accounts (un, un_key, un_skel, em, em_key, status, created)"
                           " VALUES (?, ?, ?, ?, ?, 1, ?) RETURNING id",
                           (who["un"], accounts.key_of(who["un"]), names.skeleton(who["un"]), who["em"],
                            accounts.key_of(who["em"]), req.now()))
    else:
        # An account a seed made (no address yet) takes the address given.
        acc_id = acc["id"]
        if not acc["em_key"] and accounts.find(db, em=who["em"]) is None:
            db.run("UPDATE accounts SET em = ?, em_key = ? WHERE id = ?",
                   (who["em"], accounts.key_of(who["em"]), acc_id))
        db.run("UPDATE accounts SET status = 1 WHERE id = ?", (acc_id,))
    return text(accounts.new_session(req, acc_id))


def extras(req):
    d = decks.DECKS
    if req.method == "POST":
        s = json.loads(req.body.decode("utf-8"))
        with d.lock:
            for k in ("deck_check_reply", "deck_final_reply", "deck_upload_delta"):
                if k in s:
                    setattr(d, k, s[k] if s[k] is not None or k != "deck_upload_delta" else 0)
        if "update_reply" in s:
            updates.CONFIG["update_reply"] = s["update_reply"]
        if "tours_reply" in s:
            TOURS_REPLY[0] = s["tours_reply"]
        return text("Y")
    with d.lock:
        return json_reply({"deck_checks": list(d.deck_checks), "deck_finals": list(d.deck_finals),
                           "deck_uploads": list(d.deck_uploads)})


TOURS_REPLY = [None]


def tours_or_seeded(req):
    if TOURS_REPLY[0] is not None:
        return text(TOURS_REPLY[0])
    return tours.tours(req)


def control(req):
    # What the requests before it left to do after their replies is done
    # first (before this request takes the database): a test's next step
    # (its clock moved, the state read) comes after them.
    req.app.settle_later()
    path = req.path
    if path == "/_test/state":
        return snapshot(req)
    if path == "/_test/seed":
        return seed(req)
    if path == "/_test/session":
        return session(req)
    if path == "/_test/extras":
        return extras(req)
    if path == "/_test/unpack":
        # Unpacks a body packed under ?key= and answers its bytes in hex.
        return text(codec.unpack(req.params["key"], req.body.decode("latin-1").rstrip("\0")).hex())
    if path == "/_test/pack":
        return text(codec.pack(req.params["key"], bytes.fromhex(req.body.decode("ascii"))))
    return not_found()


ROUTES = {
    "/facebook/fernhollow_app/invite2.php": fb_invite_done,
    "/networking/ToursMain.php": tours_or_seeded,
}
PREFIX_ROUTES = [("/test/", test_page), ("/_test/", control), ("/archives/", archive),
                 ("/products/", product)]
PROVIDER_ROUTES = {
    "fbgraph": ({"/oauth/authorize": fb_authorize, "/me": fb_me, "/debug_token": fb_debug_token,
                 "/pic/1.jpg": jpeg}, [("/", fb_picture)]),
    "fbwww": ({"/connect/login_success.html": fb_success, "/login.php": fb_login_page,
               "/dialog/apprequests": fb_invite}, []),
    "gacc": ({"/o/oauth2/auth": google_auth, "/o/oauth2/approval": google_approval,
              "/ServiceLogin": google_auth, "/o/oauth2/token": google_token}, []),
    "gapi": ({"/plus/v1/people/me": google_me, "/oauth2/v3/tokeninfo": google_tokeninfo,
              "/photo.jpg": jpeg}, []),
}
