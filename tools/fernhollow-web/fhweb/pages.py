"""The service's own pages, which the game opens in a browser: the network's
home ("network"), a forgotten password ("network/forgot.html": a mailed link
that works once, for two hours, to set a new one), a password change and
"sign out everywhere" (both end every session of the account: the game signs
in again; a new password ends every mailed link of the account too), and the
rankings ("network/rankings", the same rows as the game's own rankings).

The forms carry the password itself (over the service's HTTPS address); it
is turned into the game's digest here, and the sign-in limits of the game's
own sign-in apply; the new password's slow hash is made only once the rest
is right, on the accounts' lane of a few at once. No page sets a cookie:
every form that changes something carries a token of its page, made for
the asking address and good for an hour (form_token), so that a hostile
page elsewhere cannot post it from a visitor's browser. Every answer says
what was done, but the forgotten-password page's, which answers alike
whether or not an account has the name and whatever bound holds its mail
(forgot). A value a page cannot take is answered with a 400 page, a link
that is not good with a 404 page."""

import hashlib
import hmac
import html as htmlmod
import logging
import re
import secrets
import urllib.parse

from . import accounts, limits, mail, results
from .web import BadRequest, page_reply, readonly

LOG = logging.getLogger("fernhollow-web")

RESET_SECONDS = 2 * 3600.0
RANKING_PAGE_ROWS = 50
PASSWORD_RE = re.compile(r"[!-~\xa1-\xff]{4,64}")  # the game's rule: printable, no space, at least 4
FORM_SECONDS = 3600.0
FORM_TOKEN_RE = re.compile(r"([0-9]{1,12})\.([0-9a-f]{64})")
# The key of the forms' tokens, one for every process sharing the database
# (kept in its meta table; load_form_key at the start).
FORM_KEY = [b""]
BUSY = "The service is busy just now. Please try again in a minute."


def esc(value):
    return htmlmod.escape(str(value), quote=True)


def load_form_key(store):
    """The forms' key of the database, made by the first service to need it."""
    with store.transaction() as tx:
        tx.run("INSERT INTO meta (name, value) VALUES ('form_key', ?) ON CONFLICT (name) DO NOTHING",
               (secrets.token_hex(32),))
        FORM_KEY[0] = bytes.fromhex(tx.one("SELECT value FROM meta WHERE name = 'form_key'")["value"])


def form_mac(page, asker, issued):
    return hmac.new(FORM_KEY[0], ("%s|%s|%d" % (page, asker, issued)).encode("utf-8"), hashlib.sha256).hexdigest()


def form_token(req, page):
    """A token for a form of page, for the asking address, issued now."""
    issued = int(req.now())
    return "%d.%s" % (issued, form_mac(page, limits.address_key(req.client), issued))


def form_token_ok(req, page, token):
    m = FORM_TOKEN_RE.fullmatch(token or "")
    if m is None or not FORM_KEY[0]:
        return False
    issued = int(m.group(1))
    if not req.now() - FORM_SECONDS <= issued <= req.now() + 60:
        return False
    return hmac.compare_digest(m.group(2), form_mac(page, limits.address_key(req.client), issued))


def form_page(req, title, intro, fields, button, action, note="", hidden=None):
    rows = "".join('<label>%s<input type="%s" name="%s" autocomplete="%s" required></label>'
                   % (esc(label), kind, name, auto) for label, kind, name, auto in fields)
    hidden = dict(hidden or {}, ft=form_token(req, action))
    hidden_inputs = "".join('<input type="hidden" name="%s" value="%s">' % (esc(k), esc(v))
                            for k, v in hidden.items())
    body = ('<p>%s</p>%s<form method="post" action="%s" accept-charset="utf-8">%s%s'
            '<button type="submit">%s</button></form>'
            % (intro, ('<p class="note">%s</p>' % note) if note else "", esc(action), hidden_inputs, rows,
               esc(button)))
    return page_reply(title, body)


def message_page(title, text, good=False, status=200):
    return page_reply(title, '<p class="%s">%s</p><p><a href="/network">Fernhollow Network</a></p>'
                      % ("good" if good else "note", text), status=status)


def password_digest(password):
    """The game's digest of a password (its text is Latin-1), or None for
    one the game would not take."""
    if not PASSWORD_RE.fullmatch(password or ""):
        return None
    return hashlib.sha256(password.encode("latin-1")).digest()


