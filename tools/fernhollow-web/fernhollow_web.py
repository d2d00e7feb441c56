#!/usr/bin/env python3
"""The maker's web service: the scripts the game calls for online accounts,
avatars, ratings, recent games, reports, friends' statuses, rankings, the mail
relay, the update check, tournaments and the Facebook online list.

A group of players runs it on one machine of theirs; the game finds it through
the setting "WebSiteAddress". Accounts, sessions, avatars, ratings, recent
games, mails and reports are kept in SQLite (the file given with --db, or
":memory:"), so nothing of them is lost when the service restarts.

    python3 fernhollow_web.py --db accounts.sqlite --host 0.0.0.0 --port 8080 \\
        [--tls-cert cert.pem --tls-key key.pem] [--log web.log] \\
        [--public-url https://cards.example.net:8443] [--smtp mail.example.net:25 --mail-from ...]

It prints "PORT <n>" (and "TLSPORT <n>" with a certificate) once it listens.
Mails (account activation, e-mail change confirmation, relayed mails) are
kept in the database and, with --smtp, sent; their links point at
--public-url. Every request is logged (method, path, action and outcome;
never a password hash, a session token or a body).

Accounts: the game sends the SHA-256 digest of a password wrapped in its
48-character hash form; the service keeps only a salted PBKDF2 of that digest
and never returns it. Registration and sign-in answer with a session token
(48 characters); every request that changes or reveals an account carries it
in its POST body ("tk") and is refused with "X TOKEN" otherwise. Secrets in a
URL are refused. An e-mail change waits for a confirmation sent to the old
address. A Facebook or Google sign-in (ac=9, or ac=1 with a service id)
carries the provider's access token ("at", body only); the service asks the
provider for the identity behind it and requires an e-mail address the
provider has verified before it binds or registers an account.

Tests start it with --test-pages (and --exit-with-parent, --max-seconds), which
adds the test-only pages and the sign-in providers' stand-ins, each role on a
port of its own ("PORT_FBGRAPH", "PORT_FBWWW", "PORT_GACC", "PORT_GAPI"):
  GET  /_test/state            accounts (no secrets), avatars (sizes), mails,
                               reports, game data and every request seen, as JSON
  POST /_test/seed             JSON: "ratings", "games", "nodb", "relay_reply",
                               "relay_limit", "rankings_reply", "latest_version",
                               "fb_variant", "google_variant", "google_refresh"
  POST /_test/session          JSON {"un", "em"}: a verified account (made when
                               missing) and a new session token of it
  POST /_test/pack?key=K       hex bytes in, packed text out (this codec)
  POST /_test/unpack?key=K     packed text in, hex bytes out
  /test/...                    pages for the HTTP client's own tests (echo,
                               sized bodies, stalls, statuses, cut transfers,
                               endless bodies, upload counts, HTML pages,
                               data-query replies)
Packed text is decoded and encoded here with code of its own (pycryptodome's
Blowfish and Python's zlib), so the game's codec and this one check each other.
"""

import argparse
import base64
import hashlib
import hmac
import io
import json
import logging
import os
import random
import re
import secrets
import smtplib
import socket
import sqlite3
import ssl
import sys
import threading
import time
import urllib.parse
import urllib.request
import zipfile
import zlib
from email.message import EmailMessage
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from Cryptodome.Cipher import Blowfish

LOG = logging.getLogger("fernhollow-web")

# The scripts' cipher keys (the game holds the same ones).
KEY_RELAY = "QZ_LampFerm"
KEY_UPDATE_DETAILS = "QZR_FABLE_63"
KEY_CHANGE_EMAIL = "QZR_T_MORSE_28"
KEY_AVATAR = "QZR_VANE_81"
KEY_GET_RATINGS = "QZR_SPRUCEWM_58"
KEY_GET_GAMES = "QZR_CANOPY_72"
KEY_GET_GAME_DATA = "QZR_BOW_519"
KEY_SET_GAME_DATA = "QZR_MAP_204"
KEY_UPDATE_STATS = "QZR_OWL_JT_65"
KEY_REPORT_PLAYER = "QZR_MN_TOP_47"
KEY_CHECK_STATUSES = "QzWindmosDu276"
KEY_RANKINGS = "QZRV_HUT_837"
KEY_FRIENDS = "QzTarbellMon583"
KEY_SUBMIT_GAME = "QZR_WB_318"
KEY_SUBMIT_CHAT = "QZR_PLM_52"

ALL_KEYS = [KEY_RELAY, KEY_UPDATE_DETAILS, KEY_CHANGE_EMAIL, KEY_AVATAR, KEY_GET_RATINGS,
            KEY_GET_GAMES, KEY_GET_GAME_DATA, KEY_SET_GAME_DATA, KEY_UPDATE_STATS,
            KEY_REPORT_PLAYER, KEY_CHECK_STATUSES, KEY_RANKINGS, KEY_FRIENDS, KEY_SUBMIT_GAME,
            KEY_SUBMIT_CHAT]

# ---------------------------------------------------------------- the codec

B64_TO_URL = str.maketrans("=/+", "_.-")
URL_TO_B64 = str.maketrans("_.-", "=/+")


def blowfish(key, data, encrypt):
    """Blowfish ECB over the whole 8-byte blocks; the tail stays plain."""
    if len(data) < 8:
        raise ValueError("fewer than 8 bytes")
    whole = len(data) // 8 * 8
    cipher = Blowfish.new(key.encode("latin-1"), Blowfish.MODE_ECB)
    head = cipher.encrypt(data[:whole]) if encrypt else cipher.decrypt(data[:whole])
    return head + data[whole:]


def b64_encode(data):
    return base64.b64encode(data).decode("ascii").translate(B64_TO_URL)


def b64_decode(text):
    return base64.b64decode(text.translate(URL_TO_B64).encode("ascii"), validate=True)


def pack(key, data):
    return b64_encode(zlib.compress(blowfish(key, data, True), 9))


def unpack(key, text):
    return blowfish(key, zlib.decompress(b64_decode(text)), False)


def unpack_json(key, text):
    """The object of a "J+0" body: JSON text and one NUL (a second NUL allowed)."""
    raw = unpack(key, text.rstrip("\0"))
    if not raw.endswith(b"\0"):
        raise ValueError("no terminating zero")
    obj = json.loads(raw[:-1].decode("latin-1"))
    if not isinstance(obj, dict):
        raise ValueError("not an object")
    return obj


def pack_json(key, obj):
    return pack(key, json.dumps(obj, separators=(",", ":")).encode("latin-1") + b"\0")


# ------------------------------------------------------------------ the rules

MAX_AVATAR = 5 * 1024 * 1024  # the largest picture the game fetches back
MAX_BODY = MAX_AVATAR + 64 * 1024  # the largest request body taken
NAME_RE = re.compile(r"^[A-Za-z0-9](?:[A-Za-z0-9 ]{0,17}[A-Za-z0-9])?$")
EMAIL_RE = re.compile(r"^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$")
EXT_RE = re.compile(r"^[A-Za-z0-9]{1,4}$")
CC_RE = re.compile(r"^[A-Za-z]{2}$")
TOKEN_RE = re.compile(r"^[A-Za-z0-9._-]{48}$")
SECRET_PARAMS = ("ph", "tk", "at")
GAME_ROWS_LIMIT = 100  # recent games answered per query (the game keeps 50)


def random_letters(n):
    out = ""
    for _ in range(n):
        c = chr(ord("A") + random.randrange(26))
        out += c.lower() if random.randrange(2) else c
    return out


def hash48(digest):
    """The account hash form: 2 letters, the 32-byte digest, 2 letters, Base64."""
    return b64_encode(random_letters(2).encode() + digest + random_letters(2).encode())


def digest_of_hash48(text):
    raw = b64_decode(text)
    if len(raw) != 36:
        raise ValueError("hash of %d bytes" % len(raw))
    return raw[2:34]


def new_token():
    """A session token: 36 random bytes in the URL-safe Base64 form, 48 characters."""
    return b64_encode(secrets.token_bytes(36))


def token_key(token):
    return hashlib.sha256(token.encode("ascii")).digest()


# ------------------------------------------------------------ the database

SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  un TEXT NOT NULL UNIQUE COLLATE NOCASE,
  em TEXT NOT NULL UNIQUE COLLATE NOCASE,
  cc TEXT NOT NULL DEFAULT '',
  ave TEXT NOT NULL DEFAULT '',
  pw_salt BLOB, pw_hash BLOB, pw_iterations INTEGER,
  service_id TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 0,
  renamed INTEGER NOT NULL DEFAULT 0,
  pending_em TEXT NOT NULL DEFAULT '',
  created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS programs (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  program TEXT NOT NULL, PRIMARY KEY (account_id, program));
CREATE TABLE IF NOT EXISTS sessions (
  token_key BLOB PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created REAL NOT NULL, last_used REAL NOT NULL);
