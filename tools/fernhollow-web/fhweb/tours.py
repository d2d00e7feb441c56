"""The tournament script (/networking/ToursMain.php): values coded as
Blowfish then Base32 (codec.decode_coded). Tournaments are kept in the store,
at most TOURS_PER_PROGRAM per program, and one address creates at most a few
an hour."""

import json
import logging

from . import codec, limits
from .web import text

LOG = logging.getLogger("fernhollow-web")

TOURS_PER_PROGRAM = 200
CREATIONS_PER_ASKER = 10  # an hour
MAX_FIELD = 64


def _coded(p, name):
    value = codec.decode_coded(p[name])
    if len(value) > MAX_FIELD or any(ord(c) < 32 for c in value):
        raise ValueError("bad %s" % name)
    return value


def tours(req):
    p = req.params
    try:
        program = _coded(p, "pn")
    except (KeyError, ValueError):
        return text("X BADDATA")
    db = req.db
    if p.get("fn") == "2":
        listing = []
        for t in db.all("SELECT id, name, fields FROM tours WHERE program = ? ORDER BY id LIMIT ?",
                        (program, TOURS_PER_PROGRAM)):
            f = json.loads(t["fields"])
            listing.append({"id": str(t["id"]), "na": t["name"], "ty": f["ty"], "np": "0", "gp": "0",
                            "se": f["se"]})
        return text("Y " + json.dumps({"ToursList": listing}))
    if p.get("fn") == "1":
        try:
            name = _coded(p, "tn")
            fields = {"ty": str(int(p["tt"][:3]) - 1), "access": str(int(p["re"][:3]) - 1),
                      "se": _coded(p, "se"), "password": _coded(p, "pa"), "d1": _coded(p, "d1"),
                      "d2": _coded(p, "d2")}
        except (KeyError, ValueError):
            return text("X BADDATA")
        if not name:
            return text("X BADDATA")
        db.lock("tours")
        if db.one("SELECT id FROM tours WHERE program = ? AND name_key = ?",
                  (program, name.lower())) is not None:
            return text("X EXISTS")
        if db.one("SELECT COUNT(*) AS n FROM tours WHERE program = ?", (program,))["n"] >= TOURS_PER_PROGRAM:
            LOG.warning("tournament not created: the program has %d", TOURS_PER_PROGRAM)
            return text("X FULL")
        if not limits.allow(db, "tours", req.client, CREATIONS_PER_ASKER, req.now()):
            LOG.warning("tournament not created: %s created enough this hour", req.client)
            return text("X LIMIT")
        tour_id = db.insert("INSERT INTO tours (program, name, name_key, fields, asker, created)"
                            " VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
                            (program, name, name.lower(), json.dumps(fields), req.client, req.now()))
        return text("Y %d" % tour_id)
    return text("X BADDATA")


ROUTES = {"/networking/ToursMain.php": tours}
