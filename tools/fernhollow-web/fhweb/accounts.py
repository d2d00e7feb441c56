"""Accounts and sessions: AccountsLogin.cgi and its actions, the account's
details and e-mail change, the mailed links, avatars, the lobby ticket, and
the lobby server's key.

Names and e-mail addresses are trimmed and must match their rule as a whole;
an account is found by its name or address compared without regard to case
(the keys un_key and em_key). A new name (or a rename) is refused when it
looks like another account's: their skeletons (names.py, the lobby's rule
too) are equal. Registrations check the name and address before the slow
hash, are bounded per asking address and per its network, and hash on a
lane of a few at once, more waiting their turn while it is a few seconds
away (HashLane) and refused past that rather than holding the request
threads sign-ins need. Lobby tickets are bounded per account, address and
network within a ticket's lifetime. Looking accounts up by name or address without the
account's session (whether it is taken, its status, a resent activation)
is bounded per asking address. Passwords: the game sends the SHA-256
digest of a password in its 48-character hash form; the store keeps only a
salted PBKDF2 of that digest and never gives it out. A sign-in answers a
session token; a session ends a fixed time after the sign-in, after a shorter time
unused, or when the game signs out. Failed sign-ins are limited with growing
delays per address, per account and address, and per account for the
addresses the account has never signed in from nor opened a mailed link of
its at (so that strangers who know a name never hold its owner at a known
address); an unknown name is answered
as a wrong password is, after the same work. A password's salt and hash
reach the database as secrets, never in a statement's text."""

import hashlib
import hmac
import json
import logging
import re
import secrets
import threading
import time

from . import codec, limits, mail, names, providers
from .store import SECRET_BLOB
from .web import MAX_AVATAR, BadRequest, Reply, html, not_found, readonly, text

LOG = logging.getLogger("fernhollow-web")

NAME_RE = re.compile(r"[A-Za-z0-9](?:[A-Za-z0-9 ]{0,17}[A-Za-z0-9])?")
EMAIL_RE = providers.EMAIL_RE
EXT_RE = re.compile(r"[A-Za-z0-9]{1,4}")
CC_RE = re.compile(r"[A-Za-z]{2}")
PROGRAM_RE = re.compile(r"[A-Za-z0-9]{1,31}")
TICKET_SECONDS = 120.0
# Tickets in one ticket's lifetime: a player logs in to a room or two a
# minute; a NAT of 32 players shares an address, a LAN party a network.
# Past them the lobby's store of used tickets (200,000) holds the tickets of
# 780 networks' worth of logins at their bound.
TICKETS_PER_ACCOUNT = 10
TICKETS_PER_ADDRESS = 64
TICKETS_PER_NETWORK = 256
LINK_SECONDS = 48 * 3600.0
DUMMY_SALT = b"\0" * 16
REGISTRATIONS_PER_ADDRESS = 40  # an hour (a NAT of 32 players fits)
REGISTRATIONS_PER_NETWORK = 100  # an hour, from one network (limits.network_key)
LOOKUPS_PER_ADDRESS = 300       # an hour: names or addresses looked up without their session

SETTINGS = {
    "iterations": 200000,
    "session_seconds": 30 * 86400.0,      # a session ends this long after its sign-in
    "session_idle_seconds": 14 * 86400.0,  # ... or when unused this long
    # Derived from the key shared with the lobby server (lobby_keys):
    # tickets are signed with one, the lobby's requests show the other.
    "ticket_key": "",
    "bearer_key": "",
}


