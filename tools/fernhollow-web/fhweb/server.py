"""The command line: the store, the listening sockets (one per role and
scheme), and Debian's gunicorn serving the WSGI application with threaded
workers. The sockets are bound here, before gunicorn starts, so that the
service can say its ports at once ("PORT <n>", ...); connections that arrive
before the worker runs wait in the listen queue.

Limits: each worker takes at most --max-connections connections at once
(more wait in the listen queue of --backlog), request lines and headers are
bounded by gunicorn, bodies by the application, and a client that stalls in
a request loses its connection after --request-seconds. The sockets are
bound with SO_REUSEADDR and a worker ends with its master, so a service
killed with -9 can be started again at once on the same port."""

import argparse
import ctypes
import logging
import os
import signal
import socket
import ssl
import sys
import threading
import time

from gunicorn.app.base import BaseApplication
from gunicorn.arbiter import Arbiter
from gunicorn import sock as gsock
from gunicorn.workers.gthread import TConn, ThreadWorker

from . import accounts, codec, decks, friends, mail, providers, results, standins, tours, updates
from .store import StoreError, open_store
from .web import App

LOG = logging.getLogger("fernhollow-web")
ROLES = ["maker", "fbgraph", "fbwww", "gacc", "gapi"]  # the last four with --test-pages
PR_SET_PDEATHSIG = 1

# The listeners' TLS flag and the client's stall limit, set before the worker forks.
TLS_PORTS = set()
REQUEST_SECONDS = [60.0]


class ServiceConn(TConn):
    """A connection of the service's worker: TLS only on the TLS listeners,
    and a time limit on every read and write, so that a client that stalls
    mid-request (or mid-handshake) frees its thread."""

    def init(self):
        self.sock.setblocking(True)
        if self.parser is None:
            self.sock.settimeout(REQUEST_SECONDS[0])
            if self.server[1] in TLS_PORTS:
                self.sock = ssl.wrap_socket(self.sock, server_side=True, **self.cfg.ssl_options)
            from gunicorn import http
            self.parser = http.RequestParser(self.cfg, self.sock, self.client)


class ServiceWorker(ThreadWorker):
    def accept(self, server, listener):
        try:
            sock, client = listener.accept()
            conn = ServiceConn(self.cfg, sock, client, server)
            self.nr_conns += 1
            self.enqueue_req(conn)
        except EnvironmentError as e:
            import errno
            if e.errno not in (errno.EAGAIN, errno.ECONNABORTED, errno.EWOULDBLOCK):
                raise


