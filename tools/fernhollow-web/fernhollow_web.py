#!/usr/bin/env python3
"""A stand-in for the maker's web service, for tests on 127.0.0.1 only.

It answers every script the game calls with the replies the game expects and
keeps accounts, avatars, ratings, games and mails in memory. Packed text is
decoded and encoded here with code of its own (pycryptodome's Blowfish and
Python's zlib), so the game's codec and this one check each other.

Roles, each on a port of its own on 127.0.0.1: the maker's host ("PORT <n>"),
and the sign-in providers' hosts ("PORT_FBGRAPH", "PORT_FBWWW", "PORT_GACC",
"PORT_GAPI"), all printed on standard output once they listen; with
--tls-cert/--tls-key each role also listens over TLS ("TLSPORT...").
It ends by itself when its parent goes away or after --max-seconds.

Test-only pages on the maker's port:
  GET  /_test/state            accounts, avatars (sizes), mails, reports,
                               game data and every request seen, as JSON
  POST /_test/seed             JSON: "ratings", "games", "nodb", "relay_reply",
                               "latest_version", "fb_variant", "google_variant",
                               "google_refresh"
  POST /_test/pack?key=K       hex bytes in, packed text out (this codec)
  POST /_test/unpack?key=K     packed text in, hex bytes out
  /test/...                    pages for the HTTP client's own tests (echo,
                               sized bodies, stalls, statuses, cut transfers,
                               upload counts, HTML pages, data-query replies)
"""

import argparse
import base64
import hashlib
import io
import json
import os
import random
import re
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import zipfile
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from Cryptodome.Cipher import Blowfish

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

ALL_KEYS = [KEY_RELAY, KEY_UPDATE_DETAILS, KEY_CHANGE_EMAIL, KEY_AVATAR, KEY_GET_RATINGS,
            KEY_GET_GAMES, KEY_GET_GAME_DATA, KEY_SET_GAME_DATA, KEY_UPDATE_STATS,
            KEY_REPORT_PLAYER, KEY_CHECK_STATUSES, KEY_RANKINGS, KEY_FRIENDS]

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


# ------------------------------------------------------------------ the state

MAX_AVATAR = 5 * 1024 * 1024  # the largest picture the game fetches back
NAME_RE = re.compile(r"^[A-Za-z0-9](?:[A-Za-z0-9 ]{0,17}[A-Za-z0-9])?$")
EMAIL_RE = re.compile(r"^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$")
EXT_RE = re.compile(r"^[A-Za-z0-9]{1,4}$")


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.accounts = {}        # lower-case name -> account dict
        self.avatars = {}         # "name.ext" -> bytes
        self.ratings = {}         # (program, game_type, lower name) -> [level, played, won, lost]
        self.rating_names = {}    # lower name -> name as seeded
        self.games = {}           # lower name -> list of game rows (11 texts)
        self.game_data = {}       # (lower name, code) -> bytearray(128)
        self.mails = []           # every mail sent, as dicts
        self.reports = []         # quitter and player reports
        self.requests = []        # (method, path, query) of every request
        self.nodb = False
        self.latest_version = "1.000"
        self.relay_reply = "Y"
        self.fb_list = {}          # Facebook id -> {"program", "platform", "v1", "v2"}
        self.tours = []            # tournaments, as the list reply gives them
        self.fb_variant = "a"      # a token at once, b a login page, c refused, d never loads
        self.google_variant = "a"  # a approval, b refused, c never loads
        self.google_refresh = True

    def by_email(self, email):
        for acc in self.accounts.values():
            if acc["em"].lower() == email.lower():
                return acc
        return None

    def find(self, params):
        if "em" in params:
            return self.by_email(params["em"])
        if "un" in params:
            return self.accounts.get(params["un"].lower())
        return None

    def mail(self, **fields):
        self.mails.append(fields)

    def snapshot(self):
        return {
            "accounts": list(self.accounts.values()),
            "avatars": {k: len(v) for k, v in self.avatars.items()},
            "mails": self.mails,
            "reports": self.reports,
            "game_data": {f"{k[0]}|{k[1]}": v.rstrip(b"\0").decode("latin-1")
                          for k, v in self.game_data.items()},
            "requests": self.requests,
        }


STATE = State()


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


# ----------------------------------------------------------------- the pages

HTML_PAGE = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title></head>"
             "<body><p>{body}</p></body></html>")