class HashLane:
    """The new passwords' slow hashes (registrations, password changes): at
    most size at once in this process; more wait their turn while the wait
    their place in the queue means stays within wait_seconds (the queue is
    sized by the time a hash takes: the average of those made, or the age
    of the oldest one running when that is longer), at most most_waiting of
    them; any more are refused at once. A waiter whose turn has not come by
    wait_seconds is refused then. The request threads hold waiters only
    within most_waiting, which the worker adds to its threads, so that
    waiting hashes never take the threads sign-ins need."""

    def __init__(self, size, wait_seconds=10.0, most_waiting=128):
        self.size = size
        self.wait_seconds = wait_seconds
        self.most_waiting = most_waiting
        self.slots = threading.BoundedSemaphore(size)
        self.lock = threading.Lock()
        self.waiting = 0
        self.running = {}      # a running hash's key -> when it began
        self.average = None    # seconds a hash took, a moving average

    def expected_wait(self, now):
        """The wait of one more waiter (under the lock)."""
        took = max([self.average or 0.0] + [now - began for began in self.running.values()])
        return (self.waiting // self.size + 1) * took

    def run(self, fn, *args):
        """fn(*args) in its turn, or None when the lane has no room."""
        if not self.slots.acquire(blocking=False):
            with self.lock:
                if self.waiting >= self.most_waiting or \
                        self.expected_wait(time.monotonic()) > self.wait_seconds:
                    return None
                self.waiting += 1
            try:
                got = self.slots.acquire(timeout=self.wait_seconds)
            finally:
                with self.lock:
                    self.waiting -= 1
            if not got:
                return None
        began = time.monotonic()
        key = object()
        with self.lock:
            self.running[key] = began
        try:
            return fn(*args)
        finally:
            took = time.monotonic() - began
            with self.lock:
                del self.running[key]
                self.average = took if self.average is None else 0.8 * self.average + 0.2 * took
            self.slots.release()


HASH_LANE = HashLane(2)  # its size set by the command line


# ------------------------------------------------------------ names and keys

def clean(value):
    return (value or "").strip()


def name_ok(name):
    return NAME_RE.fullmatch(name) is not None


def email_ok(email):
    return EMAIL_RE.fullmatch(email) is not None and len(email) <= 99


def key_of(text_value):
    """How a name or an address is compared: trimmed, without regard to case."""
    return clean(text_value).lower()


def look_alike(db, name, except_id=0):
    """An account (its id) whose name looks like name, but except_id; or None."""
    return db.one("SELECT id FROM accounts WHERE un_skel = ? AND id <> ? LIMIT 1",
                  (names.skeleton(name), except_id))


def fill_skeletons(store):
    """Gives the accounts of an older database (or of another tool's
    writing) their names' skeletons."""
    with store.transaction() as tx:
        rows = tx.all("SELECT id, un FROM accounts WHERE un_skel IS NULL")
        for r in rows:
            tx.run("UPDATE accounts SET un_skel = ? WHERE id = ?", (names.skeleton(r["un"]), r["id"]))
    if rows:
        LOG.info("skeletons of %d accounts' names filled in", len(rows))


def find(db, em=None, un=None):
    if em is not None:
        return db.one("SELECT * FROM accounts WHERE em_key = ?", (key_of(em),))
    if un is not None:
        return db.one("SELECT * FROM accounts WHERE un_key = ?", (key_of(un),))
    return None


def by_id(db, acc_id):
    return db.one("SELECT * FROM accounts WHERE id = ?", (acc_id,))


def decoded(params, name):
    return codec.b64_decode(params[name]).decode("latin-1")


KNOWN_ADDRESSES = 20  # the addresses an account signed in from (or read its mail at) that are remembered


def password_record(digest):
    salt = secrets.token_bytes(16)
    n = SETTINGS["iterations"]
    return salt, hashlib.pbkdf2_hmac("sha256", digest, salt, n), n


def laned_password_record(digest):
    """A new password's record, hashed on the lane; None when the lane has
    no room (the asker tries again later)."""
    record = HASH_LANE.run(password_record, digest)
    if record is None:
        LOG.warning("a new password's hash refused: the lane of %d is full", HASH_LANE.size)
    return record


def set_password(db, acc_id, record):
    """Stores a password record (salt, hash, iterations) for the account."""
    salt, pw, iterations = record
    db.put_secrets([salt, pw])
    db.run("UPDATE accounts SET pw_salt = %s, pw_hash = %s, pw_iterations = ? WHERE id = ?"
           % (SECRET_BLOB(1), SECRET_BLOB(2)), (iterations, acc_id))


def remember_address(req, acc_id):
    """The account signed in from the request's address, or opened a link
    mailed to it there: its owner's sign-ins from there are not held by
    strangers' failures, nor its mails by strangers' share of them."""
    db, now, where = req.db, req.now(), limits.address_key(req.client)
    db.run("INSERT INTO known_addresses (account_id, address, last) VALUES (?, ?, ?) ON CONFLICT"
           " (account_id, address) DO UPDATE SET last = excluded.last", (acc_id, where, now))
    db.run("DELETE FROM known_addresses WHERE account_id = ? AND address NOT IN (SELECT address FROM"
           " known_addresses WHERE account_id = ? ORDER BY last DESC LIMIT ?)", (acc_id, acc_id, KNOWN_ADDRESSES))


def end_sessions(db, acc_id, keep=None):
    """Ends every session of the account (but keep, a session token)."""
    if keep:
        return db.run("DELETE FROM sessions WHERE account_id = ? AND token_key <> ?",
                      (acc_id, codec.secret_key(keep)))
    return db.run("DELETE FROM sessions WHERE account_id = ?", (acc_id,))


def end_links(db, acc_id):
    """Ends every mailed link of the account that is still outstanding (a
    password reset or change: an older link must not set another)."""
    return db.run("DELETE FROM codes WHERE account_id = ?", (acc_id,))


# ------------------------------------------------------------------ sessions

def new_session(req, acc_id):
    now = req.now()
    token = codec.new_token()
    db = req.db
    db.run("DELETE FROM sessions WHERE created < ? OR last_used < ?",
           (now - SETTINGS["session_seconds"], now - SETTINGS["session_idle_seconds"]))
    db.run("INSERT INTO sessions (token_key, account_id, created, last_used) VALUES (?, ?, ?, ?)",
           (codec.secret_key(token), acc_id, now, now))
    return token


def session_account(req, token):
    """The account id of a live session, or None; using a session keeps it
    from ending unused (not past its fixed lifetime)."""
    if not isinstance(token, str) or not codec.TOKEN_RE.fullmatch(token):
        return None
    now = req.now()
    key = codec.secret_key(token)
    row = req.db.one("SELECT account_id, created, last_used FROM sessions WHERE token_key = ?", (key,))
    if row is None:
        return None
    if row["created"] < now - SETTINGS["session_seconds"] or \
            row["last_used"] < now - SETTINGS["session_idle_seconds"]:
        req.db.run("DELETE FROM sessions WHERE token_key = ?", (key,))
        return None
    req.db.run("UPDATE sessions SET last_used = ? WHERE token_key = ?", (now, key))
    return row["account_id"]


def signed_in(req, acc, token):
    """True when the token is a live session of the account."""
    return acc is not None and session_account(req, token) == acc["id"]


def session_of(req, token):
    """The account of a live session, or None."""
    acc_id = session_account(req, token)
    return by_id(req.db, acc_id) if acc_id is not None else None


# ------------------------------------------------------------ AccountsLogin.cgi

def accounts_login(req):
    p = req.form()
    req.action = p.get("ac", "?")[:2]
    values = {}
    for k in ("em", "un", "nun", "fb"):
        if k in p:
            values[k] = clean(decoded(p, k))
    ac = p.get("ac")
    if ac == "9":
        return text(provider_sign_in(req, values, p))
    if ac == "1":
        return text(register(req, values, p))
    if ac == "2":
        return text(check_password(req, values, p))
    if ac == "10":
        # Signing out: the session ends here too, not only in the game.
        token = p.get("tk", "")
        if codec.TOKEN_RE.fullmatch(token):
            req.db.run("DELETE FROM sessions WHERE token_key = ?", (codec.secret_key(token),))
        return text("Y")
    if ac not in ("0", "3", "5", "6", "7", "8"):
        raise BadRequest("unknown action")
    asker = limits.address_key(req.client)
    if ac in ("0", "3", "6") and limits.refused("lookups", asker, req.now()):
        return text("X LIMIT")
    db = req.db
    acc = find(db, em=values["em"]) if "em" in values else find(db, un=values.get("un", ""))
    # A look-up by name or address tells whether an account has it: without
    # the account's own session, bounded per asking address.
    mine = ac in ("5", "7", "8") and signed_in(req, acc, p.get("tk"))
    if not mine and not limits.allow(db, "lookups", asker, LOOKUPS_PER_ADDRESS, req.now()):
        LOG.warning("%s: account look-ups refused: limit reached", req.where())
        return text("X LIMIT")
    if ac == "0":
        taken = acc is not None or ("un" in values and look_alike(db, values["un"]) is not None)
        return text("N" if taken else "Y")
    if acc is None:
        return text("X UNUN")
    if ac == "3":
        return text("Y" if mail.activation(req, acc) else "X LIMIT")
    if ac == "6":
        if acc["status"] == 0:
            mail.activation(req, acc)
        return text("Y %d" % acc["status"])
    # The rest reveal or change the account: its session only.
    if not mine:
        return text("X TOKEN")
    if ac == "5":
        return text("Y " + json.dumps({"un": acc["un"], "em": acc["em"], "cc": acc["cc"],
                                        "ave": acc["ave"]}))
    if ac == "7":
        program = p.get("pr", "")
        if not PROGRAM_RE.fullmatch(program):
            raise BadRequest("bad program name")
        db.run("INSERT INTO programs (account_id, program) VALUES (?, ?)"
               " ON CONFLICT (account_id, program) DO NOTHING", (acc["id"], program))
        return text("Y")
    new = values.get("nun", "")
    db.lock("accounts")
    acc = by_id(db, acc["id"])
    if acc["renamed"]:
        return text("X UNCB")
    if not name_ok(new):
        return text("X UNUN")
    other = find(db, un=new)
    if (other is not None and other["id"] != acc["id"]) or look_alike(db, new, acc["id"]) is not None:
        return text("X NUNE")
    db.run("UPDATE accounts SET un = ?, un_key = ?, un_skel = ?, renamed = 1 WHERE id = ?",
           (new, key_of(new), names.skeleton(new), acc["id"]))
    LOG.info("account %d renamed", acc["id"])
    return text("Y")


def registration_refused(db, un, em, who):
    """Why the name and address cannot be registered ("X email", "X uname",
    "X PROVIDER"), or None."""
    holder = find(db, em=em)
    if holder is not None and (who is None or holder["status"] >= 1):
        return "X email"
    if find(db, un=un) is not None or look_alike(db, un) is not None:
        return "X uname"
    if who is not None and db.one("SELECT id FROM accounts WHERE service_id = ?",
                                  (who["service_id"],)) is not None:
        return "X PROVIDER"
    return None


def register(req, v, p):
    un, em, cc = v.get("un", ""), v.get("em", ""), p.get("cc", "")
    if not email_ok(em):
        return "X bad_email"
    if not name_ok(un):
        return "X bad_uname"
    if cc and not CC_RE.fullmatch(cc):
        raise BadRequest("bad country code")
    who = None
    digest = record = None
    if "fb" in v:
        if "ph" in p:
            raise BadRequest("a password and a provider")
        # An account bound to a provider's identity: the provider must vouch
        # for the token, the id and the e-mail address, before anything is kept.
        who = providers.identity(p.get("pv", v["fb"][:1]), p.get("at", ""))
        if who is None or who["service_id"] != v["fb"] or who["em"].lower() != em.lower():
            return "X PROVIDER"
    elif "ph" in p:
        try:
            digest = codec.digest_of_hash48(p["ph"])
        except ValueError:
            return "X PWBD"
    else:
        return "X PWBD"
    # The asker's bound, and the name and the address: a refused
    # registration costs no hash (and one past a bound seen before, no
    # transaction).
    where, network = limits.address_key(req.client), limits.network_key(req.client)
    bounds = [("registrations", where, REGISTRATIONS_PER_ADDRESS),
              ("registrations-network", network, REGISTRATIONS_PER_NETWORK)]
    if any(limits.refused(kind, key, req.now()) for kind, key, _n in bounds):
        return "X LIMIT"
    db = req.db
    refused = registration_refused(db, un, em, who)
    if refused:
        return refused
    if not limits.allow_all(db, bounds, req.now()):
        LOG.warning("%s: registration refused: limit reached", req.where())
        return "X LIMIT"
    if digest is not None:
        req.commit()  # the slow hash, outside any transaction
        record = laned_password_record(digest)
        if record is None:
            # No hash was made: the try is not the address's nor its network's to pay.
            for kind, key, _n in bounds:
                limits.forgive_one(req.db, kind, key)
            return "X BUSY"
        db = req.db
    db.lock("accounts")
    refused = registration_refused(db, un, em, who)
    if refused:
        return refused
    holder = find(db, em=em)
    if holder is not None:
        # The provider proved the address; the account holding it never did,
        # so it gives the address up (it keeps its name, password and games).
        db.run("UPDATE accounts SET em = '', em_key = NULL WHERE id = ?", (holder["id"],))
        LOG.warning("account %d gave up an address it never verified to a provider's account",
                    holder["id"])
    acc_id = db.insert(
        "INSERT INTO accounts (un, un_key, un_skel, em, em_key, cc, service_id, status, created)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        (un, key_of(un), names.skeleton(un), em, key_of(em), cc.upper(), who["service_id"] if who else None,
         1 if who else 0, req.now()))
    if record:
        set_password(db, acc_id, record)
    remember_address(req, acc_id)
    LOG.info("account %d registered%s", acc_id, " through " + who["service_id"][0] if who else "")
    # The registration says when its activation mail could not be sent now
    # (the game tells the player to ask for it again later).
    unsent = who is None and not mail.activation(req, by_id(db, acc_id))
    return "Y " + new_session(req, acc_id) + (" NOMAIL" if unsent else "")


