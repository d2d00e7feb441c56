"""The WSGI application: one request object a handler reads, one reply it
returns, the route table of each listening role, and the outcome of every
request logged as one line (method, path, action, outcome; never a password
hash, a session token, a ticket or a body).

A handler is `handler(req) -> Reply`. `req.db` is the request's one
transaction, begun when first used and committed when the handler returns
(rolled back when it raises); work that must not hold the database (a
password's slow hash, a provider's check) runs before it or after
`req.commit()`. What must happen only once the change is stored (a mail sent)
is queued with `req.after_commit(fn)`.

A handler marked `readonly` (`@readonly`) reads in a transaction that does
not take the write lock, beside the one writer; it must not write.

Bad data of any kind answers "X BADDATA <kind>" (a page of the service, for
a browser, a 400 page saying so), the service's own failure (out of memory,
too deep a recursion, a fault) "X SERVER" with HTTP 500 (a 500 page), a
database that cannot serve "X NODB"
(the game's own answer for a server that cannot reach its database: "Could
not connect to server."; the lobby's requests get it with HTTP 503, a page
a page saying so); no request ends without an answer. A
body past the limit is refused unread and its connection closed (the server
reads a request's body before the application runs, `fhweb.refused` in the
environment says why it did not).
"""

import json
import logging
import queue
import threading
import time
import traceback
import urllib.parse

from . import codec, limits
from .store import Retry, StoreError, Unavailable

LOG = logging.getLogger("fernhollow-web")

MAX_AVATAR = 5 * 1024 * 1024  # the largest picture the game fetches back
MAX_BODY = MAX_AVATAR + 64 * 1024  # the largest request body taken
SECRET_PARAMS = ("ph", "tk", "at")
# Every page of the service: one look, light and readable on a phone too.
PAGE_STYLE = (
    "body{margin:0;font:16px/1.5 'DejaVu Sans',Verdana,sans-serif;color:#1d2a22;background:#eef3ec}"
    "header{background:#2f5d3a;color:#f4f1e4;padding:14px 24px}"
    "header a{color:#f4f1e4;text-decoration:none;font-weight:bold;font-size:20px}"
    "main{max-width:760px;margin:24px auto;background:#fff;border-radius:8px;padding:8px 28px 24px;"
    "box-shadow:0 1px 4px rgba(0,0,0,.15)}"
    "h1{font-size:24px;color:#2f5d3a}a{color:#2f5d3a}"
    "form{display:flex;flex-direction:column;gap:12px;max-width:420px}"
    "form.inline{flex-direction:row;margin:12px 0}"
    "label{display:flex;flex-direction:column;font-size:14px;color:#4a5a4f}"
    "input{font:inherit;padding:8px;border:1px solid #b9c8bc;border-radius:4px}"
    "button{font:inherit;padding:8px 16px;border:0;border-radius:4px;background:#2f5d3a;color:#fff;"
    "cursor:pointer;align-self:flex-start}"
    "p.note{background:#fbeee0;border-left:4px solid #c77d2e;padding:8px 12px}"
    "p.good{background:#e6f2e6;border-left:4px solid #2f5d3a;padding:8px 12px}"
    "ul.links{list-style:none;padding:0}ul.links li{margin:10px 0}"
    "ul.links span{display:block;color:#4a5a4f;font-size:14px}"
    "table{border-collapse:collapse;width:100%}th,td{padding:6px 10px;text-align:right}"
    "th:nth-child(2),td:nth-child(2){text-align:left}thead th{border-bottom:2px solid #2f5d3a}"
    "tbody tr:nth-child(even){background:#f3f7f2}tr.me{background:#fdf3c4!important;font-weight:bold}"
    "nav.tabs a{display:inline-block;margin:0 8px 8px 0;padding:4px 10px;border-radius:12px;"
    "background:#e3ece2;text-decoration:none}nav.tabs a.on{background:#2f5d3a;color:#fff}"
    "footer{text-align:center;color:#6b7a70;font-size:13px;margin-bottom:24px}")
HTML_PAGE = ("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<title>{title}</title><style>" + PAGE_STYLE + "</style></head><body>"
             "<header><a href=\"/network\">Fernhollow Network</a></header>"
             "<main><h1>{title}</h1>{body}</main><footer>Fernhollow Hearts</footer></body></html>")
