"""Friends: which of a player's friends' addresses are accounts (for the
player's own session only), and the Facebook online list, kept in the store
and bounded."""

import logging

from . import codec, limits
from .accounts import find, session_account
from .web import text

LOG = logging.getLogger("fernhollow-web")

MAX_STATUS_EMAILS = 200    # addresses a request may ask about
STATUS_EMAILS_PER_HOUR = 600  # ... and an account in an hour (three full address books)
STATUS_EMAILS_PER_ADDRESS = 2000  # ... and the accounts of one asking address together
FB_LIST_MAX = 100000       # entries kept; the oldest go first
FB_ADDS_PER_ASKER = 120    # an hour
FB_LIST_VERSION = "100"


def check_statuses(req):
    """CheckStatuses.cgi: maps the asker's friends' addresses to accounts;
    only a signed-in player may ask."""
    q = req.json_body(codec.KEY_CHECK_STATUSES)
    asker = session_account(req, q.get("tk"))
    if asker is None:
        return text("X TOKEN")
    emails = q.get("emails", [])
    if not isinstance(emails, list) or len(emails) > MAX_STATUS_EMAILS:
        return text("X BADDATA")
    # Each address asked about maps to a name: an account, and the accounts
    # of one asking address together, may ask about a bounded number of them
    # an hour, so that neither one account nor many free ones walk the
    # accounts.
    bounds = [("status-emails", str(asker), STATUS_EMAILS_PER_HOUR),
              ("status-emails-address", limits.address_key(req.client), STATUS_EMAILS_PER_ADDRESS)]
    if not limits.allow_all(req.db, bounds, req.now(), count=max(1, len(emails))):
        LOG.warning("friends' statuses for account %d not looked up: limit reached", asker)
        return text("X LIMIT")
    results = []
    program = q.get("program")
    for em in emails:
        acc = find(req.db, em=str(em))
        if acc is None:
            continue
        r = {"un": acc["un"], "em": acc["em"]}
        if req.db.one("SELECT 1 AS x FROM programs WHERE account_id = ? AND program = ?",
                      (acc["id"], str(program))):
            r["co"] = 1
        if acc["status"] == 0:
            r["nv"] = 1
        results.append(r)
    return text("Y " + codec.pack_json(codec.KEY_CHECK_STATUSES, {"results": results}))


def fb_list(req):
    p = req.params
    if p.get("v") != FB_LIST_VERSION:
        return text(" V %s %s" % (FB_LIST_VERSION, p.get("v", "0")[:8]))
    fid = p.get("id", "")
    if not fid.isdigit() or len(fid) > 19:
        return text(" X bad id")
    db = req.db
    if req.path.endswith("/FbListAdd.cgi"):
        if not limits.allow(db, "fb-list", req.client, FB_ADDS_PER_ASKER, req.now()):
            return text(" X limit")
        known = db.one("SELECT fid FROM fb_online WHERE fid = ?", (fid,)) is not None
        values = (p.get("pg", "")[:31], p.get("pl", "")[:1], int(p.get("v1", "0")[:6] or 0) & 0xFFFF,
                  int(p.get("v2", "0")[:6] or 0) & 0xFFFF)
        db.run("INSERT INTO fb_online (fid, program, platform, v1, v2, updated) VALUES (?, ?, ?, ?, ?, ?)"
               " ON CONFLICT (fid) DO UPDATE SET program = excluded.program, platform = excluded.platform,"
               " v1 = excluded.v1, v2 = excluded.v2, updated = excluded.updated",
               (fid,) + values + (req.now(),))
        if not known:
            db.run("DELETE FROM fb_online WHERE fid IN (SELECT fid FROM fb_online ORDER BY updated DESC"
                   " LIMIT -1 OFFSET ?)" if db.store.kind == "sqlite" else
                   "DELETE FROM fb_online WHERE fid IN (SELECT fid FROM fb_online ORDER BY updated DESC"
                   " OFFSET ?)", (FB_LIST_MAX,))
        return text(" Y U" if known else " Y A")
    entry = db.one("SELECT * FROM fb_online WHERE fid = ?", (fid,))
    if req.path.endswith("/FbListGetUsersValues.cgi"):
        return text(" Y X" if entry is None else " Y V %d %d" % (entry["v1"], entry["v2"]))
    if entry is None:
        return text(" Y X")
    lines = []
    for friend in p.get("fids", "").split(",")[:5000]:
        if not friend.isdigit():
            continue
        f = db.one("SELECT * FROM fb_online WHERE fid = ?", (friend,))
        if f is not None:
            same = 1 if f["program"] == p.get("pg") else 0
            lines.append("%s,%d,%d,%d" % (friend, same, f["v1"], f["v2"]))
    return text(" Y%d\n" % len(lines) + "".join(line + "\n" for line in lines))


ROUTES = {
    "/cgi-bin/friends/CheckStatuses.cgi": check_statuses,
    "/cgi-bin/common/fb/FbListAdd.cgi": fb_list,
    "/cgi-bin/common/fb/FbListGetUsersValues.cgi": fb_list,
    "/cgi-bin/common/fb/FbListGetFriends.cgi": fb_list,
}