def verify_password(req, by_email, who, digest):
    """The sign-in limits and the password check, shared by the game's
    sign-in and the service's pages: (account, None) when the password is
    the account's, else (account or None, "X LIMIT" | "X PWBD" | "PROVIDER").
    A try is counted before the slow hash (so that many guessers at once are
    limited too) and forgiven when the password matched. Ends the request's
    transaction (the hash runs outside it)."""
    db = req.db
    now = req.now()
    acc = find(db, em=who) if by_email else find(db, un=who)
    account_key = "account:%d" % acc["id"] if acc else "name:" + key_of(who)
    where = limits.address_key(req.client)
    pair_key = account_key + "@" + where
    known = acc is not None and db.one("SELECT 1 AS x FROM known_addresses WHERE account_id = ? AND address = ?",
                                       (acc["id"], where)) is not None
    waits = [limits.blocked(db, "signin-address", where, now), limits.blocked(db, "signin-pair", pair_key, now)]
    if not known:
        # Failures from everywhere hold only addresses the owner never used.
        waits.append(limits.blocked(db, "signin-account", account_key, now))
    if max(waits) > 0:
        LOG.warning("sign-in refused for %.0f s more: too many failed tries", max(waits))
        return acc, "X LIMIT"
    if acc is not None and acc["pw_hash"] is None:
        return acc, "PROVIDER"  # an account that signs in through a provider only
    limits.fail(db, "signin-pair", pair_key, now)
    limits.fail(db, "signin-account", account_key, now)
    if acc is not None:
        salt, stored, iterations = bytes(acc["pw_salt"]), bytes(acc["pw_hash"]), acc["pw_iterations"]
    else:
        salt, stored, iterations = DUMMY_SALT, None, SETTINGS["iterations"]
    req.commit()
    # The same work for an unknown name as for a known one.
    mine = hashlib.pbkdf2_hmac("sha256", digest, salt, iterations)
    db = req.db
    if stored is None or not digest or not hmac.compare_digest(mine, stored):
        LOG.info("sign-in failed (%s)", "account %d" % acc["id"] if acc else "no such account")
        limits.fail(db, "signin-address", where, now)
        return acc, "X PWBD"
    # The owner's success forgives its own address; the account's count of
    # failures from elsewhere stays (the owner at a known address never waits
    # for it, a new place does while strangers keep guessing).
    limits.clear(db, "signin-pair", pair_key)
    limits.forgive_one(db, "signin-account", account_key)
    remember_address(req, acc["id"])
    return by_id(db, acc["id"]), None


