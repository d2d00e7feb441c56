"""What a stranger can repeat, counted in the store per kind and key (an
account, an address, an asker), so that every service process sharing the
database counts alike.

Two shapes: a window (`allow`: at most N events per key in a sliding hour,
counted from the first event of the window; `allow_all`: several bounds
that must all have room, none spent when one has not) and growing delays
(`blocked` and `fail`: after a number of free failures, each further try
must wait a delay that doubles with every failure, up to a ceiling).

A window's refusal is also remembered in the process until its window
ends (`refused`), so that a stranger past its bound is refused again
without a transaction: a flood of refused requests holds no lock the
others need.

An asking address is counted by `address_key`: an IPv4 address as it is,
an IPv6 address by its /64 (one subscriber's network), an IPv4 client of a
dual-stack listener by its IPv4 address; its network by `network_key`: the
/24 of an IPv4 address, the /48 of an IPv6 one (a site). What one address
may repeat is bounded by the address and by its network alike, the
network's bound sized so that a LAN party or a NAT of 32 players fits."""

import ipaddress

# Failed sign-ins: free failures, then 2, 4, 8, ... seconds, at most 15
# minutes. Counted per address (which many players may share), per account
# and address, and per account (held only against addresses the account never
# signed in from); an account's failures are forgotten a day after the last
# one, an address's an hour after.
SIGNIN_FREE = {"signin-account": 5, "signin-pair": 5, "signin-address": 20}
SIGNIN_MAX_DELAY = 900.0
SIGNIN_FORGET = {"signin-account": 86400.0, "signin-pair": 86400.0, "signin-address": 3600.0}


def plain_address(address):
    """A peer's address as text, the IPv4 one for an IPv4 client of a
    dual-stack listener ("::ffff:192.0.2.7" is "192.0.2.7"), without an
    IPv6 zone."""
    try:
        ip = ipaddress.ip_address(address.split("%", 1)[0])
    except ValueError:
        return address
    if ip.version == 6 and ip.ipv4_mapped is not None:
        return str(ip.ipv4_mapped)
    return str(ip)


def address_key(address):
    """An address as the limits count it (see the module's text)."""
    address = plain_address(address)
    if ":" in address:
        try:
            return str(ipaddress.ip_network(address + "/64", strict=False).network_address) + "/64"
        except ValueError:
            return address
    return address


def network_key(address):
    """The network an address is counted in (see the module's text)."""
    address = plain_address(address)
    try:
        ip = ipaddress.ip_address(address)
    except ValueError:
        return address
    prefix = 24 if ip.version == 4 else 48
    return "%s/%d" % (ipaddress.ip_network("%s/%d" % (ip, prefix), strict=False).network_address, prefix)


_REFUSED = {}  # (kind, key) -> when its window ends


def refused(kind, key, now):
    """True when this process saw the key's window refuse and the window
    has not ended yet."""
    until = _REFUSED.get((kind, key))
    if until is None:
        return False
    if until <= now:
        _REFUSED.pop((kind, key), None)
        return False
    return True


def _remember_refusal(kind, key, until):
    if len(_REFUSED) > 100000:
        _REFUSED.clear()
    _REFUSED[(kind, key)] = until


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
        if count == 1:
            _remember_refusal(kind, key, row["since"] + window)
        return False
    db.run("UPDATE counters SET count = count + ?, last = ? WHERE kind = ? AND key = ?",
           (count, now, kind, key))
    return True


def allow_all(db, bounds, now, window=3600.0, count=1):
    """Counts count events against each (kind, key, limit) of bounds; False
    (and nothing counted in any) when one of them has no room for them."""
    for kind, key, _limit in sorted(bounds):
        db.lock("counter:%s:%s" % (kind, key))
    for kind, key, limit in bounds:
        row = _row(db, kind, key)
        used = row["count"] if row is not None and row["since"] >= now - window else 0
        if used + count > limit:
            if count == 1 and row is not None:
                _remember_refusal(kind, key, row["since"] + window)
            return False
    for kind, key, limit in bounds:
        allow(db, kind, key, limit, now, window, count)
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
    """Takes back one counted try (one that turned out right, or that was
    refused before it did its work)."""
    _REFUSED.pop((kind, key), None)
    db.run("UPDATE counters SET count = count - 1 WHERE kind = ? AND key = ? AND count > 0", (kind, key))