def decoded(params, name):
    return b64_decode(params[name]).decode("latin-1")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FernhollowStandIn/1"
    sys_version = ""

    def log_message(self, fmt, *args):  # quiet: tests read the records instead
        pass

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

    def read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n > 0 else b""

    def do_GET(self):
        self.dispatch(b"")

    def do_POST(self):
        self.dispatch(self.read_body())

    def dispatch(self, body):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        self.query_text = url.query
        self.params = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        self.body = body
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
        except (ValueError, KeyError, zlib.error, json.JSONDecodeError, UnicodeError) as e:
            self.reply("X BADDATA %s" % type(e).__name__)

    # -- AccountsLogin.cgi

    def accounts_login(self, _path):
        p = self.params
        if STATE.nodb:
            return self.reply("X NODB")
        values = {}
        for k in ("em", "un", "nun", "fb"):
            if k in p:
                values[k] = decoded(p, k)
        ac = p.get("ac")
        with STATE.lock:
            acc = STATE.find(values)
            if ac == "0":
                return self.reply("N" if acc else "Y")
            if ac == "1":
                return self.reply(self.register(values))
            if ac in ("2", "3", "5", "6", "8") and acc is None:
                return self.reply("X UNUN")
            if ac == "2":
                if acc["digest"] is None:
                    return self.reply("Y %d" % acc["status"])
                return self.reply("Y %d %s" % (acc["status"], hash48(acc["digest"])))
            if ac == "3":
                STATE.mail(kind="activation", to=acc["em"], user=acc["un"])
                return self.reply("Y")
            if ac == "5":
                return self.reply("Y " + json.dumps({"un": acc["un"], "em": acc["em"],
                                                     "cc": acc["cc"], "ave": acc["ave"]}))
            if ac == "6":
                if acc["status"] == 0:
                    STATE.mail(kind="activation", to=acc["em"], user=acc["un"])
                return self.reply("Y %d" % acc["status"])
            if ac == "7":
                acc = STATE.by_email(values.get("em", ""))
                if acc is not None:
                    acc.setdefault("programs", [])
                    if p.get("pr") and p["pr"] not in acc["programs"]:
                        acc["programs"].append(p["pr"])
                return self.reply("Y")
            if ac == "8":
                new = values.get("nun", "")
                if acc.get("renamed"):
                    return self.reply("X UNCB")
                if new.lower() in STATE.accounts:
                    return self.reply("X NUNE")
                if not NAME_RE.match(new):
                    return self.reply("X UNUN")
                del STATE.accounts[acc["un"].lower()]
                old = acc["un"]
                acc["un"], acc["renamed"] = new, True
                STATE.accounts[new.lower()] = acc
                for key in [k for k in STATE.avatars if k.split(".")[0].lower() == old.lower()]:
                    STATE.avatars[new + key[len(old):]] = STATE.avatars.pop(key)
                return self.reply("Y")
        return self.reply("X NODB")

    def register(self, v):
        un, em, cc = v.get("un", ""), v.get("em", ""), self.params.get("cc", "")
        if not EMAIL_RE.match(em):
            return "X bad_email"
        if STATE.by_email(em):
            return "X email"
        if not NAME_RE.match(un):
            return "X bad_uname"
        if un.lower() in STATE.accounts:
            return "X uname"
        digest = None
        if "ph" in self.params:
            try:
                digest = digest_of_hash48(self.params["ph"])
            except ValueError:
                return "X PWBD"
        elif not v.get("fb"):
            return "X PWBD"
        STATE.accounts[un.lower()] = {"un": un, "em": em, "cc": cc[:2], "ave": "",
                                      "digest": digest, "fb": v.get("fb", ""),
                                      "status": 1 if v.get("fb") else 0}
        if digest is not None:
            STATE.mail(kind="activation", to=em, user=un)
        return "Y"

    # -- account details, e-mail change, avatars

    def update_details(self, _path):
        raw = unpack(KEY_UPDATE_DETAILS, self.params["b"])
        text = raw.split(b"\0", 1)[0].decode("latin-1")
        m = re.fullmatch(r"_(UN|EM)_:(.*?)_(CC|FB)_:(.*?)_#_", text)
        if not m:
            return self.reply("X BADDATA")
        with STATE.lock:
            acc = (STATE.accounts.get(m.group(2).lower()) if m.group(1) == "UN"
                   else STATE.by_email(m.group(2)))
            if acc is None:
                return self.reply("X UNUN")
            if m.group(3) == "CC":
                acc["cc"] = m.group(4)[:2]
            else:
                acc["fb"] = m.group(4)
        return self.reply("Y 1")

    def change_email(self, _path):
        obj = unpack_json(KEY_CHANGE_EMAIL, self.body.decode("latin-1"))
        with STATE.lock:
            acc = STATE.accounts.get(str(obj.get("un", "")).lower())
            if acc is None or acc["em"].lower() != str(obj.get("oe", "")).lower():
                return self.reply("X UNUN")
            new = str(obj.get("ne", ""))
            if not EMAIL_RE.match(new) or STATE.by_email(new):
                return self.reply("X email")
            # The change waits for a confirmation sent to the old address.
            acc["pending_em"] = new
            STATE.mail(kind="email_change", to=acc["em"], user=acc["un"], new=new)
        return self.reply("Y 1")

    def upload_avatar(self, _path):
        inflater = zlib.decompressobj()
        inflated = inflater.decompress(self.body, MAX_AVATAR + 1024)
        if inflater.unconsumed_tail or len(inflated) > MAX_AVATAR + 1024:
            return self.reply("X TOOBIG")
        raw = blowfish(KEY_AVATAR, inflated, False)
        m = re.match(rb"UN:(.*?)_\^_(.*?)_#_", raw, re.S)
        if not m:
            return self.reply("X BADDATA")
        name, ext = m.group(1).decode("latin-1"), m.group(2).decode("latin-1")
        if len(raw) - m.end() > MAX_AVATAR:
            return self.reply("X TOOBIG")
        if not NAME_RE.match(name) or not EXT_RE.match(ext):
            return self.reply("X BADDATA")
        with STATE.lock:
            acc = STATE.accounts.get(name.lower())
            if acc is None:
                return self.reply("X UNUN")
            for key in [k for k in STATE.avatars if k.split(".")[0].lower() == name.lower()]:
                del STATE.avatars[key]
            STATE.avatars["%s.%s" % (acc["un"], ext)] = raw[m.end():]
            acc["ave"] = ext
        return self.reply("Y %d" % len(self.body))

    def avatar_file(self, path):
        name = urllib.parse.unquote(path[len("/network/avatars/"):])
        with STATE.lock:
            data = STATE.avatars.get(name)
        if data is None:
            return self.reply("Not found", status=404)
        return self.reply(data, ctype="application/octet-stream")

    # -- data queries

    def data_reply(self, key, obj):
        return self.reply("Y " + pack_json(key, obj))

    def get_ratings(self, _path):
        q = unpack_json(KEY_GET_RATINGS, self.body.decode("latin-1"))
        k = (str(q.get("program")), int(q.get("game_type", 0)), str(q.get("user_name")).lower())
        with STATE.lock:
            r = STATE.ratings.get(k)
        if r is None:
            return self.data_reply(KEY_GET_RATINGS, {"rc": 1})
        row = {"_0": q.get("user_name")}
        row.update({"_%d" % (i + 1): str(v) for i, v in enumerate(r)})
        return self.data_reply(KEY_GET_RATINGS, {"rc": 0, "num_cols": 5, "rows": [row]})

    def get_games(self, _path):
        q = unpack_json(KEY_GET_GAMES, self.body.decode("latin-1"))
        with STATE.lock:
            games = list(STATE.games.get(str(q.get("user_name")).lower(), []))
        rows = [{"_%d" % i: str(c) for i, c in enumerate(g)} for g in games]
        return self.data_reply(KEY_GET_GAMES, {"rc": 0, "num_cols": 11, "rows": rows})

    def get_game_data(self, _path):
        q = unpack_json(KEY_GET_GAME_DATA, self.body.decode("latin-1"))
        pos, size = int(q.get("dp", 0)), int(q.get("ds", 0))
        with STATE.lock:
            data = STATE.game_data.get((str(q.get("un")).lower(), str(q.get("gc"))))
        if data is None or pos < 0 or size <= 0 or pos + size > 128:
            return self.data_reply(KEY_GET_GAME_DATA, {"rc": 1})
        cell = data[pos:pos + size].split(b"\0", 1)[0].decode("latin-1")
        return self.data_reply(KEY_GET_GAME_DATA, {"rc": 0, "num_cols": 1, "rows": [{"_0": cell}]})

    def set_game_data(self, _path):
        raw = blowfish(KEY_SET_GAME_DATA, self.body, False).replace(b"\x01", b"\0")
        if len(raw) < 33:
            return self.reply("X BADDATA")
        name = raw[:21].split(b"\0", 1)[0].decode("latin-1")
        code = raw[21:23].decode("latin-1")
        pos = int(raw[24:28].split(b"\0", 1)[0])
        length = int(raw[28:32].split(b"\0", 1)[0])
        data = raw[32:32 + length]
        if pos < 0 or length <= 0 or pos + length > 128 or len(data) != length:
            return self.reply("X BADDATA")
        with STATE.lock:
            slot = STATE.game_data.setdefault((name.lower(), code), bytearray(128))
            slot[pos:pos + length] = data
        return self.reply("Y %d" % len(self.body))

    def update_stats(self, _path):
        obj = unpack_json(KEY_UPDATE_STATS, self.body.decode("latin-1"))
        with STATE.lock:
            STATE.reports.append({"kind": "quitter", **obj})
        return self.reply("Y 1")

    def report_player(self, _path):
        obj = unpack_json(KEY_REPORT_PLAYER, self.body.decode("latin-1"))
        with STATE.lock:
            STATE.reports.append({"kind": "player", **obj})
        return self.reply("Y")

    def check_statuses(self, _path):
        q = unpack_json(KEY_CHECK_STATUSES, self.body.decode("latin-1"))
        results = []
        with STATE.lock:
            for em in q.get("emails", []):
                acc = STATE.by_email(str(em))
                if acc is None:
                    continue
                r = {"un": acc["un"], "em": acc["em"]}
                if q.get("program") in acc.get("programs", []):
                    r["co"] = 1
                if acc["status"] == 0:
                    r["nv"] = 1
                results.append(r)
        return self.reply("Y " + pack_json(KEY_CHECK_STATUSES, {"results": results}))

    def rankings(self, _path):
        q = unpack_json(KEY_RANKINGS, self.body.decode("latin-1"))
        gt = int(q.get("game_type", 0))
        with STATE.lock:
            table = sorted(((v[0], k[2], v) for k, v in STATE.ratings.items()
                            if k[0] == q.get("program") and k[1] == gt), key=lambda t: -t[0])
            names = dict(STATE.rating_names)
            names.update({a["un"].lower(): a["un"] for a in STATE.accounts.values()})
        rows = [[names.get(n, n), v[0], v[1], v[2], v[3]] for _, n, v in table]
        me = str(q.get("user_name", "")).lower()
        player = next((i for i, (_, n, _v) in enumerate(table) if n == me), -1)
        first = 0 if player < 0 else max(0, player - 10)
        last = min(len(rows), first + 21) - 1
        reply = {"range": [first, last, player], "top": rows[:3] if first > 0 else [],
                 "values": rows[first:last + 1]}
        return self.reply("Y " + pack_json(KEY_RANKINGS, reply))

    # -- the mail relay

    def relay(self, _path):
        raw = unpack(KEY_RELAY, self.params["data"])
        if not raw.endswith(b"\0"):
            return self.reply("X BADDATA")
        fields = raw[:-1].decode("latin-1").split("\n", 5)
        if len(fields) != 6 or not EMAIL_RE.match(fields[3]) or not fields[4] or not fields[5]:
            return self.reply("X BADDATA")
        with STATE.lock:
            STATE.mail(kind="relay", sender=fields[0], second=fields[1], name=fields[2],
                       to=fields[3], subject=fields[4], message=fields[5])
            answer = STATE.relay_reply
        return self.reply(answer)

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

    def fb_me(self, _path):
        if self.params.get("access_token") != FB_TOKEN:
            return self.reply(json.dumps({"error": {"type": "OAuthException"}}), status=400,
                              ctype="application/json")
        return self.reply('{"id":"1000001","name":"Test User","first_name":"Test",'
                          '"last_name":"User","email":"t@example.test",'
                          '"friends":{"data":[{"name":"A","id":"1000002"}]}}',
                          ctype="application/json")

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
        if self.params.get("access_token") != GOOGLE_TOKEN:
            return self.reply(json.dumps({"error": {"code": 401}}), status=401,
                              ctype="application/json")
        return self.reply(json.dumps({
            "id": "1234567890123456789", "displayName": "Test User",
            "emails": [{"value": "bad"}, {"value": "g@example.test"}],
            "name": {"familyName": "User", "givenName": "Test"},
            "image": {"url": base_of(self, "gapi") + "/photo.jpg?sz=50"}}),
            ctype="application/json")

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
            with STATE.lock:
                return self.reply(json.dumps(STATE.snapshot(), default=str),
                                  ctype="application/json")
        if path == "/_test/seed":
            seed = json.loads(self.body.decode("utf-8"))
            with STATE.lock:
                for r in seed.get("ratings", []):
                    STATE.ratings[(r["program"], r["game_type"], r["user"].lower())] = r["values"]
                    STATE.rating_names[r["user"].lower()] = r["user"]
                for g in seed.get("games", []):
                    STATE.games.setdefault(g["user"].lower(), []).append(g["row"])
                if "nodb" in seed:
                    STATE.nodb = bool(seed["nodb"])
                for k in ("fb_variant", "google_variant", "google_refresh"):
                    if k in seed:
                        setattr(STATE, k, seed[k])
                if "relay_reply" in seed:
                    STATE.relay_reply = seed["relay_reply"]
                if "latest_version" in seed:
                    STATE.latest_version = seed["latest_version"]
            return self.reply("Y")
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
    "/cgi-bin/friends/CheckStatuses.cgi": Handler.check_statuses,
    "/cgi-bin/network/GetRatingsIG.fcgi": Handler.rankings,
    "/cgi-bin/common/misc/ParseData.cgi": Handler.relay,
    "/cgi-bin/common/updater/CheckVersionV2.cgi": Handler.check_version,
    "/cgi-bin/common/fb/FbListAdd.cgi": Handler.fb_list,
    "/cgi-bin/common/fb/FbListGetUsersValues.cgi": Handler.fb_list,
    "/cgi-bin/common/fb/FbListGetFriends.cgi": Handler.fb_list,
    "/networking/ToursMain.php": Handler.tours,
    "/network": Handler.page,
    "/network/forgot.html": Handler.page,
    "/network/rankings": Handler.page,
    "/cgi-bin/network/HelpIG.cgi": Handler.page,
    "/cgi-bin/common/friend/ShowTellAFriend.cgi": Handler.page,
}
PREFIX_ROUTES = [
    ("/network/avatars/", Handler.avatar_file),
    ("/downloads/", Handler.download),
    ("/m_", Handler.page),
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
ROLES = ["maker", "fbgraph", "fbwww", "gacc", "gapi"]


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
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--tls-cert")
    ap.add_argument("--tls-key")
    ap.add_argument("--max-seconds", type=float, default=300.0)
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--tours-key", default=TOURS["key"])
    ap.add_argument("--tours-alphabet", default=TOURS["alphabet"])
    args = ap.parse_args()
    TOURS["key"], TOURS["alphabet"] = args.tours_key, args.tours_alphabet
    if args.self_test:
        self_test()
        return

    # One server per role ("PORT" is the maker's, "PORT_<ROLE>" the others'),
    # each also over TLS when a certificate is given.
    servers = []
    ctx = None
    if args.tls_cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls_cert, args.tls_key)
    lines = []
    for role in ROLES:
        plain = Server(("127.0.0.1", args.port if role == "maker" else 0), Handler)
        plain.role = role
        servers.append(plain)
        port = plain.server_address[1]
        BASES["http"][role] = "http://127.0.0.1:%d" % port
        lines.append(("PORT %d" if role == "maker" else "PORT_%s %%d" % role.upper()) % port)
        if ctx:
            tls = Server(("127.0.0.1", 0), Handler)
            tls.role = role
            tls.socket = ctx.wrap_socket(tls.socket, server_side=True)
            servers.append(tls)
            port = tls.server_address[1]
            BASES["https"][role] = "https://127.0.0.1:%d" % port
            lines.append(("TLSPORT %d" if role == "maker" else "TLSPORT_%s %%d" % role.upper())
                         % port)
    print("\n".join(lines))
    sys.stdout.flush()
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()

    # Ends with the parent (the test) or after the time limit, whichever first.
    parent = os.getppid()
    deadline = time.monotonic() + args.max_seconds
    while os.getppid() == parent and time.monotonic() < deadline:
        time.sleep(0.2)
    os._exit(0)


if __name__ == "__main__":
    main()