STATUS_TEXT = {200: "OK", 302: "Found", 400: "Bad Request", 403: "Forbidden", 404: "Not Found",
               405: "Method Not Allowed", 409: "Conflict", 413: "Payload Too Large", 429: "Too Many Requests",
               500: "Internal Server Error",
               503: "Service Unavailable"}


def readonly(handler):
    """Marks a handler that only reads (see the module's text)."""
    handler.readonly = True
    return handler


def log_text(value, limit=300):
    """A text from outside as it may enter the log: control characters,
    backslashes and anything past Latin-1 escaped, cut to a length, so that
    no request can write a line of its own."""
    out = []
    for ch in str(value)[:limit]:
        o = ord(ch)
        if o < 0x20 or o == 0x7f or ch == "\\" or o > 0xff:
            out.append("\\x%02x" % o if o <= 0xff else "\\u%04x" % o if o <= 0xffff else "\\U%08x" % o)
        else:
            out.append(ch)
    return "".join(out)


class BadRequest(Exception):
    """A request the service refuses with a logged reason ("X BADDATA")."""


class Reply:
    """A reply: status, content type, body (bytes, or an iterable of bytes
    for one sent piece by piece; a text is encoded in the type's charset),
    extra headers; close ends the connection after it."""

    def __init__(self, body=b"", status=200, ctype="text/plain; charset=latin-1", headers=None,
                 close=False, length=None):
        if isinstance(body, str):
            body = body.encode("utf-8" if "charset=utf-8" in ctype else "latin-1")
        self.body = body
        self.status = status
        self.ctype = ctype
        self.headers = dict(headers or {})
        self.close = close
        self.length = length  # a promised length for a streamed body

    def outcome(self):
        if isinstance(self.body, bytes) and self.ctype.startswith("text/plain") and self.status == 200:
            # The outcome only: "Y" and "N" carry data (a session token) after them.
            words = self.body[:24].decode("latin-1").split()
            return " ".join(words[:2]) if words[:1] == ["X"] else (words[0] if words else "(empty)")
        return "%d %s" % (self.status, self.ctype.split(";")[0])


def is_page(path):
    """A page of the service for a browser (not a file or a script)."""
    return (path == "/network" or path.startswith("/network/")) and not path.startswith("/network/avatars/")


def text(body, status=200):
    return Reply(body, status)


def page_reply(title, body_html, status=200):
    """A page of the service: the title (plain text) and its body (HTML)."""
    import html as htmlmod
    return Reply(HTML_PAGE.replace("{title}", htmlmod.escape(title)).replace("{body}", body_html), status,
                 ctype="text/html; charset=utf-8", headers={"Cache-Control": "no-store"})


def html(title, body, status=200):
    """A page of one paragraph (body: HTML)."""
    return page_reply(title, "<p>%s</p>" % body, status)


def json_reply(obj, status=200):
    return Reply(json.dumps(obj, separators=(",", ":")), status, ctype="application/json")


def redirect(location):
    return Reply("Moved", 302, headers={"Location": location})


def not_found():
    return Reply("Not found", 404)