class ForeignForm(Exception):
    """A form posted without a token of its page for this address (from
    another site, or older than an hour)."""


def posted(req, page):
    """The posted form of page, its token checked."""
    if req.method != "POST":
        raise BadRequest("a form is posted")
    p = req.form()
    if not form_token_ok(req, page, p.get("ft")):
        LOG.warning("%s: a form of %s posted without its page's token", req.where(), page)
        raise ForeignForm()
    return p


FOREIGN = "This form did not come from this page, or it is more than an hour old. Please send it again."


NAME_FIELD = ("Name or e-mail address", "text", "un", "username")


def signed_in_account(req, p):
    """The account whose name (or address) and password the form gives, or
    (None, why)."""
    who = accounts.clean(p.get("un", ""))
    digest = password_digest(p.get("pw", ""))
    if not who or digest is None:
        return None, "The name or password entered was not correct."
    acc, refused = accounts.verify_password(req, "@" in who, who, digest)
    if refused == "X LIMIT":
        return None, "Too many failed tries: please wait a few minutes and try again."
    if refused:
        return None, "The name or password entered was not correct."
    return acc, None


def new_password_of(p):
    """The new password's digest, or (None, why)."""
    new, again = p.get("npw", ""), p.get("npw2", "")
    if new != again:
        return None, "The two new passwords differ."
    digest = password_digest(new)
    if digest is None:
        return None, "A password has at least 4 characters, no spaces, and only Latin letters, digits and signs."
    return digest, None


# ------------------------------------------------------------------ pages

@readonly
def home(req):
    links = [("/network/rankings", "Rankings", "the levels of the network's players"),
             ("/network/forgot.html", "Forgotten password", "a mailed link to set a new one"),
             ("/network/password", "Change your password", "every session of the account ends with it"),
             ("/network/signout", "Sign out everywhere", "end every session of your account")]
    body = "<p>Your Fernhollow Hearts account on this network.</p><ul class=\"links\">%s</ul>" % "".join(
        '<li><a href="%s">%s</a><span>%s</span></li>' % (href, esc(t), esc(d)) for href, t, d in links)
    return page_reply("Fernhollow Network", body)


RESETS_PER_ASKER = mail.MAILS_PER_ASKER  # forgotten-password requests an hour from one address


def forgot(req):
    """The forgotten password page. Its answer is the same, in status, words
    and time, whether or not an account has the name or address given, and
    whatever bound holds its mail: the asker's own bound counts every
    request, and the account is looked up, its bounds counted and its mail
    queued only after the reply (App.later)."""
    page = "/network/forgot.html"
    intro = ("Give your account's name or e-mail address: we mail you a link to set a new password. The link"
             " works once, for two hours.")
    if req.method != "POST":
        return form_page(req, "Forgotten password", intro, [NAME_FIELD], "Mail me a link", page)
    try:
        who = accounts.clean(posted(req, page).get("un", ""))
    except ForeignForm:
        return form_page(req, "Forgotten password", intro, [NAME_FIELD], "Mail me a link", page, note=FOREIGN)
    if not limits.allow(req.db, "reset-asker", limits.address_key(req.client), RESETS_PER_ASKER, req.now()):
        LOG.warning("%s: forgotten password refused: limit reached", req.where())
        return message_page("Forgotten password", "Too many requests came from your address this hour. Please"
                            " try again later.", status=429)
    req.app.later(req, lambda job: reset_mail(job, who))
    return message_page("Forgotten password", "If an account has that name or address, a mail with a link to"
                        " set a new password is on its way to its address, unless too many were asked for it"
                        " this hour. The link works for two hours.", good=True)


def reset_mail(job, who):
    """The mail of a forgotten password's request, after its reply: to the
    account's address when an account has the name or address given and the
    mail's bounds have room (the asker's own was counted by the page)."""
    db = job.db
    acc = accounts.find(db, em=who) if "@" in who else accounts.find(db, un=who)
    if acc is None or not acc["em_key"] or not mail.mail_allowed(job, "reset", acc, asker_counted=True):
        return
    code = accounts.new_code(job, "reset", acc["id"])
    mail.queue(job, "reset", acc["em"], "Your Fernhollow Network password",
               "Hello %s,\n\nsomeone asked for a new password for your account. To set one, open"
               " this page:\n%s\n\nThe link works once, for two hours. If it was not you, ignore"
               " this mail: your password stays as it is.\n" % (acc["un"], mail.link("reset", code)),
               account_id=acc["id"], user=acc["un"], code=code)
    LOG.info("password reset mail for account %d", acc["id"])


