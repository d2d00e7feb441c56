"""The sign-in providers' word on an access token, asked of the providers
themselves: whom the token belongs to (id and a verified e-mail address) and
that it was issued to our application (Facebook's debug_token, Google's
tokeninfo). Every call has one time limit for the whole of it, connection,
headers and body, so a provider that trickles cannot hold a sign-in."""

import http.client
import logging
import re
import socket
import ssl
import threading
import time
import urllib.parse

from . import codec

LOG = logging.getLogger("fernhollow-web")

EMAIL_RE = re.compile(r"[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+")
PROVIDER_ID_RE = re.compile(r"[0-9]{1,19}")
MAX_REPLY = 65536

# Set by the command line: the providers' addresses, our application's ids
# there, Facebook's app token (for debug_token) and the time limit of a call.
CONFIG = {
    "F": "https://graph.facebook.com",
    "G": "https://www.googleapis.com",
    "facebook_app_id": "951386047621905",
    "facebook_app_token": "",
    "google_client_id": "604917283551-7k2m8qpwzrtx41d35v6028hn3fy7c4gs.apps.googleusercontent.com",
    "seconds": 10.0,
    "ca_file": None,
}


class ProviderError(Exception):
    pass


def fetch(url, body=None, headers=None, seconds=None):
    """GET (or POST of a form body) of url; the JSON object it answers.
    ProviderError for no answer within the time limit, a reply past
    MAX_REPLY bytes or anything but a JSON object."""
    seconds = CONFIG["seconds"] if seconds is None else seconds
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        raise ProviderError("bad address")
    port = parts.port or (443 if parts.scheme == "https" else 80)
    if parts.scheme == "https":
        ctx = ssl.create_default_context(cafile=CONFIG["ca_file"])
        conn = http.client.HTTPSConnection(parts.hostname, port, timeout=seconds, context=ctx)
    else:
        conn = http.client.HTTPConnection(parts.hostname, port, timeout=seconds)
    path = parts.path + ("?" + parts.query if parts.query else "")
    timer = None
    expired = threading.Event()
    try:
        conn.connect()

        def cut():
            # The whole call's limit: a socket read waiting now returns at once.
            expired.set()
            try:
                conn.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

        timer = threading.Timer(seconds, cut)
        timer.daemon = True
        timer.start()
        hdrs = dict(headers or {})
        if body is not None:
            hdrs["Content-Type"] = "application/x-www-form-urlencoded"
        conn.request("POST" if body is not None else "GET", path, body=body, headers=hdrs)
        resp = conn.getresponse()
        data = resp.read(MAX_REPLY + 1)
        if expired.is_set():
            raise ProviderError("no whole answer within %g s" % seconds)
        if len(data) > MAX_REPLY:
            raise ProviderError("answer too long")
        status = resp.status
    except (OSError, http.client.HTTPException) as e:
        if expired.is_set():
            raise ProviderError("no whole answer within %g s" % seconds) from e
        raise ProviderError(type(e).__name__) from e
    finally:
        if timer is not None:
            timer.cancel()
        conn.close()
    try:
        obj = codec.parse_json(data.decode("utf-8"))
    except (ValueError, UnicodeError) as e:
        raise ProviderError("not JSON (status %d)" % status) from e
    if not isinstance(obj, dict):
        raise ProviderError("not a JSON object")
    if status != 200:
        raise ProviderError("status %d" % status)
    return obj


def _facebook(token):
    base = CONFIG["F"].rstrip("/")
    app_token = CONFIG["facebook_app_token"]
    if not app_token:
        raise ProviderError("no Facebook app token set (--facebook-app-token-file)")
    info = fetch(base + "/debug_token?" + urllib.parse.urlencode(
        {"input_token": token, "access_token": app_token}))
    data = info.get("data")
    if not isinstance(data, dict) or data.get("is_valid") is not True:
        raise ProviderError("token not valid")
    if str(data.get("app_id")) != CONFIG["facebook_app_id"]:
        raise ProviderError("token of another application")
    me = fetch(base + "/me?fields=id,name,email,verified",
               headers={"Authorization": "Bearer " + token})
    if str(data.get("user_id")) != me.get("id"):
        raise ProviderError("token and identity differ")
    email = me["email"] if me.get("verified") is True and isinstance(me.get("email"), str) else None
    return me.get("id"), email, me.get("name")


def _google(token):
    base = CONFIG["G"].rstrip("/")
    info = fetch(base + "/oauth2/v3/tokeninfo", body=urllib.parse.urlencode({"access_token": token}))
    if info.get("aud") != CONFIG["google_client_id"]:
        raise ProviderError("token of another application")
    me = fetch(base + "/plus/v1/people/me", headers={"Authorization": "Bearer " + token})
    if info.get("sub") is not None and info.get("sub") != me.get("id"):
        raise ProviderError("token and identity differ")
    email = None
    for e in me.get("emails") or []:
        if isinstance(e, dict) and e.get("type") == "account" and isinstance(e.get("value"), str):
            email = e["value"]
            break
    return me.get("id"), email, me.get("displayName")


def identity(kind, token):
    """The identity behind a provider's access token: {"service_id", "em",
    "name"}, or None when the provider does not vouch for it (unknown token,
    a token of another application, an id the account record cannot hold
    whole, or no e-mail address the provider has verified)."""
    if kind not in ("F", "G") or not token or len(token) > 2048:
        return None
    started = time.monotonic()
    try:
        uid, email, name = (_facebook if kind == "F" else _google)(token)
    except ProviderError as e:
        LOG.warning("provider %s: token not accepted (%s, %.1f s)", kind, e, time.monotonic() - started)
        return None
    if not isinstance(uid, str) or not PROVIDER_ID_RE.fullmatch(uid):
        LOG.warning("provider %s: unusable id", kind)
        return None
    if email is None or not EMAIL_RE.fullmatch(email) or len(email) > 99:
        LOG.warning("provider %s: no verified e-mail address", kind)
        return None
    return {"service_id": kind + "_" + uid, "em": email, "name": name if isinstance(name, str) else ""}