class Request:
    def __init__(self, app, environ):
        self.app = app
        self.environ = environ
        self.method = environ.get("REQUEST_METHOD", "GET")
        self.path = environ.get("PATH_INFO", "") or "/"
        self.query_text = environ.get("QUERY_STRING", "")
        self.params = dict(urllib.parse.parse_qsl(self.query_text, keep_blank_values=True))
        self.client = limits.plain_address(environ.get("REMOTE_ADDR", ""))
        self.port = int(environ.get("SERVER_PORT") or 0)
        self.server_host = environ.get("SERVER_NAME", "")
        self.scheme, self.role = app.listeners.get(self.port, ("http", "maker"))
        self.action = ""
        self.body = b""
        self._tx = None
        self._scope = None
        self._after = []

    def where(self):
        """The client's address as logged."""
        return log_text(self.client, 64)

    def header(self, name):
        return self.environ.get("HTTP_" + name.upper().replace("-", "_"))

    @property
    def content_type(self):
        return self.environ.get("CONTENT_TYPE")

    def read_body(self):
        try:
            n = int(self.environ.get("CONTENT_LENGTH") or 0)
        except ValueError:
            raise BadRequest("bad Content-Length")
        if n < 0 or n > MAX_BODY:
            raise BadRequest("body of %d bytes" % n)
        stream = self.environ["wsgi.input"]
        if n == 0 and "chunked" in (self.header("Transfer-Encoding") or "").lower():
            data = stream.read(MAX_BODY + 1)
            if len(data) > MAX_BODY:
                raise BadRequest("chunked body past the limit")
            self.body = data
            return
        self.body = stream.read(n) if n else b""
        if len(self.body) != n:
            raise BadRequest("body cut short")

    def form(self):
        """The parameters of the request: the URL's and, for a form POST, the
        body's. Secrets are taken from the body only."""
        for name in SECRET_PARAMS:
            if name in self.params:
                raise BadRequest("a secret in the URL")
        merged = dict(self.params)
        if self.method == "POST" and self.body:
            merged.update(urllib.parse.parse_qsl(self.body.decode("latin-1"), keep_blank_values=True))
        return merged

    def json_body(self, key):
        return codec.unpack_json(key, self.body.decode("latin-1"))

    # -- the request's transaction

    @property
    def db(self):
        if self._tx is None:
            self._scope = self.app.store.transaction(readonly=self.readonly)
            self._tx = self._scope.__enter__()
        return self._tx

    readonly = False  # the handler only reads

    def commit(self):
        """Ends the transaction now (the next use of db begins another)."""
        self._finish(True)

    def _finish(self, ok):
        scope, self._scope, self._tx = self._scope, None, None
        if scope is not None:
            try:
                scope.__exit__(None if ok else Exception, None, None)
            except StoreError:
                if ok:
                    raise
                # Ending a transaction that already failed: nothing to keep.
        if ok:
            after, self._after = self._after, []
            for fn in after:
                try:
                    fn()
                except Exception:  # a mail that cannot be handed on is logged, not fatal
                    LOG.error("after the request: %s", traceback.format_exc(limit=3).strip())

    def after_commit(self, fn):
        self._after.append(fn)

    def now(self):
        return self.app.clock()