def reset(req):
    page = "/network/reset"
    code = req.params.get("c", "") if req.method != "POST" else req.form().get("c", "")
    fields = [("New password", "password", "npw", "new-password"),
              ("New password again", "password", "npw2", "new-password")]
    intro = "Choose the new password of your account."
    gone = ("This link is not valid any more. You can ask for a new one on the <a href=\"/network/forgot.html\">"
            "forgotten password</a> page.")
    link = accounts.peek_code(req, code, "reset", RESET_SECONDS)
    if link is None:
        return message_page("New password", gone, status=404)
    if req.method != "POST":
        # Whoever opens the account's mailed link reads its mail: the owner.
        accounts.remember_address(req, link["account_id"])
        return form_page(req, "New password", intro, fields, "Set the password", page, hidden={"c": code})
    try:
        p = posted(req, page)
    except ForeignForm:
        return form_page(req, "New password", intro, fields, "Set the password", page, note=FOREIGN,
                         hidden={"c": code})
    digest, why = new_password_of(p)
    if digest is None:
        return form_page(req, "New password", intro, fields, "Set the password", page, note=why, hidden={"c": code})
    req.commit()  # the slow hash, outside any transaction
    record = accounts.laned_password_record(digest)
    if record is None:
        return form_page(req, "New password", intro, fields, "Set the password", page, note=BUSY, hidden={"c": code})
    row = accounts.take_code(req, code, "reset", RESET_SECONDS)
    if row is None:
        return message_page("New password", gone, status=404)
    db = req.db
    accounts.set_password(db, row["account_id"], record)
    ended = accounts.end_sessions(db, row["account_id"])
    accounts.end_links(db, row["account_id"])
    # The link reached the account's address: it is verified, and its
    # owner is no longer held by anyone's failed tries.
    db.run("UPDATE accounts SET status = 1 WHERE id = ? AND status < 1", (row["account_id"],))
    limits.clear(db, "signin-account", "account:%d" % row["account_id"])
    LOG.info("account %d set a new password through a mailed link (%d sessions ended)", row["account_id"], ended)
    return message_page("New password", "Your new password is set. Sign in with it in the game.", good=True)


def change_password(req):
    page = "/network/password"
    fields = [NAME_FIELD, ("Current password", "password", "pw", "current-password"),
              ("New password", "password", "npw", "new-password"),
              ("New password again", "password", "npw2", "new-password")]
    intro = "Change the password of your account. Every session of the account ends: the game asks you to" \
            " sign in again."
    if req.method != "POST":
        return form_page(req, "Change your password", intro, fields, "Change the password", page)
    try:
        p = posted(req, page)
    except ForeignForm:
        return form_page(req, "Change your password", intro, fields, "Change the password", page, note=FOREIGN)
    digest, why = new_password_of(p)
    if digest is not None:
        acc, why = signed_in_account(req, p)
    if digest is None or acc is None:
        return form_page(req, "Change your password", intro, fields, "Change the password", page, note=why)
    req.commit()  # the new password's slow hash, outside any transaction
    record = accounts.laned_password_record(digest)
    if record is None:
        return form_page(req, "Change your password", intro, fields, "Change the password", page, note=BUSY)
    db = req.db
    accounts.set_password(db, acc["id"], record)
    ended = accounts.end_sessions(db, acc["id"])
    accounts.end_links(db, acc["id"])
    LOG.info("account %d changed its password (%d sessions ended)", acc["id"], ended)
    return message_page("Change your password", "Your password is changed, and every session of your"
                        " account has ended.", good=True)


def sign_out_everywhere(req):
    page = "/network/signout"
    fields = [NAME_FIELD, ("Password", "password", "pw", "current-password")]
    intro = "End every session of your account, on every machine: each game asks for the password again."
    if req.method != "POST":
        return form_page(req, "Sign out everywhere", intro, fields, "Sign out everywhere", page)
    try:
        p = posted(req, page)
    except ForeignForm:
        return form_page(req, "Sign out everywhere", intro, fields, "Sign out everywhere", page, note=FOREIGN)
    acc, why = signed_in_account(req, p)
    if acc is None:
        return form_page(req, "Sign out everywhere", intro, fields, "Sign out everywhere", page, note=why)
    ended = accounts.end_sessions(req.db, acc["id"])
    LOG.info("account %d signed out everywhere (%d sessions ended)", acc["id"], ended)
    return message_page("Sign out everywhere", "Every session of your account has ended (%d)." % ended,
                        good=True)