CREATE TABLE IF NOT EXISTS codes (
  code TEXT PRIMARY KEY, kind TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  new_em TEXT NOT NULL DEFAULT '', created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS avatars (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  ext TEXT NOT NULL, data BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS ratings (
  program TEXT NOT NULL, room TEXT NOT NULL, game_type INTEGER NOT NULL,
  user TEXT NOT NULL COLLATE NOCASE,
  level INTEGER NOT NULL, played INTEGER NOT NULL, won INTEGER NOT NULL, lost INTEGER NOT NULL,
  PRIMARY KEY (program, room, game_type, user));
CREATE TABLE IF NOT EXISTS game_rows (
  id INTEGER PRIMARY KEY,
  program TEXT NOT NULL, room TEXT NOT NULL, game_type INTEGER NOT NULL,
  user TEXT NOT NULL COLLATE NOCASE,
  cols TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS game_rows_user ON game_rows (user, program, room, game_type);
CREATE TABLE IF NOT EXISTS mails (
  id INTEGER PRIMARY KEY, kind TEXT NOT NULL, to_addr TEXT NOT NULL,
  fields TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS reports (
  id INTEGER PRIMARY KEY, kind TEXT NOT NULL, fields TEXT NOT NULL, created REAL NOT NULL);
CREATE TABLE IF NOT EXISTS game_data (
  user TEXT NOT NULL COLLATE NOCASE, code TEXT NOT NULL, data BLOB NOT NULL,
  PRIMARY KEY (user, code));
"""


class Store:
    """The service's lasting state in one SQLite database; every method is one
    transaction under one lock, so the request threads never interleave."""

    def __init__(self, path, iterations, session_days):
        self.lock = threading.RLock()
        self.db = sqlite3.connect(path, check_same_thread=False, isolation_level=None)
        self.db.row_factory = sqlite3.Row
        self.db.execute("PRAGMA foreign_keys = ON")
        if path != ":memory:":
            self.db.execute("PRAGMA journal_mode = WAL")
        self.db.executescript(SCHEMA)
        self.iterations = iterations
        self.session_seconds = session_days * 86400.0

    def run(self, sql, args=()):
        with self.lock:
            return self.db.execute(sql, args)

    def one(self, sql, args=()):
        with self.lock:
            row = self.db.execute(sql, args).fetchone()
            return dict(row) if row is not None else None

    def all(self, sql, args=()):
        with self.lock:
            return [dict(r) for r in self.db.execute(sql, args).fetchall()]

    def transaction(self):
        return Transaction(self)

    # -- accounts

    def find(self, em=None, un=None):
        if em is not None:
            return self.one("SELECT * FROM accounts WHERE em = ?", (em,))
        if un is not None:
            return self.one("SELECT * FROM accounts WHERE un = ?", (un,))
        return None

    def password_record(self, digest):
        salt = secrets.token_bytes(16)
        return salt, hashlib.pbkdf2_hmac("sha256", digest, salt, self.iterations), self.iterations

    @staticmethod
    def password_matches(acc, digest):
        if acc["pw_hash"] is None:
            return False
        mine = hashlib.pbkdf2_hmac("sha256", digest, acc["pw_salt"], acc["pw_iterations"])
        return hmac.compare_digest(mine, acc["pw_hash"])

    def add_account(self, un, em, cc, digest, service_id):
        salt = pw = iterations = None
        if digest is not None:
            salt, pw, iterations = self.password_record(digest)
        with self.transaction():
            cur = self.db.execute(
                "INSERT INTO accounts (un, em, cc, pw_salt, pw_hash, pw_iterations, service_id,"
                " status, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                (un, em, cc, salt, pw, iterations, service_id, 1 if service_id else 0, time.time()))
            return self.find(un=un) if cur.rowcount else None

    def update(self, acc_id, **fields):
        sets = ", ".join("%s = ?" % k for k in fields)
        self.run("UPDATE accounts SET %s WHERE id = ?" % sets, tuple(fields.values()) + (acc_id,))

    def programs(self, acc_id):
        return [r["program"] for r in self.all("SELECT program FROM programs WHERE account_id = ?",
                                                (acc_id,))]

    def add_program(self, acc_id, program):
        self.run("INSERT OR IGNORE INTO programs (account_id, program) VALUES (?, ?)",
                 (acc_id, program))

    # -- sessions

    def new_session(self, acc_id):
        token = new_token()
        now = time.time()
        self.run("INSERT INTO sessions (token_key, account_id, created, last_used) VALUES (?, ?, ?, ?)",
                 (token_key(token), acc_id, now, now))
        return token

    def session_account(self, token):
        """The account id of a live session, or None; using a session keeps it alive."""
        if not token or not TOKEN_RE.match(token):
            return None
        now = time.time()
        with self.transaction():
            self.db.execute("DELETE FROM sessions WHERE last_used < ?", (now - self.session_seconds,))
            row = self.db.execute("SELECT account_id FROM sessions WHERE token_key = ?",
                                  (token_key(token),)).fetchone()
            if row is None:
                return None
            self.db.execute("UPDATE sessions SET last_used = ? WHERE token_key = ?",
                            (now, token_key(token)))
            return row["account_id"]

    # -- one-time codes of the mailed links

    def new_code(self, kind, acc_id, new_em=""):
        code = secrets.token_urlsafe(24)
        self.run("INSERT INTO codes (code, kind, account_id, new_em, created) VALUES (?, ?, ?, ?, ?)",
                 (code, kind, acc_id, new_em, time.time()))
        return code

    def take_code(self, code, kind):
        with self.transaction():
            row = self.db.execute("SELECT * FROM codes WHERE code = ? AND kind = ?",
                                  (code, kind)).fetchone()
            if row is None:
                return None
            self.db.execute("DELETE FROM codes WHERE code = ?", (code,))
            return dict(row)

    # -- avatars

    def set_avatar(self, acc_id, ext, data):
        with self.transaction():
            self.db.execute("INSERT OR REPLACE INTO avatars (account_id, ext, data) VALUES (?, ?, ?)",
                            (acc_id, ext, data))
            self.db.execute("UPDATE accounts SET ave = ? WHERE id = ?", (ext, acc_id))

    def avatar(self, name, ext):
        row = self.one("SELECT avatars.data FROM avatars JOIN accounts ON accounts.id = account_id"
                       " WHERE accounts.un = ? AND avatars.ext = ?", (name, ext))
        return row["data"] if row else None

    # -- ratings and recent games

    def rating(self, program, room, game_type, user):
        return self.one("SELECT * FROM ratings WHERE program = ? AND room = ? AND game_type = ?"
                        " AND user = ?", (program, room, game_type, user))

    def set_rating(self, program, room, game_type, user, values):
        level, played, won, lost = (int(v) for v in values)
        self.run("INSERT OR REPLACE INTO ratings VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 (program, room, game_type, user, level, played, won, lost))

    def add_game_row(self, program, room, game_type, user, cols):
        self.run("INSERT INTO game_rows (program, room, game_type, user, cols) VALUES (?, ?, ?, ?, ?)",
                 (program, room, game_type, user, json.dumps([str(c) for c in cols])))

    def game_rows(self, program, room, game_type, user):
        rows = self.all("SELECT cols FROM game_rows WHERE user = ? AND program = ? AND room = ?"
                        " AND game_type = ? ORDER BY id DESC LIMIT ?",
                        (user, program, room, game_type, GAME_ROWS_LIMIT))
        return [json.loads(r["cols"]) for r in rows]

    # -- mails and reports

    def add_mail(self, kind, to, **fields):
        cur = self.run("INSERT INTO mails (kind, to_addr, fields, created) VALUES (?, ?, ?, ?)",
                       (kind, to, json.dumps(fields), time.time()))
        return cur.lastrowid

    def add_report(self, kind, fields):
        self.run("INSERT INTO reports (kind, fields, created) VALUES (?, ?, ?)",
                 (kind, json.dumps(fields), time.time()))

    def snapshot(self):
        accounts = []
        for a in self.all("SELECT * FROM accounts ORDER BY id"):
            accounts.append({"un": a["un"], "em": a["em"], "cc": a["cc"], "ave": a["ave"],
                             "status": a["status"], "renamed": a["renamed"],
                             "service_id": a["service_id"], "pending_em": a["pending_em"],
                             "has_password": a["pw_hash"] is not None,
                             "programs": self.programs(a["id"])})
        avatars = {"%s.%s" % (r["un"], r["ext"]): r["n"] for r in self.all(
            "SELECT accounts.un, avatars.ext, length(avatars.data) AS n FROM avatars"
            " JOIN accounts ON accounts.id = account_id")}
        mails = [dict(kind=m["kind"], to=m["to_addr"], **json.loads(m["fields"]))
                 for m in self.all("SELECT * FROM mails ORDER BY id")]
        reports = [dict(kind=r["kind"], **json.loads(r["fields"]))
                   for r in self.all("SELECT * FROM reports ORDER BY id")]
        game_data = {"%s|%s" % (g["user"], g["code"]): bytes(g["data"]).rstrip(b"\0").decode("latin-1")
                     for g in self.all("SELECT * FROM game_data")}
        return {"accounts": accounts, "avatars": avatars, "mails": mails, "reports": reports,
                "game_data": game_data,
                "sessions": self.one("SELECT count(*) AS n FROM sessions")["n"]}


class Transaction:
    """BEGIN ... COMMIT (ROLLBACK on an exception) under the store's lock."""

    def __init__(self, store):
        self.store = store

    def __enter__(self):
        self.store.lock.acquire()
        self.store.db.execute("BEGIN IMMEDIATE")
        return self

    def __exit__(self, kind, _value, _tb):
        try:
            self.store.db.execute("COMMIT" if kind is None else "ROLLBACK")
        finally:
            self.store.lock.release()
        return False


class Mailer:
    """Mails go to the database's outbox; with an SMTP server they are also sent."""

    def __init__(self, store, smtp, sender, public_url):
        self.store, self.smtp, self.sender, self.public_url = store, smtp, sender, public_url

    def link(self, page, code):
        return "%s/network/%s?c=%s" % (self.public_url, page, code)

    def send(self, kind, to, subject, text, **fields):
        mail_id = self.store.add_mail(kind, to, subject=subject, text=text, **fields)
        LOG.info("mail %d (%s) queued", mail_id, kind)
        if self.smtp:
            threading.Thread(target=self.deliver, args=(mail_id, to, subject, text),
                             daemon=True).start()

    def deliver(self, mail_id, to, subject, text):
        host, _, port = self.smtp.rpartition(":")
        message = EmailMessage()
        message["From"], message["To"], message["Subject"] = self.sender, to, subject
        message.set_content(text)
        try:
            with smtplib.SMTP(host or self.smtp, int(port or 25), timeout=30) as server:
                server.send_message(message)
            self.store.run("UPDATE mails SET sent = 1 WHERE id = ?", (mail_id,))
            LOG.info("mail %d sent", mail_id)
        except (OSError, smtplib.SMTPException) as e:
            LOG.warning("mail %d not sent: %s", mail_id, e)

    def activation(self, acc):
        code = self.store.new_code("verify", acc["id"])
        self.send("activation", acc["em"], "Your Fernhollow Network account",
                  "Hello %s,\n\nto verify your account, open this page:\n%s\n"
                  % (acc["un"], self.link("verify", code)), user=acc["un"], code=code)

    def email_change(self, acc, new):
        code = self.store.new_code("email", acc["id"], new)
        self.send("email_change", acc["em"], "Change of your Fernhollow Network e-mail address",
                  "Hello %s,\n\nsomeone asked to change the e-mail address of your account to\n"
                  "%s.\n\nTo confirm it, open this page:\n%s\n\nIf it was not you, ignore this mail.\n"
                  % (acc["un"], new, self.link("confirm-email", code)),
                  user=acc["un"], new=new, code=code)


STORE = None   # the Store, made in main()
MAILER = None  # the Mailer, made in main()


class State:
    """What this process keeps in memory only: switches of the test pages, the
    tournaments and the Facebook online list, and the requests seen (with
    --test-pages)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []        # (method, path, query) of every request
        self.record_requests = False
        self.nodb = False
        self.latest_version = "1.000"
        self.relay_reply = "Y"
        self.fb_list = {}          # Facebook id -> {"program", "platform", "v1", "v2"}
        self.tours = []            # tournaments, as the list reply gives them
        self.fb_variant = "a"      # a token at once, b a login page, c refused, d never loads
        self.google_variant = "a"  # a approval, b refused, c never loads
        self.google_refresh = True
        self.rankings_reply = None  # a test's reply to the rankings script
        # The identities the providers' stand-ins answer for their tokens.
        self.fb_profile = {"id": "1000001", "name": "Test User", "first_name": "Test",
                           "last_name": "User", "email": "t@example.test", "verified": True}
        self.google_profile = {"id": "1234567890123456789", "displayName": "Test User",
                               "emails": [{"value": "bad"},
                                          {"value": "g@example.test", "type": "account"}],
                               "name": {"familyName": "User", "givenName": "Test"}}


STATE = State()


# ----------------------------------------------------------------- the pages

HTML_PAGE = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title></head>"
             "<body><p>{body}</p></body></html>")


def decoded(params, name):
    return b64_decode(params[name]).decode("latin-1")


class BadRequest(Exception):
    """A request the service refuses with a logged reason."""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FernhollowWeb/2"
    sys_version = ""
    timeout = 60  # a client that stalls mid-request loses its connection

    def log_message(self, fmt, *args):
        # The standard request line carries the query; the service logs its own line.
        pass

    def log_outcome(self, outcome):
        LOG.info("%s %s %s%s -> %s", self.client_address[0], self.command, self.path_only,
                 " ac=" + self.action if self.action else "", outcome)

    # -- plumbing

    def reply(self, text, status=200, ctype="text/plain; charset=latin-1", headers=None):
        body = text if isinstance(text, bytes) else text.encode("latin-1")
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        if ctype.startswith("text/plain") and status == 200:
            # The outcome only: "Y" and "N" carry data (a session token) after them.
            words = body[:24].decode("latin-1").split()
            outcome = " ".join(words[:2]) if words[:1] == ["X"] else (words[0] if words else "(empty)")
            self.log_outcome(outcome)
        else:
            self.log_outcome("%d %s" % (status, ctype.split(";")[0]))

    def read_body(self):
        try:
            n = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            raise BadRequest("bad Content-Length")
        if n < 0 or n > MAX_BODY:
            raise BadRequest("body of %d bytes" % n)
        return self.rfile.read(n) if n > 0 else b""

    def do_GET(self):
        self.dispatch(False)

    def do_POST(self):
        self.dispatch(True)

    def dispatch(self, post):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        self.path_only = path
        self.action = ""
        self.query_text = url.query
        self.params = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        try:
            self.body = self.read_body() if post else b""
        except BadRequest as e:
            LOG.warning("%s %s %s refused: %s", self.client_address[0], self.command, path, e)
            self.close_connection = True
            self.reply("Bad request", status=400)
            return
        if STATE.record_requests:
            with STATE.lock:
                STATE.requests.append({"method": self.command, "path": path, "query": url.query,
                                       "user_agent": self.headers.get("User-Agent"),
                                       "content_type": self.headers.get("Content-Type")})
        role = getattr(self.server, "role", "maker")
        routes, prefixes = ROLE_ROUTES[role]
        handler = routes.get(path)
        if handler is None:
            for prefix, h in prefixes:
                if path.startswith(prefix):
                    handler = h
                    break
        if handler is None:
            self.reply("Not found", status=404)
            return
        try:
            handler(self, path)
        except (BadRequest, ValueError, KeyError, TypeError, zlib.error, json.JSONDecodeError,
                UnicodeError) as e:
            LOG.warning("%s %s %s refused: %s", self.client_address[0], self.command, path,
                        type(e).__name__)
            self.reply("X BADDATA %s" % type(e).__name__)
        except sqlite3.Error as e:
            # The scripts' own answer for a database that cannot serve.
            LOG.error("%s %s %s: database error: %s", self.client_address[0], self.command, path, e)
            self.reply("X NODB")

    def form(self):
        """The parameters of the request: the URL's and, for a form POST, the body's.
        Secrets are taken from the body only."""
        for name in SECRET_PARAMS:
            if name in self.params:
                raise BadRequest("a secret in the URL")
        merged = dict(self.params)
        if self.command == "POST" and self.body:
            merged.update(urllib.parse.parse_qsl(self.body.decode("latin-1"), keep_blank_values=True))
        return merged

    def signed_in(self, acc, token):
        """True when the token is a live session of the account."""
        return acc is not None and token is not None and STORE.session_account(token) == acc["id"]

    # -- AccountsLogin.cgi

    def accounts_login(self, _path):
        p = self.form()
        self.action = p.get("ac", "?")[:2]
        if STATE.nodb:
            return self.reply("X NODB")
        values = {}
        for k in ("em", "un", "nun", "fb"):
            if k in p:
                values[k] = decoded(p, k)
        ac = p.get("ac")
        if ac == "9":
            return self.reply(self.provider_sign_in(values, p))
        acc = STORE.find(em=values.get("em")) if "em" in values else STORE.find(un=values.get("un"))
        if ac == "0":
            return self.reply("N" if acc else "Y")
        if ac == "1":
            return self.reply(self.register(values, p))
        if ac not in ("2", "3", "5", "6", "7", "8"):
            raise BadRequest("unknown action")
        if acc is None:
            return self.reply("X UNUN")
        if ac == "2":
            if acc["pw_hash"] is None:
                return self.reply("Y %d" % acc["status"])
            try:
                digest = digest_of_hash48(p.get("ph", ""))
            except ValueError:
                return self.reply("X PWBD")
            if not STORE.password_matches(acc, digest):
                LOG.info("wrong password for account %d", acc["id"])
                return self.reply("X PWBD")
            return self.reply("Y %d %s" % (acc["status"], STORE.new_session(acc["id"])))
        if ac == "3":
            MAILER.activation(acc)
            return self.reply("Y")
        if ac == "6":
            if acc["status"] == 0:
                MAILER.activation(acc)
            return self.reply("Y %d" % acc["status"])
        # The rest reveal or change the account: its session only.
        if not self.signed_in(acc, p.get("tk")):
            return self.reply("X TOKEN")
        if ac == "5":
            return self.reply("Y " + json.dumps({"un": acc["un"], "em": acc["em"],
                                                 "cc": acc["cc"], "ave": acc["ave"]}))
        if ac == "7":
            program = p.get("pr", "")
            if not re.fullmatch(r"[A-Za-z0-9]{1,31}", program):
                raise BadRequest("bad program name")
            STORE.add_program(acc["id"], program)
            return self.reply("Y")
        new = values.get("nun", "")
        if acc["renamed"]:
            return self.reply("X UNCB")
        if STORE.find(un=new) is not None:
            return self.reply("X NUNE")
        if not NAME_RE.match(new):
            return self.reply("X UNUN")
        STORE.update(acc["id"], un=new, renamed=1)
        return self.reply("Y")

    def register(self, v, p):
        un, em, cc = v.get("un", ""), v.get("em", ""), p.get("cc", "")
        if not EMAIL_RE.match(em) or len(em) > 99:
            return "X bad_email"
        if STORE.find(em=em):
            return "X email"
        if not NAME_RE.match(un):
            return "X bad_uname"
        if STORE.find(un=un):
            return "X uname"
        if cc and not CC_RE.match(cc):
            raise BadRequest("bad country code")
        digest = None
        if "ph" in p:
            try:
                digest = digest_of_hash48(p["ph"])
            except ValueError:
                return "X PWBD"
        elif not v.get("fb"):
            return "X PWBD"
        else:
            # An account bound to a provider's identity: the provider must
            # vouch for both the id and the e-mail address.
            who = provider_identity(p.get("pv", ""), p.get("at", ""))
            if who is None or who["service_id"] != v["fb"] or who["em"].lower() != em.lower():
                return "X PROVIDER"
        try:
            acc = STORE.add_account(un, em, cc.upper(), digest, v.get("fb", ""))
        except sqlite3.IntegrityError:
            return "X uname"  # registered meanwhile by another request
        if digest is not None:
            MAILER.activation(acc)
        return "Y " + STORE.new_session(acc["id"])

    def provider_sign_in(self, v, p):
        """ac=9: a sign-in through Facebook or Google. The provider's access
        token is checked with the provider; the account whose address the
        provider has verified is bound to the identity and signed in."""
        who = provider_identity(p.get("pv", ""), p.get("at", ""))
        if who is None:
            return "X PROVIDER"
        if v.get("fb") not in (None, who["service_id"]) or v.get("em", who["em"]).lower() != who["em"].lower():
            return "X PROVIDER"
        acc = STORE.find(em=who["em"])
        if acc is None:
            return "X UNUN"
        STORE.update(acc["id"], service_id=who["service_id"], status=max(acc["status"], 1))
        LOG.info("account %d signed in through %s", acc["id"], who["service_id"][0])
        return "Y %d %s" % (max(acc["status"], 1), STORE.new_session(acc["id"]))

    # -- account details, e-mail change, avatars

    def update_details(self, _path):
        if self.command != "POST":
            raise BadRequest("details are posted")
        p = self.form()
        raw = unpack(KEY_UPDATE_DETAILS, p["b"])
        text = raw.split(b"\0", 1)[0].decode("latin-1")
        m = re.fullmatch(r"_(UN|EM)_:(.*?)_(CC|FB)_:(.*?)_#_", text)
        if not m:
            raise BadRequest("bad details")
        acc = STORE.find(un=m.group(2)) if m.group(1) == "UN" else STORE.find(em=m.group(2))
        if acc is None:
            return self.reply("X UNUN")
        if not self.signed_in(acc, p.get("tk")):
            return self.reply("X TOKEN")
        if m.group(3) == "CC":
            if not CC_RE.match(m.group(4)):
                raise BadRequest("bad country code")
            STORE.update(acc["id"], cc=m.group(4).upper())
        else:
            if not re.fullmatch(r"[FG]_[0-9]{1,64}", m.group(4)):
                raise BadRequest("bad service id")
            STORE.update(acc["id"], service_id=m.group(4))
        return self.reply("Y 1")

    def change_email(self, _path):
        obj = unpack_json(KEY_CHANGE_EMAIL, self.body.decode("latin-1"))
        acc = STORE.find(un=str(obj.get("un", "")))
        if acc is None or acc["em"].lower() != str(obj.get("oe", "")).lower():
            return self.reply("X UNUN")
        if not self.signed_in(acc, obj.get("tk")):
            return self.reply("X TOKEN")
        new = str(obj.get("ne", ""))
        if not EMAIL_RE.match(new) or len(new) > 99 or STORE.find(em=new):
            return self.reply("X email")
        # The change waits for a confirmation sent to the old address.
        STORE.update(acc["id"], pending_em=new)
        MAILER.email_change(acc, new)
        return self.reply("Y 1")

    def confirm_page(self, path):
        code = self.params.get("c", "")
        if path.endswith("/verify"):
            row = STORE.take_code(code, "verify")
            if row is not None:
                STORE.update(row["account_id"], status=1)
                text = "Your account is verified."
            else:
                text = "This link is not valid any more."
        else:
            row = STORE.take_code(code, "email")
            acc = STORE.one("SELECT * FROM accounts WHERE id = ?", (row["account_id"],)) if row else None
            if acc is None or acc["pending_em"] != row["new_em"]:
                text = "This link is not valid any more."
            elif STORE.find(em=row["new_em"]) is not None:
                text = "That e-mail address belongs to another account now."
            else:
                STORE.update(acc["id"], em=row["new_em"], pending_em="")
                text = "Your e-mail address is changed."
        return self.reply(HTML_PAGE.format(title="Fernhollow Network", body=text),
                          ctype="text/html; charset=utf-8")

    def upload_avatar(self, _path):
        inflater = zlib.decompressobj()
        inflated = inflater.decompress(self.body, MAX_AVATAR + 1024)
        if inflater.unconsumed_tail or len(inflated) > MAX_AVATAR + 1024:
            return self.reply("X TOOBIG")
        raw = blowfish(KEY_AVATAR, inflated, False)
        m = re.match(rb"UN:(.*?)_\^_(.*?)_TK_(.*?)_#_", raw, re.S)
        if not m:
            raise BadRequest("bad avatar upload")
        name, ext = m.group(1).decode("latin-1"), m.group(2).decode("latin-1")
        token = m.group(3).decode("latin-1")
        if len(raw) - m.end() > MAX_AVATAR or len(raw) == m.end():
            return self.reply("X TOOBIG")
        if not NAME_RE.match(name) or not EXT_RE.match(ext):
            raise BadRequest("bad avatar name")
        acc = STORE.find(un=name)
        if acc is None:
            return self.reply("X UNUN")
        if not self.signed_in(acc, token):
            return self.reply("X TOKEN")
        STORE.set_avatar(acc["id"], ext.lower(), raw[m.end():])
        return self.reply("Y %d" % len(self.body))

    def avatar_file(self, path):
        name, _, ext = urllib.parse.unquote(path[len("/network/avatars/"):]).rpartition(".")
        data = STORE.avatar(name, ext.lower()) if name and ext else None
        if data is None:
            return self.reply("Not found", status=404)
        return self.reply(bytes(data), ctype="application/octet-stream")

    # -- data queries

    def data_reply(self, key, obj):
        return self.reply("Y " + pack_json(key, obj))

    @staticmethod
    def query_key(q):
        return (str(q.get("program", "")), str(q.get("room_name", "")), int(q.get("game_type", 0)),
                str(q.get("user_name", "")))

    def get_ratings(self, _path):
        q = unpack_json(KEY_GET_RATINGS, self.body.decode("latin-1"))
        r = STORE.rating(*self.query_key(q))
        # "rc" 0: no rating yet; otherwise the one row of the player's numbers.
        if r is None:
            return self.data_reply(KEY_GET_RATINGS, {"rc": 0, "num_cols": 5, "rows": []})
        row = {"_0": r["user"], "_1": str(r["level"]), "_2": str(r["played"]),
               "_3": str(r["won"]), "_4": str(r["lost"])}
        return self.data_reply(KEY_GET_RATINGS, {"rc": 1, "num_cols": 5, "rows": [row]})

    def get_games(self, _path):
        q = unpack_json(KEY_GET_GAMES, self.body.decode("latin-1"))
        games = STORE.game_rows(*self.query_key(q))
        rows = [{"_%d" % i: str(c) for i, c in enumerate(g)} for g in games]
        return self.data_reply(KEY_GET_GAMES, {"rc": len(rows), "num_cols": 11, "rows": rows})

    def get_game_data(self, _path):
        q = unpack_json(KEY_GET_GAME_DATA, self.body.decode("latin-1"))
        pos, size = int(q.get("dp", 0)), int(q.get("ds", 0))
        row = STORE.one("SELECT data FROM game_data WHERE user = ? AND code = ?",
                        (str(q.get("un")), str(q.get("gc"))))
        if row is None or pos < 0 or size <= 0 or pos + size > 128:
            return self.data_reply(KEY_GET_GAME_DATA, {"rc": 1})
        cell = bytes(row["data"])[pos:pos + size].split(b"\0", 1)[0].decode("latin-1")
        return self.data_reply(KEY_GET_GAME_DATA, {"rc": 0, "num_cols": 1, "rows": [{"_0": cell}]})

    def set_game_data(self, _path):
        raw = blowfish(KEY_SET_GAME_DATA, self.body, False).replace(b"\x01", b"\0")
        if len(raw) < 33:
            raise BadRequest("short game data")
        name = raw[:21].split(b"\0", 1)[0].decode("latin-1")
        code = raw[21:23].decode("latin-1")
        pos = int(raw[24:28].split(b"\0", 1)[0])
        length = int(raw[28:32].split(b"\0", 1)[0])
        data = raw[32:32 + length]
        if pos < 0 or length <= 0 or pos + length > 128 or len(data) != length:
            raise BadRequest("bad game data range")
        with STORE.transaction():
            row = STORE.db.execute("SELECT data FROM game_data WHERE user = ? AND code = ?",
                                   (name, code)).fetchone()
            slot = bytearray(row["data"]) if row else bytearray(128)
            slot[pos:pos + length] = data
            STORE.db.execute("INSERT OR REPLACE INTO game_data (user, code, data) VALUES (?, ?, ?)",
                             (name, code, bytes(slot)))
        return self.reply("Y %d" % len(self.body))

    def update_stats(self, _path):
        obj = unpack_json(KEY_UPDATE_STATS, self.body.decode("latin-1"))
        quitter, reporter = str(obj.get("quitter", "")), str(obj.get("reporter", ""))
        if not NAME_RE.match(quitter) or (reporter and not NAME_RE.match(reporter)):
            raise BadRequest("bad names")
        # The report comes from the reporting player's session, or from the
        # quitter's own when it reports itself.
        if not self.signed_in(STORE.find(un=reporter or quitter), obj.get("tk")):
            return self.reply("X TOKEN")
        STORE.add_report("quitter", {k: v for k, v in obj.items() if k != "tk"})
        return self.reply("Y 1")

    def submit_game(self, _path):
        """A finished network game's result (SubmitGameIG.cgi): the players in
        the client's order, the submitting player's session; answers the
        players' new levels in the same order."""
        obj = unpack_json(KEY_SUBMIT_GAME, self.body.decode("latin-1"))
        program, room, game_type = str(obj["pr"]), str(obj["rn"]), int(obj["gt"])
        players = []
        while "u%d" % (len(players) + 1) in obj:
            k = len(players) + 1
            players.append((str(obj["u%d" % k]), int(obj["s%d" % k]), int(obj["c%d" % k])))
        if game_type not in (2, 3, 4) or not 2 <= len(players) <= 4:
            raise BadRequest("bad game")
        if any(not NAME_RE.match(name) or state not in (0, 1, 2) for name, _s, state in players):
            raise BadRequest("bad players")
        # Only a player of the game, signed in, submits it.
        submitter = STORE.session_account(obj.get("tk"))
        names = [name for name, _s, _c in players]
        if submitter is None or STORE.one("SELECT un FROM accounts WHERE id = ?", (submitter,))["un"] not in names:
            return self.reply("X TOKEN")
        STORE.add_report("game", {k: v for k, v in obj.items() if k != "tk"})
        levels = []
        for place, (name, _score, state) in enumerate(players):
            row = STORE.rating(program, room, game_type, name)
            level, played, won, lost = ((row["level"], row["played"], row["won"], row["lost"]) if row
                                        else (1500, 0, 0, 0))
            level += 10 if place == 0 else (-10 if state == 0 else 0)
            STORE.set_rating(program, room, game_type, name,
                             (level, played + 1, won + (place == 0), lost + (place == len(players) - 1)))
            levels.append(str(level))
        return self.reply("Y " + " ".join(levels))

    def submit_chat(self, _path):
        """A finished network game's chat lines (SubmitChatTexts.cgi?c=...)."""
        text = unpack(KEY_SUBMIT_CHAT, self.params["c"])
        if not text.endswith(b"\0"):
            raise BadRequest("no terminating zero")
        text = text[:-1].decode("latin-1")
        if not text.startswith("#VER:") or not text.endswith("##"):
            raise BadRequest("bad chat text")
        STORE.add_report("chat", {"text": text})
        return self.reply("Y")

    def report_player(self, _path):
        obj = unpack_json(KEY_REPORT_PLAYER, self.body.decode("latin-1"))
        STORE.add_report("player", obj)
        return self.reply("Y")

    def check_statuses(self, _path):
        q = unpack_json(KEY_CHECK_STATUSES, self.body.decode("latin-1"))
        results = []
        for em in q.get("emails", []):
            acc = STORE.find(em=str(em))
            if acc is None:
                continue
            r = {"un": acc["un"], "em": acc["em"]}
            if q.get("program") in STORE.programs(acc["id"]):
                r["co"] = 1
            if acc["status"] == 0:
                r["nv"] = 1
            results.append(r)
        return self.reply("Y " + pack_json(KEY_CHECK_STATUSES, {"results": results}))

    def rankings(self, _path):
        q = unpack_json(KEY_RANKINGS, self.body.decode("latin-1"))
        with STATE.lock:
            canned = STATE.rankings_reply
        if canned is not None:
            # A test's own reply: a text as it stands, or an object to pack.
            return self.reply(canned if isinstance(canned, str) else
                              "Y " + pack_json(KEY_RANKINGS, canned))
        table = STORE.all("SELECT COALESCE(accounts.un, ratings.user) AS name, level, played, won,"
                          " lost FROM ratings LEFT JOIN accounts ON accounts.un = ratings.user"
                          " WHERE program = ? AND room = ? AND game_type = ? ORDER BY level DESC",
                          (str(q.get("program", "")), str(q.get("room_name", "")),
                           int(q.get("game_type", 0))))
        rows = [[t["name"], t["level"], t["played"], t["won"], t["lost"]] for t in table]
        me = str(q.get("user_name", "")).lower()
        player = next((i for i, t in enumerate(table) if t["name"].lower() == me), -1)
        first = 0 if player < 0 else max(0, player - 10)
        last = min(len(rows), first + 21) - 1
        reply = {"range": [first, last, player], "top": rows[:3] if first > 0 else [],
                 "values": rows[first:last + 1]}
        return self.reply("Y " + pack_json(KEY_RANKINGS, reply))

    def relay(self, _path):
        raw = unpack(KEY_RELAY, self.params["data"])
        if not raw.endswith(b"\0"):
            return self.reply("X BADDATA")
        fields = raw[:-1].decode("latin-1").split("\n", 5)
        if len(fields) != 6 or not EMAIL_RE.match(fields[3]) or not fields[4] or not fields[5]:
            return self.reply("X BADDATA")
        # The relay mails for signed-in accounts only (their session in the
        # POST body), and at most RELAY["limit"] mails an hour each.
        form = self.form()
        acc = STORE.find(un=form.get("un", ""))
        if self.command != "POST" or not self.signed_in(acc, form.get("tk")):
            return self.reply("X TOKEN")
        since = time.time() - 3600.0
        sent = STORE.one("SELECT COUNT(*) AS n FROM mails WHERE kind = 'relay' AND created > ?"
                         " AND json_extract(fields, '$.account') = ?", (since, acc["un"]))
        if sent["n"] >= RELAY["limit"]:
            LOG.warning("relay limit reached for account %d", acc["id"])
            return self.reply("X LIMIT")
        STORE.add_mail("relay", fields[3], sender=fields[0], second=fields[1], name=fields[2],
                       subject=fields[4], message=fields[5], account=acc["un"])
        with STATE.lock:
            answer = STATE.relay_reply
        return self.reply(answer)

    # -- the lobby's address discovery: the caller's address as seen here. A
    # caller on this machine's loopback has no public address; it is given
    # 127.0.0.2, which the game counts as public, so that a loopback-only
    # machine can log in to a lobby server on it.

    def get_ip_address(self, _path):
        seen = self.client_address[0]
        return self.reply("127.0.0.2" if seen.startswith("127.") else seen)

    # The lobby server's address: the lobby runs beside this service.
    def get_server_ip(self, _path):
        return self.reply(self.server.server_address[0] + "\n")

    # -- the update check

    def check_version(self, _path):
        try:
            version = float(self.params.get("version", ""))
        except ValueError:
            return self.reply(" X bad version")
        with STATE.lock:
            latest = STATE.latest_version
        if version < float(latest):
            port = self.server.server_address[1]
            scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
            return self.reply("Version %s is out of date.#DL:<%s://127.0.0.1:%d/downloads/Game.zip>"
                              % (latest, scheme, port))
        return self.reply("Your version is the latest.")

    def download(self, path):
        if path != "/downloads/Game.zip":
            return self.reply("Not found", status=404)
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            z.writestr("Game/ReadMe.txt", "Fernhollow Hearts\n")
        return self.reply(buf.getvalue(), ctype="application/zip")

    # -- pages only a browser shows

    def page(self, path):
        title = {"/network": "Fernhollow Network", "/network/forgot.html": "Forgotten password",
                 "/network/rankings": "Rankings"}.get(path, "Fernhollow")
        return self.reply(HTML_PAGE.format(title=title, body=path), ctype="text/html; charset=utf-8")

    # -- the Facebook online list

    def fb_list(self, path):
        p = self.params
        if p.get("v") != "100":
            return self.reply(" V 100 %s" % p.get("v", "0"))
        fid = p.get("id", "")
        if not fid.isdigit():
            return self.reply(" X bad id")
        with STATE.lock:
            if path.endswith("/FbListAdd.cgi"):
                added = fid not in STATE.fb_list
                STATE.fb_list[fid] = {"program": p.get("pg", ""), "platform": p.get("pl", ""),
                                      "v1": int(p.get("v1", "0")) & 0xFFFF,
                                      "v2": int(p.get("v2", "0")) & 0xFFFF}
                return self.reply(" Y A" if added else " Y U")
            entry = STATE.fb_list.get(fid)
            if path.endswith("/FbListGetUsersValues.cgi"):
                return self.reply(" Y X" if entry is None else " Y V %d %d" % (entry["v1"], entry["v2"]))
            if entry is None:
                return self.reply(" Y X")
            lines = []
            for friend in p.get("fids", "").split(","):
                f = STATE.fb_list.get(friend)
                if f is not None:
                    same = 1 if f["program"] == p.get("pg") else 0
                    lines.append("%s,%d,%d,%d" % (friend, same, f["v1"], f["v2"]))
        return self.reply(" Y%d\n" % len(lines) + "".join(l + "\n" for l in lines))

    # -- the tournament script: values coded as Blowfish then Base32

    def tours(self, _path):
        p = self.params
        try:
            program = decode_coded(p["pn"])
        except (KeyError, ValueError):
            return self.reply("X BADDATA")
        if p.get("fn") == "2":
            with STATE.lock:
                mine = [t for t in STATE.tours if t["program"] == program]
            listing = [{k: t[k] for k in ("id", "na", "ty", "np", "gp", "se")} for t in mine]
            return self.reply("Y " + json.dumps({"ToursList": listing}))
        if p.get("fn") == "1":
            try:
                name = decode_coded(p["tn"])
                tour = {"program": program, "na": name, "ty": str(int(p["tt"]) - 1),
                        "access": str(int(p["re"]) - 1), "se": decode_coded(p["se"]),
                        "password": decode_coded(p["pa"]), "d1": decode_coded(p["d1"]),
                        "d2": decode_coded(p["d2"]), "np": "0", "gp": "0"}
            except (KeyError, ValueError):
                return self.reply("X BADDATA")
            with STATE.lock:
                if any(t["program"] == program and t["na"].lower() == name.lower()
                       for t in STATE.tours):
                    return self.reply("X EXISTS")
                tour["id"] = str(len(STATE.tours) + 1)
                STATE.tours.append(tour)
            return self.reply("Y " + tour["id"])
        return self.reply("X BADDATA")

    # -- Facebook's stand-in (roles fbgraph and fbwww)

    def redirect(self, location):
        return self.reply("Moved", status=302, headers={"Location": location})

    def fb_authorize(self, _path):
        target = self.params.get("redirect_uri", base_of(self, "fbwww") + "/connect/login_success.html")
        with STATE.lock:
            variant = STATE.fb_variant
        if variant == "a":
            return self.redirect(target + "#access_token=%s&expires_in=3600" % FB_TOKEN)
        if variant == "b":
            return self.redirect(base_of(self, "fbwww") + "/login.php?next=" +
                                 urllib.parse.quote(target + "#access_token=%s&expires_in=3600"
                                                    % FB_TOKEN, safe=""))
        if variant == "c":
            return self.redirect(target + "?error=access_denied")
        return self.reply(HTML_PAGE.format(title="", body=""), ctype="text/html; charset=utf-8")

    def fb_login_page(self, _path):
        nxt = self.params.get("next", "")
        page = ("<!DOCTYPE html><html><head><title>Log in</title></head><body>"
                "<a id=\"go\" href=\"{0}\">Log in</a>"
                "<script>setTimeout(function(){{location.href=document.getElementById('go').href;}},"
                "3000);</script></body></html>").format(html_escape(nxt))
        return self.reply(page, ctype="text/html; charset=utf-8")

    def fb_success(self, _path):
        return self.reply(HTML_PAGE.format(title="Success", body="Success"),
                          ctype="text/html; charset=utf-8")

    def bearer(self):
        auth = self.headers.get("Authorization") or ""
        return auth[7:] if auth.startswith("Bearer ") else self.params.get("access_token")

    def fb_me(self, _path):
        if self.bearer() != FB_TOKEN:
            return self.reply(json.dumps({"error": {"type": "OAuthException"}}), status=400,
                              ctype="application/json")
        with STATE.lock:
            me = dict(STATE.fb_profile)
        if "friends" in self.params.get("fields", ""):
            # "id" before "friends": the game reads the reply by its texts.
            me["friends"] = {"data": [{"name": "A", "id": "1000002"}]}
        return self.reply(json.dumps(me, separators=(",", ":")), ctype="application/json")

    def fb_picture(self, path):
        if not path.endswith("/picture"):
            return self.reply("Not found", status=404)
        url = base_of(self, "fbgraph") + "/pic/1.jpg"
        return self.reply('{"data":{"url":"%s"}}' % url.replace("/", "\\/"),
                          ctype="application/json")

    def jpeg(self, _path):
        return self.reply(TEST_JPEG, ctype="image/jpeg")

    def fb_invite(self, _path):
        target = self.params.get("redirect_uri", "")
        return self.redirect(target or base_of(self, "maker") + "/facebook/fernhollow_app/invite2.php")

    def fb_invite_done(self, _path):
        return self.reply("<html><head><title>Invited</title></head><body><center>Thanks!</center>"
                          "</body></html>", ctype="text/html; charset=utf-8")

    # -- Google's stand-in (roles gacc and gapi)

    def google_auth(self, _path):
        with STATE.lock:
            variant = STATE.google_variant
        if variant == "a":
            return self.redirect(base_of(self, "gacc") + "/o/oauth2/approval?x=1")
        if variant == "b":
            return self.redirect(base_of(self, "gacc") + "/o/oauth2/approval?x=2")
        return self.reply(HTML_PAGE.format(title="", body=""), ctype="text/html; charset=utf-8")

    def google_approval(self, _path):
        title = ("Success state=%%2Fprofile&code=%s" % GOOGLE_CODE if self.params.get("x") == "1"
                 else "Denied error=access_denied")
        return self.reply(HTML_PAGE.format(title=html_escape(title), body=""),
                          ctype="text/html; charset=utf-8")

    def google_token(self, _path):
        form = dict(urllib.parse.parse_qsl(self.body.decode("latin-1")))
        if (self.command != "POST" or form.get("code") != GOOGLE_CODE or
                form.get("grant_type") != "authorization_code"):
            return self.reply(json.dumps({"error": "invalid_grant"}), status=400,
                              ctype="application/json")
        reply = {"access_token": GOOGLE_TOKEN, "expires_in": 3600}
        with STATE.lock:
            if STATE.google_refresh:
                reply["refresh_token"] = "RT"
        return self.reply(json.dumps(reply), ctype="application/json")

    def google_me(self, _path):
        if self.bearer() != GOOGLE_TOKEN:
            return self.reply(json.dumps({"error": {"code": 401}}), status=401,
                              ctype="application/json")
        with STATE.lock:
            me = dict(STATE.google_profile)
        me.setdefault("image", {"url": base_of(self, "gapi") + "/photo.jpg?sz=50"})
        return self.reply(json.dumps(me), ctype="application/json")

    # -- test-only pages for the HTTP client and the browser

    def test_page(self, path):
        p = self.params
        if path == "/test/echo":
            return self.reply(json.dumps({
                "method": self.command, "query": self.query_text,
                "body": self.body.decode("latin-1"),
                "content_type": self.headers.get("Content-Type"),
                "user_agent": self.headers.get("User-Agent")}), ctype="application/json")
        if path == "/test/bytes":
            n = int(p.get("n", "0"))
            return self.reply(bytes((ord("a") + i % 26) for i in range(n)))
        if path == "/test/text":
            return self.reply(p.get("t", ""))
        if path == "/test/stall":
            time.sleep(float(p.get("s", "5")))
            return self.reply("late")
        if path == "/test/trickle":
            # Headers at once, then one byte a second: a total time limit must end it.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for _ in range(int(p.get("s", "10"))):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(1)
            return None
        if path == "/test/endless":
            # A body without a length that does not end: the text again and
            # again for s seconds or until the client goes.
            chunk = p.get("t", "\0").encode("latin-1") * int(p.get("repeat", "4096"))
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            stop = time.time() + float(p.get("s", "15"))
            try:
                while time.time() < stop:
                    self.wfile.write(chunk)
                    self.wfile.flush()
            except OSError:
                pass
            return None
        if path == "/test/status":
            return self.reply("status page", status=int(p.get("code", "500")))
        if path == "/test/redirect":
            return self.reply("moved", status=302, headers={"Location": "/test/text?t=moved"})
        if path == "/test/cut":
            # Promises more than it sends, then closes: a broken transfer.
            self.send_response(200)
            self.send_header("Content-Length", "5000")
            self.end_headers()
            self.wfile.write(b"y" * 100)
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return None
        if path == "/test/upload":
            delta = int(p.get("delta", "0"))
            text = p.get("reply")
            return self.reply(text if text is not None else "Y %d" % (len(self.body) + delta))
        if path == "/test/page":
            title = p.get("title", "Test page")
            return self.reply(HTML_PAGE.format(title=title, body="page"),
                              ctype="text/html; charset=utf-8")
        if path == "/test/datareply":
            # A data-query reply made from JSON given in the query, packed under "key".
            lead = "\n" * int(p.get("newlines", "0"))
            if "raw" in p:
                return self.reply(lead + p["raw"])
            return self.reply(lead + "Y " + pack(p["key"], p["json"].encode("latin-1") + b"\0"))
        return self.reply("Not found", status=404)

    # -- test control

    def control(self, path):
        if path == "/_test/state":
            state = STORE.snapshot()
            with STATE.lock:
                state["requests"] = list(STATE.requests)
            return self.reply(json.dumps(state, default=str), ctype="application/json")
        if path == "/_test/seed":
            seed = json.loads(self.body.decode("utf-8"))
            # Ratings and recent games as the lobby's result scripts would
            # record them: room "" and game type 2 unless given.
            for r in seed.get("ratings", []):
                STORE.set_rating(r["program"], r.get("room", ""), r["game_type"], r["user"],
                                 r["values"])
            for g in seed.get("games", []):
                STORE.add_game_row(g.get("program", "Hearts"), g.get("room", ""),
                                   g.get("game_type", 2), g["user"], g["row"])
            with STATE.lock:
                if "nodb" in seed:
                    STATE.nodb = bool(seed["nodb"])
                for k in ("fb_variant", "google_variant", "google_refresh", "fb_profile",
                          "google_profile"):
                    if k in seed:
                        setattr(STATE, k, seed[k])
                if "rankings_reply" in seed:
                    STATE.rankings_reply = seed["rankings_reply"]
                if "relay_limit" in seed:
                    RELAY["limit"] = int(seed["relay_limit"])
                if "relay_reply" in seed:
                    STATE.relay_reply = seed["relay_reply"]
                if "latest_version" in seed:
                    STATE.latest_version = seed["latest_version"]
            return self.reply("Y")
        if path == "/_test/session":
            # A signed-in account for tests of scripts that need one: JSON
            # {"un", "em"} (created when missing, verified); answers its token.
            who = json.loads(self.body.decode("utf-8"))
            acc = STORE.find(un=who["un"]) or STORE.add_account(who["un"], who["em"], "", None, "")
            STORE.update(acc["id"], status=1)
            return self.reply(STORE.new_session(acc["id"]))
        if path == "/_test/unpack":
            # Unpacks a body packed under ?key= and answers its bytes in hex.
            return self.reply(unpack(p_key(self), self.body.decode("latin-1").rstrip("\0")).hex())
        if path == "/_test/pack":
            return self.reply(pack(p_key(self), bytes.fromhex(self.body.decode("ascii"))))
        return self.reply("Not found", status=404)


FB_TOKEN = "TOK"
GOOGLE_CODE = "CODE"
GOOGLE_TOKEN = "AT"
TEST_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsj"
    "HBYWICwgIyYnKSopGR8tMC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgo"
    "KCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAARCAAQABADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAA"
    "AAb/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAAAAAAAAAAAAAABQf/xAAUEQEAAAAAAAAAAAAAAAAA"
    "AAAA/9oADAMBAAIRAxEAPwCCACLA/9k=")

# The mail relay's limit of mails per account and hour (option --relay-limit).
RELAY = {"limit": 20}
# Where the service checks a provider's access token: Facebook's Graph API
# and Google's API (--facebook-graph, --google-api; with --test-pages the
# stand-ins of this process unless given).
PROVIDERS = {"F": "https://graph.facebook.com", "G": "https://www.googleapis.com"}
PROVIDER_ID_RE = re.compile(r"^[0-9]{1,19}$")


def provider_identity(kind, token):
    """The identity behind a provider's access token, asked of the provider
    itself: {"service_id", "em", "name"}, or None when the provider does not
    vouch for it (unknown token, an id the account record cannot hold whole,
    or no e-mail address the provider has verified)."""
    if kind not in PROVIDERS or not token or len(token) > 2048:
        return None
    path = "/me?fields=id,name,email,verified" if kind == "F" else "/plus/v1/people/me"
    request = urllib.request.Request(PROVIDERS[kind] + path,
                                     headers={"Authorization": "Bearer " + token})
    try:
        with urllib.request.urlopen(request, timeout=15) as r:
            me = json.loads(r.read(65536).decode("utf-8"))
    except (OSError, ValueError) as e:
        LOG.warning("provider %s: token not accepted (%s)", kind, type(e).__name__)
        return None
    if not isinstance(me, dict):
        return None
    uid = me.get("id")
    if not isinstance(uid, str) or not PROVIDER_ID_RE.match(uid):
        LOG.warning("provider %s: unusable id", kind)
        return None
    email = None
    if kind == "F":
        if me.get("verified") is True and isinstance(me.get("email"), str):
            email = me["email"]
        name = me.get("name")
    else:
        for e in me.get("emails") or []:
            if isinstance(e, dict) and e.get("type") == "account" and isinstance(e.get("value"), str):
                email = e["value"]
                break
        name = me.get("displayName")
    if email is None or not EMAIL_RE.match(email) or len(email) > 99:
        LOG.warning("provider %s: no verified e-mail address", kind)
        return None
    return {"service_id": kind + "_" + uid, "em": email, "name": name if isinstance(name, str) else ""}


# The tournament script's coding: a 12-letter Blowfish key and a Base32 alphabet
# (options --tours-key and --tours-alphabet).
TOURS = {"key": "FernTourMaps", "alphabet": "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"}


def decode_coded(text):
    """Base32 (own alphabet, no padding) of Blowfish-ECB of the zero-padded text."""
    alphabet = TOURS["alphabet"]
    bits = 0
    count = 0
    out = bytearray()
    for ch in text:
        value = alphabet.find(ch)
        if value < 0:
            raise ValueError("not in the alphabet")
        bits = (bits << 5) | value
        count += 5
        if count >= 8:
            count -= 8
            out.append((bits >> count) & 0xFF)
    if len(out) == 0 or len(out) % 8:
        raise ValueError("not whole blocks")
    return blowfish(TOURS["key"], bytes(out), False).rstrip(b"\0").decode("latin-1")


def encode_coded(text):
    data = text.encode("latin-1")
    data += b"\0" * (max(8, (len(data) + 7) // 8 * 8) - len(data))
    raw = blowfish(TOURS["key"], data, True)
    alphabet = TOURS["alphabet"]
    out = ""
    bits = 0
    count = 0
    for byte in raw:
        bits = (bits << 8) | byte
        count += 8
        while count >= 5:
            count -= 5
            out += alphabet[(bits >> count) & 31]
    if count:
        out += alphabet[(bits << (5 - count)) & 31]
    return out


# Every role's address, per scheme, filled in once the servers listen.
BASES = {"http": {}, "https": {}}


def base_of(handler, role):
    scheme = "https" if isinstance(handler.connection, ssl.SSLSocket) else "http"
    return BASES[scheme].get(role) or BASES["http"][role]


def html_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def p_key(handler):
    return handler.params["key"]


ROUTES = {
    "/cgi-bin/network/AccountsLogin.cgi": Handler.accounts_login,
    "/cgi-bin/network/UpdateDetailsIG.cgi": Handler.update_details,
    "/cgi-bin/network/ChangeEmail.cgi": Handler.change_email,
    "/cgi-bin/network/UploadAvatarIG.cgi": Handler.upload_avatar,
    "/cgi-bin/network/GetRatings.cgi": Handler.get_ratings,
    "/cgi-bin/network/GetGames.cgi": Handler.get_games,
    "/cgi-bin/network/GetGameDataIG.cgi": Handler.get_game_data,
    "/cgi-bin/network/SetGameDataIG.cgi": Handler.set_game_data,
    "/cgi-bin/network/UpdateStatsIG.cgi": Handler.update_stats,
    "/cgi-bin/network/UpdateStats2IG.cgi": Handler.report_player,
    "/cgi-bin/network/SubmitGameIG.cgi": Handler.submit_game,
    "/cgi-bin/network/SubmitChatTexts.cgi": Handler.submit_chat,
    "/cgi-bin/friends/CheckStatuses.cgi": Handler.check_statuses,
    "/cgi-bin/network/GetRatingsIG.fcgi": Handler.rankings,
    "/cgi-bin/common/misc/ParseData.cgi": Handler.relay,
    "/cgi-bin/common/updater/CheckVersionV2.cgi": Handler.check_version,
    "/cgi-bin/common/GetIPAddress.cgi": Handler.get_ip_address,
    "/cgi-bin/mpsystem/V2/GetServerIP.cgi": Handler.get_server_ip,
    "/cgi-bin/common/fb/FbListAdd.cgi": Handler.fb_list,
    "/cgi-bin/common/fb/FbListGetUsersValues.cgi": Handler.fb_list,
    "/cgi-bin/common/fb/FbListGetFriends.cgi": Handler.fb_list,
    "/networking/ToursMain.php": Handler.tours,
    "/network": Handler.page,
    "/network/forgot.html": Handler.page,
    "/network/rankings": Handler.page,
    "/network/verify": Handler.confirm_page,
    "/network/confirm-email": Handler.confirm_page,
    "/cgi-bin/network/HelpIG.cgi": Handler.page,
    "/cgi-bin/common/friend/ShowTellAFriend.cgi": Handler.page,
}
PREFIX_ROUTES = [
    ("/network/avatars/", Handler.avatar_file),
    ("/downloads/", Handler.download),
    ("/m_", Handler.page),
]
# The test-only pages, served with --test-pages.
TEST_PREFIX_ROUTES = [
    ("/test/", Handler.test_page),
    ("/_test/", Handler.control),
]


ROUTES["/facebook/fernhollow_app/invite2.php"] = Handler.fb_invite_done


# ------------------------------------------ deck uploads, updates, tournaments
#
# The deck scripts (check, upload, final request, connection test), the
# archives an update or a product download fetches, and test answers for the
# version check and the tournament script. Test pages: GET /_test/extras (the
# deck requests and uploads seen, as JSON) and POST /_test/extras with JSON
# "deck_check_reply", "deck_final_reply", "deck_upload_delta", "update_reply"
# and "tours_reply" (null clears an answer).

DECK_VERSION = 430
DECK_HEAD = 576
DECK_MAX_INFLATED = 64 * 1024 * 1024
DECK_EXTENSIONS = {"png", "tga", "jpg", "bmp", "gif"}
PLATFORM_LETTERS = set("MWIPALRSFrBb")
# Part k (1 to 7) is present exactly when its element is the deck's own
# picture: type 1, for the aces any type above 0.
DECK_PART_TYPE = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6}


class ExtrasState:
    def __init__(self):
        self.lock = threading.Lock()
        self.deck_checks = []     # queries of check requests
        self.deck_finals = []     # queries of final requests
        self.deck_uploads = []    # decoded uploads
        self.deck_check_reply = None
        self.deck_final_reply = None
        self.deck_upload_delta = 0
        self.update_reply = None
        self.tours_reply = None


EXTRAS = ExtrasState()


def deck_player_name(digits):
    """The player's name sent as three decimal digits a byte."""
    if not digits.isdigit() or len(digits) % 3 or len(digits) > 60:
        raise ValueError("bad name digits")
    values = [int(digits[i:i + 3]) for i in range(0, len(digits), 3)]
    if any(v > 255 for v in values):
        raise ValueError("byte above 255")
    return bytes(values).decode("latin-1")


def deck_query(handler):
    p = handler.params
    if p.get("p", "") not in PLATFORM_LETTERS or not p.get("game") or not p.get("uid", "").isdigit():
        raise ValueError("bad query")
    return {"game": p["game"], "v": p.get("v", ""), "platform": p["p"],
            "name": deck_player_name(p.get("un", "")), "uid": int(p["uid"])}


def deck_check_or_final(handler, _path):
    """One leading byte, the answer letter at index 1 and its text from index 3."""
    query = deck_query(handler)
    if handler.params.get("check") == "1":
        with EXTRAS.lock:
            EXTRAS.deck_checks.append(query)
            seeded = EXTRAS.deck_check_reply
        if seeded is not None:
            return handler.reply(seeded)
        if query["v"] != str(DECK_VERSION):
            return handler.reply(" V %s %d" % (query["v"], DECK_VERSION))
        return handler.reply(" Y Go ahead")
    with EXTRAS.lock:
        EXTRAS.deck_finals.append(query)
        seeded = EXTRAS.deck_final_reply
    return handler.reply(seeded if seeded is not None else " Y Thank you")


def c_text(data, size):
    """A zero-terminated text in a field of size bytes."""
    field = data[:size]
    end = field.find(b"\0")
    if end < 0:
        raise ValueError("unterminated field")
    return field[:end].decode("latin-1")


def deck_settings_ok(record):
    """The 204-byte CardsGenSettings record: finite floats, small counts."""
    import math
    import struct
    floats = [0, 8, 12, 16, 20, 24, 28, 32, 40, 44, 48, 52, 64, 68, 72, 76] + \
        list(range(80, 128, 4)) + [136, 140, 144, 148, 160, 164, 168, 172, 176, 180, 188, 192, 196, 200]
    for off in floats:
        v = struct.unpack_from("<f", record, off)[0]
        if not math.isfinite(v) or abs(v) > 1e6:
            return False
    for off in (56, 132, 156, 184):
        if not 0 <= struct.unpack_from("<i", record, off)[0] <= 16:
            return False
    return True


def decode_deck(body):
    """The upload's inflated buffer checked and summed up (ValueError if bad)."""
    import struct
    d = zlib.decompressobj()
    raw = d.decompress(body, DECK_MAX_INFLATED + 1)
    if len(raw) > DECK_MAX_INFLATED or d.unconsumed_tail or not d.eof:
        raise ValueError("not one whole zlib stream within the size limit")
    if len(raw) < DECK_HEAD + 44:
        raise ValueError("short deck")
    if raw[64] != 0 or raw[271] != 0 or raw[304:308] != b"\x01\x01\x01\x00":
        raise ValueError("bad head")
    types = list(struct.unpack_from("<7i", raw, 308))
    indices = list(struct.unpack_from("<8i", raw, 336))
    if any(not 0 <= t <= 3 for t in types) or any(not 0 <= i < 1000 for i in indices) or raw[368] > 1:
        raise ValueError("bad element choices")
    if not deck_settings_ok(raw[372:576]):
        raise ValueError("bad deck settings")
    parts = []
    at = DECK_HEAD
    for k in range(11):
        if at + 4 > len(raw):
            raise ValueError("cut part")
        n = struct.unpack_from("<i", raw, at)[0]
        at += 4
        if n < 0 or (n > 0 and (n < 3 or at + n > len(raw))):
            raise ValueError("bad part size")
        t = DECK_PART_TYPE.get(k)
        own = t is not None and (types[t] > 0 if k == 4 else types[t] == 1)
        if (n > 0) != own:
            raise ValueError("part %d does not match its element type" % k)
        ext = raw[at:at + 3].decode("latin-1") if n else ""
        if n and ext.lower() not in DECK_EXTENSIONS:
            raise ValueError("bad picture type")
        parts.append({"size": n, "ext": ext})
        at += n
    if at != len(raw):
        raise ValueError("trailing bytes")
    return {"publisher": c_text(raw[0:144], 65), "country": c_text(raw[144:272], 128),
            "deck": c_text(raw[272:304], 32), "types": types, "indices": indices,
            "center_pip": raw[368], "raw_size": len(raw), "parts": parts}


def deck_upload(handler, _path):
    if (handler.headers.get("Content-Type") or "").split(";")[0].strip() != "text/xml":
        return handler.reply("X BADTYPE")
    try:
        deck = decode_deck(handler.body)
    except (ValueError, zlib.error) as e:
        return handler.reply("X BADDECK %s" % e)
    deck["sent_size"] = len(handler.body)
    with EXTRAS.lock:
        EXTRAS.deck_uploads.append(deck)
        delta = EXTRAS.deck_upload_delta
    return handler.reply("Y %d" % (len(handler.body) + delta))


def deck_upload_test(handler, _path):
    return handler.reply("Y %d" % len(handler.body))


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


def archive(handler, path):
    name = path[len("/archives/"):]
    # Moved files: to the archive itself, to another protocol, or nowhere.
    if name.startswith("moved/"):
        return handler.redirect("/archives/" + name[len("moved/"):])
    if name.startswith("away/"):
        return handler.redirect("ftp://127.0.0.1/" + name[len("away/"):])
    if name == "Nowhere.zip":
        return handler.reply("Moved", status=302)
    if name == "Slow.zip":
        # Headers and a first piece at once, then one piece a second.
        data = ARCHIVES["Good.zip"]()
        handler.send_response(200)
        handler.send_header("Content-Type", "application/zip")
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        try:
            for i in range(0, len(data), 64):
                handler.wfile.write(data[i:i + 64])
                handler.wfile.flush()
                time.sleep(1)
        except (BrokenPipeError, ConnectionResetError):
            pass
        handler.close_connection = True
        return None
    make = ARCHIVES.get(name)
    if make is None:
        return handler.reply("Not found", status=404)
    with EXTRAS.lock:
        if name not in ARCHIVE_CACHE:
            ARCHIVE_CACHE[name] = make()
        data = ARCHIVE_CACHE[name]
    return handler.reply(data, ctype="application/zip")


def product(handler, path):
    """A product download: "<Name>.zip" holding a folder of that name."""
    m = re.match(r"^/products/([A-Za-z]+)\.zip$", path)
    if not m:
        return handler.reply("Not found", status=404)
    name = m.group(1)
    return handler.reply(zip_bytes([("Fernhollow %s/ReadMe.txt" % name,
                                     ("Fernhollow %s\n" % name).encode())]),
                         ctype="application/zip")


def check_version_or_seeded(handler, path):
    with EXTRAS.lock:
        seeded = EXTRAS.update_reply
    if seeded is not None:
        return handler.reply(seeded.replace("{base}", base_of(handler, "maker")))
    return Handler.check_version(handler, path)


def tours_or_seeded(handler, path):
    with EXTRAS.lock:
        seeded = EXTRAS.tours_reply
    if seeded is not None:
        return handler.reply(seeded)
    return Handler.tours(handler, path)


def extras_control(handler, _path):
    if handler.command == "POST":
        seed = json.loads(handler.body.decode("utf-8"))
        with EXTRAS.lock:
            for k in ("deck_check_reply", "deck_final_reply", "deck_upload_delta", "update_reply",
                      "tours_reply"):
                if k in seed:
                    setattr(EXTRAS, k, seed[k] if seed[k] is not None or k != "deck_upload_delta" else 0)
        return handler.reply("Y")
    with EXTRAS.lock:
        return handler.reply(json.dumps({"deck_checks": EXTRAS.deck_checks,
                                         "deck_finals": EXTRAS.deck_finals,
                                         "deck_uploads": EXTRAS.deck_uploads}),
                             ctype="application/json")


ROUTES["/cgi-bin/common/decks/CheckOrSendEmail.cgi"] = deck_check_or_final
ROUTES["/cgi-bin/common/decks/UploadDeck.cgi"] = deck_upload
ROUTES["/cgi-bin/common/decks/UploadTest.cgi"] = deck_upload_test
ROUTES["/cgi-bin/common/updater/CheckVersionV2.cgi"] = check_version_or_seeded
ROUTES["/networking/ToursMain.php"] = tours_or_seeded
ROUTES["/_test/extras"] = extras_control
PREFIX_ROUTES.insert(0, ("/archives/", archive))
PREFIX_ROUTES.insert(0, ("/products/", product))

ROLE_ROUTES = {
    "maker": (ROUTES, PREFIX_ROUTES),
    "fbgraph": ({"/oauth/authorize": Handler.fb_authorize, "/me": Handler.fb_me,
                 "/pic/1.jpg": Handler.jpeg},
                [("/", Handler.fb_picture)]),
    "fbwww": ({"/connect/login_success.html": Handler.fb_success,
               "/login.php": Handler.fb_login_page,
               "/dialog/apprequests": Handler.fb_invite}, []),
    "gacc": ({"/o/oauth2/auth": Handler.google_auth,
              "/o/oauth2/approval": Handler.google_approval,
              "/ServiceLogin": Handler.google_auth,
              "/o/oauth2/token": Handler.google_token}, []),
    "gapi": ({"/plus/v1/people/me": Handler.google_me, "/photo.jpg": Handler.jpeg}, []),
}
ROLES = ["maker", "fbgraph", "fbwww", "gacc", "gapi"]  # the last four with --test-pages


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def self_test():
    """Known answers of the codec, run with --self-test."""
    for key in ALL_KEYS:
        data = ("packed text under " + key).encode() + b"\0"
        assert unpack(key, pack(key, data)) == data, key
    assert b64_encode(b"abc\0") == "YWJjAA__"
    for text in ("Hearts", "A longer tournament name", "x"):
        assert decode_coded(encode_coded(text)) == text
        assert len(encode_coded(text)) == -(-8 * max(8, (len(text) + 7) // 8 * 8) // 5)
    print("ok")


def main():
    ap = argparse.ArgumentParser(description="The Fernhollow web service.")
    ap.add_argument("--db", help="the SQLite database file, or :memory:")
    ap.add_argument("--host", default="127.0.0.1", help="the address to listen on")
    ap.add_argument("--port", type=int, default=0, help="the HTTP port (0: any free one)")
    ap.add_argument("--plain", action=argparse.BooleanOptionalAction, default=True,
                    help="listen over plain HTTP too (--no-plain: HTTPS only)")
    ap.add_argument("--tls-cert", help="certificate chain (PEM) for HTTPS")
    ap.add_argument("--tls-key", help="its private key (PEM)")
    ap.add_argument("--tls-port", type=int, default=0, help="the HTTPS port (0: any free one)")
    ap.add_argument("--public-url", help="the service's address in mailed links")
    ap.add_argument("--smtp", help="HOST[:PORT] of a mail server that sends the mails")
    ap.add_argument("--mail-from", default="Fernhollow Network <noreply@localhost>")
    ap.add_argument("--pbkdf2-iterations", type=int, default=200000)
    ap.add_argument("--session-days", type=float, default=180.0,
                    help="a session unused this long ends")
    ap.add_argument("--log", help="log file (default: standard error)")
    ap.add_argument("--log-level", default="info", choices=["debug", "info", "warning", "error"])
    ap.add_argument("--test-pages", action="store_true",
                    help="serve the test-only pages and the sign-in providers' stand-ins")
    ap.add_argument("--exit-with-parent", action="store_true",
                    help="end when the process that started it ends")
    ap.add_argument("--max-seconds", type=float, default=0.0, help="end after this long (0: never)")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--relay-limit", type=int, default=RELAY["limit"],
                    help="mails the relay sends per account and hour")
    ap.add_argument("--facebook-graph", help="Facebook's Graph API address (tokens are checked there)")
    ap.add_argument("--google-api", help="Google's API address (tokens are checked there)")
    ap.add_argument("--tours-key", default=TOURS["key"])
    ap.add_argument("--tours-alphabet", default=TOURS["alphabet"])
    args = ap.parse_args()
    TOURS["key"], TOURS["alphabet"] = args.tours_key, args.tours_alphabet
    RELAY["limit"] = args.relay_limit
    if args.self_test:
        self_test()
        return
    if not args.db:
        ap.error("--db is required (a file, or :memory:)")
    if not args.plain and not args.tls_cert:
        ap.error("--no-plain needs --tls-cert")
    logging.basicConfig(filename=args.log, level=getattr(logging, args.log_level.upper()),
                        format="%(asctime)s %(levelname)s %(message)s")

    global STORE, MAILER
    STORE = Store(args.db, args.pbkdf2_iterations, args.session_days)
    STATE.record_requests = args.test_pages
    if args.test_pages:
        PREFIX_ROUTES.extend(TEST_PREFIX_ROUTES)

    # One server per role ("PORT" is the maker's, "PORT_<ROLE>" the test
    # providers'), over HTTP and, with a certificate, over HTTPS.
    servers = []
    ctx = None
    if args.tls_cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls_cert, args.tls_key)
    lines = []
    shown_host = "127.0.0.1" if args.host in ("0.0.0.0", "") else args.host
    for role in ROLES if args.test_pages else ROLES[:1]:
        maker = role == "maker"
        if args.plain:
            plain = Server((args.host, args.port if maker else 0), Handler)
            plain.role = role
            servers.append(plain)
            port = plain.server_address[1]
            BASES["http"][role] = "http://%s:%d" % (shown_host, port)
            lines.append(("PORT %d" if maker else "PORT_%s %%d" % role.upper()) % port)
        if ctx:
            tls = Server((args.host, args.tls_port if maker else 0), Handler)
            tls.role = role
            # The handshake runs in the connection's own thread, so a client
            # that stalls in it holds up no one else.
            tls.socket = ctx.wrap_socket(tls.socket, server_side=True,
                                         do_handshake_on_connect=False)
            servers.append(tls)
            port = tls.server_address[1]
            BASES["https"][role] = "https://%s:%d" % (shown_host, port)
            lines.append(("TLSPORT %d" if maker else "TLSPORT_%s %%d" % role.upper()) % port)
    for kind, option, role in (("F", args.facebook_graph, "fbgraph"), ("G", args.google_api, "gapi")):
        PROVIDERS[kind] = (option or (BASES["http"][role] if args.test_pages else PROVIDERS[kind])).rstrip("/")
    MAILER = Mailer(STORE, args.smtp, args.mail_from,
                    (args.public_url or BASES["https"].get("maker") or BASES["http"]["maker"]).rstrip("/"))
    print("\n".join(lines))
    sys.stdout.flush()
    LOG.info("listening: %s; database %s", ", ".join(lines), args.db)
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()

    # Runs until stopped, or until its parent (a test) ends or the time limit passes.
    parent = os.getppid()
    deadline = time.monotonic() + args.max_seconds if args.max_seconds > 0 else None
    try:
        while True:
            time.sleep(0.2)
            if args.exit_with_parent and os.getppid() != parent:
                break
            if deadline is not None and time.monotonic() > deadline:
                break
    except KeyboardInterrupt:
        pass
    LOG.info("stopped")
    os._exit(0)


if __name__ == "__main__":
    main()