def check_password(req, v, p):
    """ac=2: the game's sign-in."""
    try:
        digest = codec.digest_of_hash48(p.get("ph", ""))
    except ValueError:
        digest = b""
    acc, refused = verify_password(req, "em" in v, v.get("em") if "em" in v else v.get("un", ""), digest)
    if refused == "PROVIDER":
        return "Y %d" % acc["status"]
    if refused:
        return refused
    return "Y %d %s" % (acc["status"], new_session(req, acc["id"]))


def provider_sign_in(req, v, p):
    """ac=9: a sign-in through Facebook or Google. The provider's token is
    checked with the provider first; the account bound to the identity signs
    in, or else the account holding the provider's verified address, once
    its owner has verified that address (a registrant who never proved it
    does not get the identity)."""
    who = providers.identity(p.get("pv", ""), p.get("at", ""))
    if who is None:
        return "X PROVIDER"
    if v.get("fb") not in (None, who["service_id"]) or \
            v.get("em", who["em"]).lower() != who["em"].lower():
        return "X PROVIDER"
    db = req.db
    db.lock("accounts")
    acc = db.one("SELECT * FROM accounts WHERE service_id = ?", (who["service_id"],))
    if acc is None:
        acc = find(db, em=who["em"])
        if acc is None:
            return "X UNUN"
        if acc["status"] < 1:
            LOG.warning("provider identity not bound to account %d: its address was never verified",
                        acc["id"])
            return "X UNUN"
        if acc["service_id"]:
            return "X PROVIDER"
        db.run("UPDATE accounts SET service_id = ? WHERE id = ?", (who["service_id"], acc["id"]))
    LOG.info("account %d signed in through %s", acc["id"], who["service_id"][0])
    return "Y %d %s" % (max(acc["status"], 1), new_session(req, acc["id"]))


