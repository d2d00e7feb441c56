"""Mails: every mail goes to the store's outbox in the request's transaction
and, with an SMTP server, is handed to it once that transaction committed.

No outside address gets more than MAILS_PER_RECIPIENT mails an hour,
whatever asks for them (activations, password resets, address changes,
relayed mails: every kind and every asker together), and of those at most
MAILS_PER_RECIPIENT_FROM_STRANGERS are asked for by strangers: everyone but
the account's owner at an address of its (one it signed in from, or where
it opened a link mailed to the account) asking for a mail to the account's
own address. So strangers never bury an address in mails nor spend what
the owner needs. Each kind is also limited per recipient and asker
together and per asker; a mail one of its bounds refuses spends none of
the others. Relayed mails are limited per account too.

Links in mails point at the service's public address and work once, for 48
hours (a password reset's for two); a password reset or change ends every
link of the account. A mail's text reaches the database as a secret, never
in a statement's text."""

import json
import logging
import smtplib
import threading
from email.message import EmailMessage

from . import codec, limits
from .store import SECRET_TEXT
from .web import text

LOG = logging.getLogger("fernhollow-web")

# Set by the command line.
CONFIG = {"smtp": None, "sender": "Fernhollow Network <noreply@localhost>", "public_url": "",
          "relay_limit": 20, "relay_reply": "Y"}
MAILS_PER_RECIPIENT_AND_ASKER = 3      # an hour, for each kind
MAILS_PER_ASKER = 10                    # an hour, for each kind
MAILS_PER_RECIPIENT = 5                 # an hour: every kind and asker together
MAILS_PER_RECIPIENT_FROM_STRANGERS = 3  # an hour, of those: strangers together


def link(page, code):
    return "%s/network/%s?c=%s" % (CONFIG["public_url"], page, code)


def queue(req, kind, to, subject, body, account_id=None, **fields):
    req.db.put_secrets([json.dumps(dict(fields, subject=subject, text=body))])
    mail_id = req.db.insert(
        "INSERT INTO mails (kind, to_addr, account_id, asker, fields, created)"
        " VALUES (?, ?, ?, ?, %s, ?) RETURNING id" % SECRET_TEXT(1),
        (kind, to, account_id, req.client, req.now()))
    LOG.info("mail %d (%s) queued", mail_id, kind)
    if CONFIG["smtp"]:
        store = req.app.store
        req.after_commit(lambda: threading.Thread(
            target=deliver, args=(store, mail_id, to, subject, body), daemon=True).start())
    return mail_id


def deliver(store, mail_id, to, subject, body):
    server_address = CONFIG["smtp"]
    host, _, port = server_address.rpartition(":")
    message = EmailMessage()
    message["From"], message["To"], message["Subject"] = CONFIG["sender"], to, subject
    message.set_content(body)
    try:
        with smtplib.SMTP(host or server_address, int(port or 25), timeout=30) as server:
            server.send_message(message)
        with store.transaction() as tx:
            tx.run("UPDATE mails SET sent = 1 WHERE id = ?", (mail_id,))
        LOG.info("mail %d sent", mail_id)
    except (OSError, smtplib.SMTPException, ValueError) as e:
        LOG.warning("mail %d not sent: %s", mail_id, e)


def recipient_bounds(to_key, owner):
    """The bounds of every mail to an address (see the module's text)."""
    bounds = [("mail-to", to_key, MAILS_PER_RECIPIENT)]
    if not owner:
        bounds.append(("mail-to-strangers", to_key, MAILS_PER_RECIPIENT_FROM_STRANGERS))
    return bounds


def mail_allowed(req, kind, acc, to_key=None, asker_counted=False):
    """True when the asker may have one more mail of the kind sent to the
    account's address (or to_key, another address the account asks to
    have) this hour, and counts it against every bound; asker_counted: the
    asker's own bound of the kind was counted already."""
    asker, now = limits.address_key(req.client), req.now()
    own = not to_key or to_key == acc["em_key"]
    to_key = to_key or acc["em_key"]
    if not to_key:
        return False
    owner = own and req.db.one("SELECT 1 AS x FROM known_addresses WHERE account_id = ? AND address = ?",
                               (acc["id"], asker)) is not None
    bounds = [(kind + "-recipient", to_key + " " + asker, MAILS_PER_RECIPIENT_AND_ASKER)] + \
        ([] if asker_counted else [(kind + "-asker", asker, MAILS_PER_ASKER)]) + recipient_bounds(to_key, owner)
    if limits.allow_all(req.db, bounds, now):
        return True
    LOG.warning("%s mail for account %d not sent: limit reached", kind, acc["id"])
    return False


def activation(req, acc):
    """Queues the account's activation mail; False when the asker had its
    share of them this hour."""
    from .accounts import new_code
    if not mail_allowed(req, "activation", acc):
        return False
    code = new_code(req, "verify", acc["id"])
    queue(req, "activation", acc["em"], "Your Fernhollow Network account",
          "Hello %s,\n\nto verify your account, open this page:\n%s\n\n"
          "The link works once, for 48 hours.\n" % (acc["un"], link("verify", code)),
          account_id=acc["id"], user=acc["un"], code=code)
    return True


def email_change(req, acc, new):
    """Queues the confirmation mail to the account's new address; False
    when a bound refused it."""
    from .accounts import key_of, new_code
    if not mail_allowed(req, "email_change", acc, key_of(new)):
        return False
    code = new_code(req, "email", acc["id"], new)
    queue(req, "email_change", new, "Confirm your new Fernhollow Network e-mail address",
          "Hello %s,\n\nsomeone asked to make\n%s\nthe e-mail address of your account.\n\n"
          "To confirm it, open this page:\n%s\n\nThe link works once, for 48 hours. If it was not you,"
          " ignore this mail.\n" % (acc["un"], new, link("confirm-email", code)),
          account_id=acc["id"], user=acc["un"], new=new, code=code)
    return True


def relay(req):
    """ParseData.cgi: a mail a signed-in player sends through the service."""
    from .accounts import EMAIL_RE, find, signed_in
    raw = codec.unpack(codec.KEY_RELAY, req.params["data"])
    if not raw.endswith(b"\0"):
        return text("X BADDATA")
    fields = raw[:-1].decode("latin-1").split("\n", 5)
    if len(fields) != 6 or not EMAIL_RE.fullmatch(fields[3]) or not fields[4] or not fields[5]:
        return text("X BADDATA")
    # The relay mails for signed-in accounts only (their session in the
    # POST body), and at most relay_limit mails an hour each.
    form = req.form()
    acc = find(req.db, un=form.get("un", ""))
    if req.method != "POST" or not signed_in(req, acc, form.get("tk")):
        return text("X TOKEN")
    to_key = fields[3].strip().lower()
    if not limits.allow_all(req.db, [("relay", str(acc["id"]), CONFIG["relay_limit"])] +
                            recipient_bounds(to_key, False), req.now()):
        LOG.warning("relayed mail of account %d not sent: limit reached", acc["id"])
        return text("X LIMIT")
    queue(req, "relay", fields[3], fields[4], fields[5], account_id=acc["id"], sender=fields[0],
          second=fields[1], name=fields[2], message=fields[5], account=acc["un"])
    return text(CONFIG["relay_reply"])


ROUTES = {"/cgi-bin/common/misc/ParseData.cgi": relay}