class App:
    """The WSGI application (`app(environ, start_response)`).

    config: store, clock (a function giving the time in seconds; tests move
    it), listeners (port -> (scheme, role)), routes (role -> (exact, prefix)),
    record (a function taking each request's summary, or None)."""

    def __init__(self, store, routes, clock=time.time, record=None, settings=None):
        self.store = store
        self.routes = routes
        self.clock = clock
        self.record = record
        self.listeners = {}
        self.settings = settings or {}
        self._later = None
        self._later_lock = threading.Lock()

    LATER_QUEUE = 1000  # jobs waiting for the worker thread; past it a job is dropped, logged

    def later(self, req, fn):
        """Runs fn(job) once the request's transaction committed and its
        reply is on its way: on this process's worker thread, in a request
        of its own (the asker's address and path, a transaction of its own),
        so that nothing of what fn finds changes the reply or its time."""
        environ = {"REMOTE_ADDR": req.client, "PATH_INFO": req.path, "SERVER_PORT": str(req.port),
                   "REQUEST_METHOD": "JOB"}
        with self._later_lock:
            if self._later is None:
                self._later = queue.Queue(self.LATER_QUEUE)
                threading.Thread(target=self._run_later, daemon=True).start()
            jobs = self._later
        req.after_commit(lambda: self._queue_later(jobs, environ, fn))

    @staticmethod
    def _queue_later(jobs, environ, fn):
        try:
            jobs.put_nowait((environ, fn))
        except queue.Full:
            LOG.warning("%s: a job after the request dropped: %d wait already", log_text(environ["REMOTE_ADDR"], 64),
                        App.LATER_QUEUE)

    def _run_later(self):
        while True:
            environ, fn = self._later.get()
            try:
                job = Request(self, environ)
                reply = self.run(job, fn)
                if reply is not None and reply.status >= 500:
                    LOG.warning("%s: a job after the request failed", job.where())
            finally:
                self._later.task_done()

    def settle_later(self, seconds=30.0):
        """Waits (at most seconds) until the jobs queued so far ran (the test
        pages' state)."""
        jobs = self._later
        deadline = time.monotonic() + seconds
        while jobs is not None and jobs.unfinished_tasks and time.monotonic() < deadline:
            time.sleep(0.01)

    def find(self, role, path):
        exact, prefixes = self.routes.get(role, ({}, []))
        handler = exact.get(path)
        if handler is None:
            for prefix, h in prefixes:
                if path.startswith(prefix):
                    return h
        return handler

    def __call__(self, environ, start_response):
        req = Request(self, environ)
        refused = environ.get("fhweb.refused")
        try:
            if refused:
                raise BadRequest(refused)
            req.read_body()
        except BadRequest as e:
            LOG.warning("%s %s %s refused: %s", req.where(), req.method, log_text(req.path), log_text(e))
            return self.send(req, Reply("Bad request", 400, close=True), start_response)
        if self.record is not None:
            self.record(req)
        handler = self.find(req.role, req.path)
        if handler is None:
            return self.send(req, not_found(), start_response)
        req.readonly = getattr(handler, "readonly", False)
        if self.settings.get("nodb") and not req.path.startswith("/_test/"):
            # A test's database outage: every script answers as in a real one.
            return self.send(req, self.no_database(req), start_response)
        return self.send(req, self.run(req, handler), start_response)

    @staticmethod
    def no_database(req):
        """The answer while the database cannot serve, in the asker's form."""
        if req.path.startswith("/lobby/"):
            return Reply("X NODB", 503)
        if req.path.startswith("/network"):
            return html("Fernhollow Network", "The service cannot reach its database just now."
                        " Please try again later.", status=503)
        return text("X NODB")

    def run(self, req, handler):
        for attempt in range(5):
            try:
                fail = self.settings.get("fail")
                if fail and not req.path.startswith("/_test/"):
                    # A test's failure of the service's own (the test pages' seed).
                    raise {"MemoryError": MemoryError, "RecursionError": RecursionError}[fail]()
                reply = handler(req)
                req._finish(True)
                return reply
            except Retry as e:
                req._finish(False)
                LOG.info("%s %s %s: transaction retried (%s)", req.where(), req.method, log_text(req.path),
                         log_text(str(e).splitlines()[0] if str(e) else ""))
                time.sleep(0.01 * (attempt + 1))
            except Unavailable:
                req._finish(False)
                # The store logged the outage once; not a line a request.
                return self.no_database(req)
            except StoreError as e:
                req._finish(False)
                # The scripts' own answer for a database that cannot serve.
                LOG.error("%s %s %s: database error: %s", req.where(), req.method, log_text(req.path),
                          log_text(e))
                return self.no_database(req)
            except (BadRequest, ValueError, KeyError, TypeError, IndexError, OverflowError, UnicodeError) as e:
                req._finish(False)
                LOG.warning("%s %s %s refused: %s", req.where(), req.method, log_text(req.path),
                            type(e).__name__)
                return self.bad_data(req, e)
            except Exception:
                # The service's own failure (out of memory, too deep a
                # recursion, a fault): a server error, never the asker's data.
                req._finish(False)
                LOG.error("%s %s %s failed: %s", req.where(), req.method, log_text(req.path),
                          log_text(traceback.format_exc(limit=5).strip(), 4000))
                return self.server_error(req)
        return self.no_database(req)

    @staticmethod
    def server_error(req):
        """The answer to a request the service failed on itself, in the
        asker's form: a page, or "X SERVER" with HTTP 500."""
        if is_page(req.path):
            return html("Fernhollow Network", "The service could not answer just now. Please try again later.",
                        status=500)
        return Reply("X SERVER", 500)

    @staticmethod
    def bad_data(req, e):
        """The answer to a request the service cannot take, in the asker's
        form: a page for a browser, the scripts' "X BADDATA" for the game."""
        if is_page(req.path):
            return html("Fernhollow Network", "This address asks for something the service does not have."
                        " Please go back and try again.", status=400)
        return text("X BADDATA %s" % type(e).__name__)

    def send(self, req, reply, start_response):
        headers = [("Content-Type", reply.ctype)]
        if isinstance(reply.body, bytes):
            headers.append(("Content-Length", str(len(reply.body))))
            body = [reply.body] if req.method != "HEAD" else []
        else:
            if reply.length is not None:
                headers.append(("Content-Length", str(reply.length)))
            body = reply.body
        headers.extend(reply.headers.items())
        if reply.close:
            headers.append(("Connection", "close"))
            req.environ["fhweb.close"] = True
        start_response("%d %s" % (reply.status, STATUS_TEXT.get(reply.status, "Status")), headers)
        LOG.info("%s %s %s%s -> %s", req.where(), log_text(req.method, 16), log_text(req.path),
                 " ac=" + log_text(req.action, 8) if req.action else "", reply.outcome())
        return body