# -------------------------------------------- details, e-mail change, links

def update_details(req):
    if req.method != "POST":
        raise BadRequest("details are posted")
    p = req.form()
    raw = codec.unpack(codec.KEY_UPDATE_DETAILS, p["b"])
    detail = raw.split(b"\0", 1)[0].decode("latin-1")
    m = re.fullmatch(r"_(UN|EM)_:(.*?)_(CC|FB)_:(.*?)_#_", detail, re.S)
    if not m:
        raise BadRequest("bad details")
    who = None
    if m.group(3) == "FB":
        if not re.fullmatch(r"[FG]_[0-9]{1,19}", m.group(4)):
            raise BadRequest("bad service id")
        # A service id is bound only with the provider's word for it.
        who = providers.identity(m.group(4)[0], p.get("at", ""))
        if who is None or who["service_id"] != m.group(4):
            return text("X PROVIDER")
    db = req.db
    acc = find(db, un=m.group(2)) if m.group(1) == "UN" else find(db, em=m.group(2))
    if acc is None:
        return text("X UNUN")
    if not signed_in(req, acc, p.get("tk")):
        return text("X TOKEN")
    if who is None:
        if not CC_RE.fullmatch(m.group(4)):
            raise BadRequest("bad country code")
        db.run("UPDATE accounts SET cc = ? WHERE id = ?", (m.group(4).upper(), acc["id"]))
        return text("Y 1")
    db.lock("accounts")
    holder = db.one("SELECT id FROM accounts WHERE service_id = ?", (who["service_id"],))
    if holder is not None and holder["id"] != acc["id"]:
        return text("X PROVIDER")
    db.run("UPDATE accounts SET service_id = ? WHERE id = ?", (who["service_id"], acc["id"]))
    return text("Y 1")