def page_int(value, low, high):
    """A whole number of a page's address within its range (never one the
    database cannot hold); bad data otherwise."""
    if not re.fullmatch(r"-?[0-9]{1,12}", value) or not low <= int(value) <= high:
        raise BadRequest("a number out of its range")
    return int(value)


@readonly
def rankings_page(req):
    """The rankings of a program, room and game type (the one with the most
    players unless the address names one), a page of rows at a time, or
    around a player's place."""
    q = req.params
    db = req.db
    boards = db.all("SELECT program, room, game_type, COUNT(*) AS n FROM ratings"
                    " GROUP BY program, room, game_type ORDER BY n DESC, program, room, game_type LIMIT 50")
    if not boards:
        return page_reply("Rankings", "<p>No ranked game has been played on this network yet.</p>")
    chosen = (q["pr"], q.get("rn", ""), page_int(q.get("gt", "2"), 0, 255)) if "pr" in q else \
        (boards[0]["program"], boards[0]["room"], boards[0]["game_type"])
    first = page_int(q.get("from", "0"), 0, 10 ** 9)
    program, room, game_type = chosen
    total = results.ranking_size(db, program, room, game_type)
    player = -1
    who = accounts.clean(q.get("un", ""))
    if who:
        player = results.ranking_place(db, program, room, game_type, who)
        if player >= 0:
            first = max(0, player - RANKING_PAGE_ROWS // 2)
    rows = results.ranking_rows(db, program, room, game_type, first, RANKING_PAGE_ROWS)

    def link(**over):
        args = {"pr": program, "rn": room, "gt": game_type}
        args.update(over)
        return "/network/rankings?" + urllib.parse.urlencode(args)

    tabs = "".join('<a class="%s" href="%s">%s</a>' % (
        "on" if (b["program"], b["room"], b["game_type"]) == chosen else "",
        esc("/network/rankings?" + urllib.parse.urlencode({"pr": b["program"], "rn": b["room"],
                                                            "gt": b["game_type"]})),
        esc("%s%s (%s)" % (b["program"], ", " + b["room"] if b["room"] else "",
                           {2: "competitive", 3: "casual"}.get(b["game_type"], "type %d" % b["game_type"]))))
        for b in boards)
    # The game's rankings screen's columns: a second place or lower that is
    # not the last is "Placed" (played - won - lost).
    table = "".join('<tr class="%s"><td>%d</td><td>%s</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td>'
                    '</tr>' % ("me" if first + i == player else "", first + i + 1, esc(r[0]), r[1], r[2], r[3],
                               r[2] - r[3] - r[4], r[4])
                    for i, r in enumerate(rows))
    nav = []
    if first > 0:
        nav.append('<a href="%s">&larr; Higher</a>' % esc(link(**{"from": max(0, first - RANKING_PAGE_ROWS)})))
    if first + len(rows) < total:
        nav.append('<a href="%s">Lower &rarr;</a>' % esc(link(**{"from": first + RANKING_PAGE_ROWS})))
    find_form = ('<form class="inline" method="get" action="/network/rankings">'
                 '<input type="hidden" name="pr" value="%s"><input type="hidden" name="rn" value="%s">'
                 '<input type="hidden" name="gt" value="%d"><input type="text" name="un" placeholder="Player"'
                 ' value="%s"><button type="submit">Find</button></form>'
                 % (esc(program), esc(room), game_type, esc(who)))
    missing = '<p class="note">%s has no level here yet.</p>' % esc(who) if who and player < 0 else ""
    body = ('<nav class="tabs">%s</nav>%s%s<p>%d players, places %d to %d.</p>'
            '<table><thead><tr><th>Place</th><th>Player</th><th>Level</th><th>Played</th><th>Won</th>'
            '<th>Placed</th><th>Lost</th></tr></thead><tbody>%s</tbody></table><p class="nav">%s</p>'
            % (tabs, find_form, missing, total, first + 1 if rows else 0, first + len(rows), table,
               " ".join(nav)))
    return page_reply("Rankings", body)


ROUTES = {
    "/network": home,
    "/network/": home,
    "/network/forgot.html": forgot,
    "/network/reset": reset,
    "/network/password": change_password,
    "/network/signout": sign_out_everywhere,
    "/network/rankings": rankings_page,
}