def end_with_parent():
    """The worker ends at once when its master does (killed with -9 too), so
    that its copy of the listening sockets goes with it."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    except (OSError, AttributeError):
        pass


class Service(BaseApplication):
    def __init__(self, app, options):
        self.application = app
        self.options = options
        super().__init__()

    def load_config(self):
        for k, v in self.options.items():
            self.cfg.set(k, v)

    def load(self):
        return self.application


def bind(host, port, retry_seconds=5.0):
    """A listening socket (SO_REUSEADDR); a port still held by a dying
    process is tried again for a few seconds."""
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    deadline = time.monotonic() + retry_seconds
    while True:
        s = socket.socket(family, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind((host, port))
            s.listen(2048)
            return s
        except OSError:
            s.close()
            if port == 0 or time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def read_key_file(path):
    try:
        with open(path, encoding="utf-8") as f:
            key = f.readline().strip()
    except OSError as e:
        sys.exit("fernhollow-web: cannot read the lobby key file %s: %s" % (path, e.strerror))
    if len(key) < 16:
        sys.exit("fernhollow-web: the lobby key in %s must have at least 16 characters" % path)
    return key


def parse_args(argv=None):
    ap = argparse.ArgumentParser(description="The Fernhollow web service.")
    ap.add_argument("--db", help="the SQLite database file, :memory:, or postgresql://...")
    ap.add_argument("--host", default="127.0.0.1", help="the address to listen on")
    ap.add_argument("--port", type=int, default=0, help="the HTTP port (0: any free one)")
    ap.add_argument("--plain", action=argparse.BooleanOptionalAction, default=True,
                    help="listen over plain HTTP too (--no-plain: HTTPS only)")
    ap.add_argument("--tls-cert", help="certificate chain (PEM) for HTTPS")
    ap.add_argument("--tls-key", help="its private key (PEM)")
    ap.add_argument("--tls-port", type=int, default=0, help="the HTTPS port (0: any free one)")
    ap.add_argument("--public-url", help="the service's address in links it gives (mails, updates)")
    ap.add_argument("--smtp", help="HOST[:PORT] of a mail server that sends the mails")
    ap.add_argument("--mail-from", default="Fernhollow Network <noreply@localhost>")
    ap.add_argument("--pbkdf2-iterations", type=int, default=200000)
    ap.add_argument("--session-days", type=float, default=30.0,
                    help="a session ends this long after its sign-in")
    ap.add_argument("--session-idle-days", type=float, default=14.0,
                    help="... or when unused this long")
    ap.add_argument("--lobby-key-file", help="the key the lobby server shows (first line)")
    ap.add_argument("--workers", type=int, default=2, help="worker processes (1 with :memory:)")
    ap.add_argument("--threads", type=int, default=16, help="request threads per worker")
    ap.add_argument("--max-connections", type=int, default=500,
                    help="connections a worker takes at once")
    ap.add_argument("--backlog", type=int, default=2048, help="connections waiting to be taken")
    ap.add_argument("--request-seconds", type=float, default=60.0,
                    help="a client that stalls this long in a request loses its connection")
    ap.add_argument("--stop-seconds", type=float, default=10.0,
                    help="when stopped, running requests get this long to finish")
    ap.add_argument("--log", help="log file (default: standard error)")
    ap.add_argument("--log-level", default="info", choices=["debug", "info", "warning", "error"])
    ap.add_argument("--test-pages", action="store_true",
                    help="serve the test-only pages and the sign-in providers' stand-ins")
    ap.add_argument("--exit-with-parent", action="store_true",
                    help="end when the process that started it ends")
    ap.add_argument("--max-seconds", type=float, default=0.0, help="end after this long (0: never)")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--relay-limit", type=int, default=mail.CONFIG["relay_limit"],
                    help="mails the relay sends per account and hour")
    ap.add_argument("--facebook-graph", help="Facebook's Graph API address (tokens are checked there)")
    ap.add_argument("--facebook-app-id", default=providers.CONFIG["facebook_app_id"])
    ap.add_argument("--facebook-app-token-file",
                    help="Facebook's app access token (first line), for its token checks")
    ap.add_argument("--google-api", help="Google's API address (tokens are checked there)")
    ap.add_argument("--google-client-id", default=providers.CONFIG["google_client_id"])
    ap.add_argument("--provider-seconds", type=float, default=10.0,
                    help="the longest a provider's check may take, all of it")
    ap.add_argument("--provider-ca-file", help="certificate authorities for the providers (PEM)")
    ap.add_argument("--tours-key", default=codec.TOURS["key"])
    ap.add_argument("--tours-alphabet", default=codec.TOURS["alphabet"])
    return ap, ap.parse_args(argv)


def main(argv=None):
    ap, args = parse_args(argv)
    codec.TOURS["key"], codec.TOURS["alphabet"] = args.tours_key, args.tours_alphabet
    if args.self_test:
        codec.self_test()
        print("ok")
        return
    if not args.db:
        ap.error("--db is required (a file, :memory:, or postgresql://...)")
    if not args.plain and not args.tls_cert:
        ap.error("--no-plain needs --tls-cert")
    logging.basicConfig(filename=args.log, level=getattr(logging, args.log_level.upper()),
                        format="%(asctime)s %(process)d %(levelname)s %(message)s")

    mail.CONFIG.update(relay_limit=args.relay_limit, smtp=args.smtp, sender=args.mail_from)
    accounts.SETTINGS.update(iterations=args.pbkdf2_iterations,
                             session_seconds=args.session_days * 86400.0,
                             session_idle_seconds=args.session_idle_days * 86400.0)
    if args.lobby_key_file:
        accounts.SETTINGS["lobby_key"] = read_key_file(args.lobby_key_file)
    else:
        LOG.warning("no --lobby-key-file: the lobby server cannot reach this service, so ranked"
                    " results cannot be counted")
    providers.CONFIG.update(seconds=args.provider_seconds, ca_file=args.provider_ca_file,
                            facebook_app_id=args.facebook_app_id,
                            google_client_id=args.google_client_id)
    if args.facebook_app_token_file:
        with open(args.facebook_app_token_file, encoding="utf-8") as f:
            providers.CONFIG["facebook_app_token"] = f.readline().strip()
    elif args.test_pages:
        providers.CONFIG["facebook_app_token"] = standins.FB_APP_TOKEN
    else:
        LOG.warning("no --facebook-app-token-file: Facebook sign-ins cannot be checked")

    memory = args.db == ":memory:"
    single = memory or args.test_pages
    try:
        # Laid out (and an unusable database refused) before anything listens;
        # the workers open their own connections.
        store = open_store(args.db, max_connections=args.threads + 4)
    except StoreError as e:
        sys.exit("fernhollow-web: %s" % e)

    routes = {"maker": ({}, [])}
    for module in (accounts, results, friends, mail, tours, decks, updates):
        routes["maker"][0].update(module.ROUTES)
        routes["maker"][1].extend(getattr(module, "PREFIX_ROUTES", []))
    if args.test_pages:
        routes["maker"][0].update(standins.ROUTES)
        routes["maker"][1].extend(standins.PREFIX_ROUTES)
        routes.update(standins.PROVIDER_ROUTES)
    app = App(store, routes, clock=standins.clock if args.test_pages else time.time,
              record=standins.record if args.test_pages else None)
    app.bases = {"http": {}, "https": {}}

    # One listener per role ("PORT" is the maker's, "PORT_<ROLE>" the test
    # providers'), over HTTP and, with a certificate, over HTTPS.
    shown_host = "127.0.0.1" if args.host in ("0.0.0.0", "", "::") else args.host
    sockets = []
    lines = []
    for role in ROLES if args.test_pages else ROLES[:1]:
        maker = role == "maker"
        for scheme in (["http"] if args.plain else []) + (["https"] if args.tls_cert else []):
            wanted = (args.port if scheme == "http" else args.tls_port) if maker else 0
            try:
                s = bind(args.host, wanted)
            except OSError as e:
                sys.exit("fernhollow-web: cannot listen on %s port %d: %s" % (args.host, wanted, e.strerror))
            port = s.getsockname()[1]
            sockets.append(s)
            app.listeners[port] = (scheme, role)
            if scheme == "https":
                TLS_PORTS.add(port)
            app.bases[scheme][role] = "%s://%s:%d" % (scheme, shown_host, port)
            key = ("PORT" if scheme == "http" else "TLSPORT") + ("" if maker else "_" + role.upper())
            lines.append("%s %d" % (key, port))
    if not app.bases["http"]:
        app.bases["http"] = app.bases["https"]
    for kind, option, role in (("F", args.facebook_graph, "fbgraph"), ("G", args.google_api, "gapi")):
        providers.CONFIG[kind] = (option or (app.bases["http"][role] if args.test_pages
                                             else providers.CONFIG[kind])).rstrip("/")
    public = (args.public_url or app.bases["https"].get("maker") or app.bases["http"]["maker"]).rstrip("/")
    mail.CONFIG["public_url"] = public
    updates.CONFIG["public_url"] = (args.public_url or "").rstrip("/")
    REQUEST_SECONDS[0] = args.request_seconds

    options = {
        "worker_class": "fhweb.server.ServiceWorker",
        "workers": 1 if single else max(1, args.workers),
        "threads": max(1, args.threads),
        "worker_connections": max(args.threads + 1, args.max_connections),
        "backlog": args.backlog,
        "keepalive": 5,
        "timeout": 60,
        "graceful_timeout": int(args.stop_seconds + 0.999),
        "limit_request_line": 8190,
        "limit_request_fields": 64,
        "limit_request_field_size": 8190,
        "loglevel": args.log_level,
        "errorlog": args.log or "-",
        "accesslog": None,
        "proc_name": "fernhollow-web",
        "post_fork": lambda _arbiter, _worker: end_with_parent(),
    }
    if args.tls_cert:
        options.update(certfile=args.tls_cert, keyfile=args.tls_key)
    store.release()
    service = Service(app, options)
    arbiter = Arbiter(service)
    arbiter.LISTENERS = [gsock.TCPSocket(s.getsockname()[:2], service.cfg, arbiter.log, fd=os.dup(s.fileno()))
                         for s in sockets]
    for s in sockets:
        s.close()
    # gunicorn wraps every listener when a certificate is set; this service
    # wraps only its TLS ones itself (ServiceConn).
    print("\n".join(lines))
    sys.stdout.flush()
    LOG.info("listening: %s; database %s", ", ".join(lines),
             "PostgreSQL" if store.kind == "postgresql" else args.db)

    # Runs until stopped, or until its parent (a test) ends or the time limit passes.
    parent = os.getppid()
    deadline = time.monotonic() + args.max_seconds if args.max_seconds > 0 else None

    def watch():
        while True:
            time.sleep(0.2)
            if (args.exit_with_parent and os.getppid() != parent) or \
                    (deadline is not None and time.monotonic() > deadline):
                os.kill(os.getpid(), signal.SIGTERM)
                return
    if args.exit_with_parent or deadline is not None:
        threading.Thread(target=watch, daemon=True).start()
    arbiter.run()