def change_email(req):
    obj = req.json_body(codec.KEY_CHANGE_EMAIL)
    db = req.db
    acc = find(db, un=str(obj.get("un", "")))
    if acc is None or acc["em_key"] != key_of(str(obj.get("oe", ""))):
        return text("X UNUN")
    if not signed_in(req, acc, obj.get("tk")):
        return text("X TOKEN")
    new = clean(str(obj.get("ne", "")))
    db.lock("accounts")
    if not email_ok(new) or find(db, em=new) is not None:
        return text("X email")
    # The change waits for a confirmation from the new address: whoever asks
    # must be able to read its mail.
    if not mail.email_change(req, acc, new):
        return text("X LIMIT")
    db.run("UPDATE accounts SET pending_em = ? WHERE id = ?", (new, acc["id"]))
    return text("Y 1")


def new_code(req, kind, acc_id, new_em=""):
    code = secrets.token_urlsafe(24)
    now = req.now()
    req.db.run("DELETE FROM codes WHERE created < ?", (now - LINK_SECONDS,))
    req.db.run("INSERT INTO codes (code_key, kind, account_id, new_em, created) VALUES (?, ?, ?, ?, ?)",
               (codec.secret_key(code), kind, acc_id, new_em, now))
    return code


def take_code(req, code, kind, max_age=LINK_SECONDS):
    """The code's row, used up; None when unknown, used or older than max_age."""
    if not re.fullmatch(r"[A-Za-z0-9_-]{16,64}", code or ""):
        return None
    row = req.db.one("DELETE FROM codes WHERE code_key = ? AND kind = ?"
                     " RETURNING account_id, new_em, created", (codec.secret_key(code), kind))
    if row is None or row["created"] < req.now() - max_age:
        return None
    return row


def peek_code(req, code, kind, max_age=LINK_SECONDS):
    """The code's row if it is still good, not used up."""
    if not re.fullmatch(r"[A-Za-z0-9_-]{16,64}", code or ""):
        return None
    row = req.db.one("SELECT account_id, created FROM codes WHERE code_key = ? AND kind = ?",
                     (codec.secret_key(code), kind))
    return row if row is not None and row["created"] >= req.now() - max_age else None


