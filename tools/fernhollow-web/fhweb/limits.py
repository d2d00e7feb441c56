"""What a stranger can repeat, counted in the store per kind and key (an
account, an address, an asker), so that every service process sharing the
database counts alike.

Two shapes: a window (`allow`: at most N events per key in a sliding hour,
counted from the first event of the window) and growing delays (`blocked`
and `fail`: after a number of free failures, each further try must wait a
delay that doubles with every failure, up to a ceiling)."""

# Failed sign-ins: free failures, then 2, 4, 8, ... seconds, at most 15
# minutes. Counted per address (which many players may share), per account
# and address, and per account (held only against addresses the account never
# signed in from); an account's failures are forgotten a day after the last
# one, an address's an hour after.
SIGNIN_FREE = {"signin-account": 5, "signin-pair": 5, "signin-address": 20}
SIGNIN_MAX_DELAY = 900.0
SIGNIN_FORGET = {"signin-account": 86400.0, "signin-pair": 86400.0, "signin-address": 3600.0}


def _row(db, kind, key):
    return db.one("SELECT count, since, last FROM counters WHERE kind = ? AND key = ?", (kind, key))


def allow(db, kind, key, limit, now, window=3600.0, count=1):
    """Counts count events; False (and nothing counted) when they would take
    the key past limit events in the current window."""
    db.lock("counter:%s:%s" % (kind, key))
    row = _row(db, kind, key)
    if row is None or row["since"] < now - window:
        if count > limit:
            return False
        db.run("INSERT INTO counters (kind, key, count, since, last) VALUES (?, ?, ?, ?, ?)"
               " ON CONFLICT (kind, key) DO UPDATE SET count = excluded.count, since = excluded.since,"
               " last = excluded.last", (kind, key, count, now, now))
        return True
    if row["count"] + count > limit:
        return False
    db.run("UPDATE counters SET count = count + ?, last = ? WHERE kind = ? AND key = ?",
           (count, now, kind, key))
    return True


def delay_of(kind, count):
    over = count - SIGNIN_FREE[kind]
    if over < 0:
        return 0.0
    return min(SIGNIN_MAX_DELAY, 2.0 ** (over + 1))


def blocked(db, kind, key, now):
    """Seconds the key must still wait before its next try (0: may try)."""
    db.lock("counter:%s:%s" % (kind, key))
    row = _row(db, kind, key)
    if row is None or row["last"] < now - SIGNIN_FORGET[kind]:
        return 0.0
    return max(0.0, row["last"] + delay_of(kind, row["count"]) - now)


def fail(db, kind, key, now):
    """Counts one failed try of the key (and forgets counters of any kind
    idle for two days, so that names tried once do not pile up)."""
    db.run("DELETE FROM counters WHERE last < ?", (now - 2 * 86400.0,))
    db.run("INSERT INTO counters (kind, key, count, since, last) VALUES (?, ?, 1, ?, ?)"
           " ON CONFLICT (kind, key) DO UPDATE SET"
           " count = CASE WHEN counters.last < ? THEN 1 ELSE counters.count + 1 END,"
           " last = excluded.last", (kind, key, now, now, now - SIGNIN_FORGET[kind]))


def clear(db, kind, key):
    db.run("DELETE FROM counters WHERE kind = ? AND key = ?", (kind, key))


def forgive_one(db, kind, key):
    """Takes back one counted try (one that turned out right)."""
    db.run("UPDATE counters SET count = count - 1 WHERE kind = ? AND key = ? AND count > 0", (kind, key))