def confirm_page(req):
    """A mailed link of an activation or an address change: 404 for one
    that is not good (unknown, used or too old), as the reset page's."""
    code = req.params.get("c", "")
    db = req.db
    gone = "This link is not valid any more."
    if req.path.endswith("/verify"):
        row = take_code(req, code, "verify")
        if row is None:
            return html("Fernhollow Network", gone, status=404)
        db.run("UPDATE accounts SET status = 1 WHERE id = ? AND status < 1", (row["account_id"],))
        page = "Your account is verified."
    else:
        row = take_code(req, code, "email")
        db.lock("accounts")
        acc = by_id(db, row["account_id"]) if row else None
        if acc is None or acc["pending_em"] != row["new_em"]:
            return html("Fernhollow Network", gone, status=404)
        if find(db, em=row["new_em"]) is not None:
            return html("Fernhollow Network", "That e-mail address belongs to another account now.", status=409)
        # The link reached the new address: that address is verified.
        db.run("UPDATE accounts SET em = ?, em_key = ?, pending_em = '',"
               " status = CASE WHEN status < 1 THEN 1 ELSE status END WHERE id = ?",
               (row["new_em"], key_of(row["new_em"]), acc["id"]))
        page = "Your e-mail address is changed."
    # Whoever opens the account's mailed link reads its mail: the owner.
    remember_address(req, row["account_id"])
    return html("Fernhollow Network", page)


# ---------------------------------------------------------------- avatars

def upload_avatar(req):
    try:
        inflated = codec.inflate(req.body, MAX_AVATAR + 1024)
    except ValueError:
        return text("X TOOBIG")
    raw = codec.blowfish(codec.KEY_AVATAR, inflated, False)
    m = re.match(rb"UN:(.*?)_\^_(.*?)_TK_(.*?)_#_", raw, re.S)
    if not m:
        raise BadRequest("bad avatar upload")
    name, ext = clean(m.group(1).decode("latin-1")), m.group(2).decode("latin-1")
    token = m.group(3).decode("latin-1")
    if len(raw) - m.end() > MAX_AVATAR or len(raw) == m.end():
        return text("X TOOBIG")
    if not name_ok(name) or not EXT_RE.fullmatch(ext):
        raise BadRequest("bad avatar name")
    db = req.db
    acc = find(db, un=name)
    if acc is None:
        return text("X UNUN")
    if not signed_in(req, acc, token):
        return text("X TOKEN")
    db.run("INSERT INTO avatars (account_id, ext, data) VALUES (?, ?, ?) ON CONFLICT (account_id)"
           " DO UPDATE SET ext = excluded.ext, data = excluded.data",
           (acc["id"], ext.lower(), db.blob(raw[m.end():])))
    db.run("UPDATE accounts SET ave = ? WHERE id = ?", (ext.lower(), acc["id"]))
    return text("Y %d" % len(req.body))


@readonly
def avatar_file(req):
    import urllib.parse
    name, _, ext = urllib.parse.unquote(req.path[len("/network/avatars/"):]).rpartition(".")
    if not name or not ext:
        return not_found()
    row = req.db.one("SELECT avatars.data FROM avatars JOIN accounts ON accounts.id = account_id"
                     " WHERE accounts.un_key = ? AND avatars.ext = ?", (key_of(name), ext.lower()))
    if row is None:
        return not_found()
    return Reply(bytes(row["data"]), ctype="application/octet-stream")


# ------------------------------------------------------------ lobby tickets

# A lobby ticket is the service's signed word that a login is an account's:
#   1.<account>.<expiry>.<owner>.<nonce>.<name>.<mac>
# (the account's id; the Unix second it expires; 1 when the account owns its
# name (owns_name); 16 new hexadecimal digits; the name as stored, as the
# hexadecimal digits of its UTF-8; HMAC-SHA256 under the ticket key of
# TICKET_DOMAIN and every character before ".<mac>", in hexadecimal). The
# lobby server checks it itself with the ticket key, derived from the key
# it shares with the service, so that a login costs the service no request.
# The lobby server's own requests show the service the bearer key, derived
# from the same shared key for that job alone: one of its requests seen on
# the wire lets nobody sign a ticket.
TICKET_DOMAIN = b"fernhollow lobby ticket\n"
KEY_SALT = b"fernhollow lobby"


def hkdf_sha256(salt, key, info, length=32):
    """HKDF-SHA256 (RFC 5869)."""
    prk = hmac.new(salt, key, hashlib.sha256).digest()
    out, block, n = b"", b"", 1
    while len(out) < length:
        block = hmac.new(prk, block + info + bytes([n]), hashlib.sha256).digest()
        out, n = out + block, n + 1
    return out[:length]


def lobby_keys(shared):
    """The (ticket key, bearer key) of the shared key: each its job's own,
    as 64 lowercase hexadecimal digits (the lobby derives the same:
    MpSystemLobbyTicket.h)."""
    shared = shared.encode("ascii")
    return (hkdf_sha256(KEY_SALT, shared, b"ticket signing").hex(),
            hkdf_sha256(KEY_SALT, shared, b"bearer token").hex())


def ticket_mac(key, signed_part):
    return hmac.new(key.encode("ascii"), TICKET_DOMAIN + signed_part.encode("ascii"), hashlib.sha256).hexdigest()


def owns_name(db, acc):
    """Whether the account owns its name in the lobby: its address is
    verified, and no account whose name looks alike and that registered
    before it has verified its own (the lobby then lets no one else, whatever
    ticket it has, take the name)."""
    if acc["status"] < 1:
        return False
    return db.one("SELECT 1 AS x FROM accounts WHERE un_skel = ? AND status >= 1 AND id < ? LIMIT 1",
                  (acc["un_skel"], acc["id"])) is None


def signed_ticket(key, acc, owner, nonce, now):
    signed_part = "1.%d.%d.%d.%s.%s" % (acc["id"], int(now + TICKET_SECONDS), 1 if owner else 0,
                                        nonce, acc["un"].encode("utf-8").hex())
    return signed_part + "." + ticket_mac(key, signed_part)


def lobby_ticket(req):
    """LobbyTicket.cgi: a single-use ticket for the account's next login to
    a lobby room, signed with the ticket key (the lobby server keeps its
    nonces for the single use), so that the session itself never travels
    over the lobby's unencrypted link."""
    if req.method != "POST":
        raise BadRequest("tickets are posted")
    p = req.form()
    acc = session_of(req, p.get("tk"))
    if acc is None:
        return text("X TOKEN")
    for field, column in (("un", "un_key"), ("em", "em_key")):
        if field in p and key_of(decoded(p, field)) != acc[column]:
            return text("X TOKEN")
    key = SETTINGS["ticket_key"]
    if not key:
        LOG.warning("lobby ticket asked for, but this service has no lobby key to sign it with")
        return text("X KEY")
    # The lobby keeps every ticket's nonce for the ticket's lifetime: the
    # tickets an account, an address and a network get in that time are
    # bounded, so that its store of used tickets cannot fill.
    now, where = req.now(), req.client
    bounds = [("tickets-account", str(acc["id"]), TICKETS_PER_ACCOUNT),
              ("tickets-address", limits.address_key(where), TICKETS_PER_ADDRESS),
              ("tickets-network", limits.network_key(where), TICKETS_PER_NETWORK)]
    if not limits.allow_all(req.db, bounds, now, window=TICKET_SECONDS):
        LOG.warning("%s: lobby ticket for account %d refused: limit reached", req.where(), acc["id"])
        return text("X LIMIT")
    return text("Y " + signed_ticket(key, acc, owns_name(req.db, acc), secrets.token_hex(8), req.now()))


_KEY_LOG = {}


def lobby_key_ok(req):
    """True for a request that carries the lobby server's bearer key. A
    missing or wrong key is logged at most once a minute per address."""
    key = SETTINGS["bearer_key"]
    auth = req.header("Authorization") or ""
    given = auth[7:] if auth.startswith("Bearer ") else ""
    if key and hmac.compare_digest(given.encode("utf-8", "replace"), key.encode("utf-8")):
        return True
    now = time.monotonic()
    if now - _KEY_LOG.get(req.client, -1e9) >= 60.0:
        if len(_KEY_LOG) > 4096:
            _KEY_LOG.clear()
        _KEY_LOG[req.client] = now
        LOG.warning("%s: lobby request without the right key%s", req.client,
                    "" if key else " (this service has no lobby key)")
    return False


def lobby_body(req):
    obj = codec.parse_json(req.body.decode("utf-8"))
    if not isinstance(obj, dict):
        raise BadRequest("not an object")
    return obj


def key_refused():
    return Reply("X KEY", 403)


ROUTES = {
    "/cgi-bin/network/AccountsLogin.cgi": accounts_login,
    "/cgi-bin/network/UpdateDetailsIG.cgi": update_details,
    "/cgi-bin/network/ChangeEmail.cgi": change_email,
    "/cgi-bin/network/UploadAvatarIG.cgi": upload_avatar,
    "/cgi-bin/network/LobbyTicket.cgi": lobby_ticket,
    "/network/verify": confirm_page,
    "/network/confirm-email": confirm_page,
}
PREFIX_ROUTES = [("/network/avatars/", avatar_file)]
