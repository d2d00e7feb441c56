"""The command line: the store, the listening sockets (one per role and
scheme), and Debian's gunicorn serving the WSGI application. The sockets are
bound here, before gunicorn starts, so that the service can say its ports at
once ("PORT <n>", ...); connections that arrive before the worker runs wait
in the listen queue.

The worker (ServiceWorker) is gunicorn's gevent worker without gevent's
patching of the standard library: each connection is a greenlet of a few
kilobytes that reads the whole request (line, headers and body) under one
deadline, --request-seconds from its first byte, and only then hands it to a
pool of --threads real threads that run the application (the database, a
password's slow hash), so that no number of idle or trickling connections
holds a thread, and a client that stalls anywhere in its request, TLS
handshake included, loses its connection when the deadline passes (one
deadline from the connection's accept for its first request, from the
first byte for a kept-alive connection's next). A kept-alive connection
waits a few seconds for its next request. A body past the service's limit
is refused without being read, and the connection closed.

Limits: each worker takes at most --max-connections connections at once
(more wait in the listen queue of --backlog), at most
--connections-per-address from one address (an IPv6 client's /64) and
--connections-per-network from one network (an IPv4 /24, an IPv6 /48; more
are closed at once, so that one address's or network's idle connections
never fill the worker); and when a worker nears its limit, a new
connection of a crowded network (one with connections that have waited a
quarter of a second or more for a request, or that were refused in the last
second, at least half as many as a network has waiting on average) is
refused, and any other takes
the place of the connection that has waited longest for a request in the
most crowded network, so that idle connections from many networks give way
to the honest ones. A refused connection is closed a second later, so that a
client reopening each one at once cannot keep the listen queue full; request lines and headers are bounded
by gunicorn, bodies by the service. Clients are known by their real addresses over IPv4 and IPv6 alike
(an IPv4 client of a dual-stack listener, "--host ::", by its IPv4
address). The sockets are bound with SO_REUSEADDR and a worker ends with
its master, so a service killed with -9 can be started again at once on the
same port.

A service that listens beyond this machine must be given --public-url (the
links it mails would point at 127.0.0.1 otherwise), and the key it shares
with the lobby server is read by the lobby's own rule (read_key_file)."""

import argparse
import collections
import ctypes
import io
import ipaddress
import logging
import os
import resource
import signal
import socket
import ssl
import sys
import threading
import time

import gevent
import gevent.pool
import gevent.server
import gevent.socket
import gevent.ssl
from gunicorn.app.base import BaseApplication
from gunicorn.arbiter import Arbiter
from gunicorn import http as ghttp
from gunicorn import sock as gsock
from gunicorn.http import wsgi as gwsgi
from gunicorn.workers.ggevent import GeventWorker

from . import accounts, codec, decks, friends, limits, mail, pages, providers, results, standins, tours, updates
from .store import StoreError, open_store
from .web import MAX_BODY, App, log_text

LOG = logging.getLogger("fernhollow-web")
ROLES = ["maker", "fbgraph", "fbwww", "gacc", "gapi"]  # the last four with --test-pages
PR_SET_PDEATHSIG = 1

# The listeners' TLS flag, the request deadline and the connections one
# address may hold in a worker, set before the worker forks.
TLS_PORTS = set()
REQUEST_SECONDS = [60.0]
PER_ADDRESS = [100]
PER_NETWORK = [400]
CROWD_FLOOR = 4  # a network with fewer connections waiting for a request is never crowded
KEEPALIVE_SECONDS = 5.0


class Stalled(Exception):
    """The client did not finish its request within the deadline."""


class GivenUp(Exception):
    """The connection waited for a request while the worker neared its
    limit, in the most crowded network (ServiceWorker.give_up_one)."""


def read_body(req):
    """The request's whole body (bytes), or (None, why) for one refused
    unread: a length past the limit, or a chunked body that grows past it."""
    length = req.body.reader.length if hasattr(req.body.reader, "length") else None
    chunked = getattr(req, "chunked", False)
    if not chunked and length is not None and length > MAX_BODY:
        return None, "body of %d bytes" % length
    data = req.body.read(MAX_BODY + 1)
    if len(data) > MAX_BODY:
        return None, "body past the limit"
    return data, None


class AddressServer(gevent.server.StreamServer):
    """A listener that closes a connection past its address's share at
    once, before it costs a greenlet (the worker's admit)."""

    def __init__(self, listener, worker, **kwargs):
        super().__init__(listener, **kwargs)
        self.worker = worker

    def do_handle(self, client, address):
        if self.worker.admit(client, address):
            try:
                super().do_handle(client, address)
            except BaseException:
                self.worker.release(address)
                raise


class ServiceWorker(GeventWorker):
    """See the module's text."""

    def patch(self):
        # The listeners as gevent sockets of their own family (an IPv6
        # listener's peers are read as IPv6 addresses); the rest of the
        # standard library stays as it is (the application runs on real
        # threads).
        self.sockets = [gevent.socket.socket(s.sock.family, socket.SOCK_STREAM, fileno=s.sock.fileno())
                        for s in self.sockets]
        self.held = collections.Counter()  # connections open per address
        self.held_net = collections.Counter()  # ... per network
        self.total = 0
        # Per network, its connections that wait for (the rest of) a request,
        # the longest waiting first: the ones given up when the worker nears
        # its limit.
        self.waiting = collections.defaultdict(collections.OrderedDict)
        self.keys = {}  # a peer's address as given -> (its plain text, its key, its network's key)
        self.refused_logged = {}
        self.refused_held = collections.deque()  # (when to close, connection, its key) of refused connections
        self.refused_net = collections.Counter()  # ... held per network
        self.crowd = (-1e9, 0, [])  # ServiceWorker.crowding
        self.servers = []
        self.waiting_count = 0  # the connections in waiting, all networks together

    def init_process(self):
        # Thousands of connections: as many descriptors as the system lets us.
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if soft < hard:
            try:
                resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
            except (ValueError, OSError):
                pass
        super().init_process()

    def run(self):
        # Refused connections held for their second: as many as the worker
        # takes, within the descriptors it may open.
        files = resource.getrlimit(resource.RLIMIT_NOFILE)[0]
        self.refused_cap = max(0, min(self.worker_connections, files - self.worker_connections - 512))
        self.threads = gevent.get_hub().threadpool
        # The request threads, and as many more as new passwords' hashes may
        # hold waiting for their turn (accounts.HashLane).
        self.threads.maxsize = max(1, self.cfg.threads) + accounts.HASH_LANE.most_waiting
        self.tls = None
        if TLS_PORTS:
            self.tls = gevent.ssl.SSLContext(gevent.ssl.PROTOCOL_TLS_SERVER)
            self.tls.load_cert_chain(self.cfg.certfile, self.cfg.keyfile)
        # One connection a turn of the loop, so that the workers share them
        # (a single worker takes several); several near the limit (see admit).
        self.spread = 1 if self.cfg.workers > 1 else 32
        self.servers = servers = []
        for s in self.sockets:
            s.setblocking(1)
            server = AddressServer(s, self, handle=self.connection, spawn=gevent.pool.Pool(self.worker_connections))
            server.max_accept = self.spread
            server.start()
            servers.append(server)
        while self.alive:
            self.notify()
            gevent.sleep(0.2)
            self.close_refused(time.monotonic())
        for server in servers:
            server.close()
        self.close_refused(float("inf"))
        deadline = time.monotonic() + self.cfg.graceful_timeout
        while time.monotonic() < deadline and any(sv.pool.free_count() != sv.pool.size for sv in servers):
            self.notify()
            gevent.sleep(0.2)
        for server in servers:
            server.stop(timeout=1)

    def address_of(self, peer):
        """(plain text, key, network's key) of a peer's address, remembered
        for the next."""
        known = self.keys.get(peer[0])
        if known is None:
            if len(self.keys) > 10000:
                self.keys.clear()
            plain = limits.plain_address(peer[0])
            known = self.keys[peer[0]] = (plain, limits.address_key(plain), limits.network_key(plain))
        return known

    def admit(self, client, peer):
        """Counts a new connection of its address and network; False (and
        the connection refused) past the address's or the network's share,
        or, near the worker's limit, for a crowded network; any other near
        the limit takes the place of the most crowded network's longest
        waiting connection."""
        _plain, where, net = self.address_of(peer)
        if self.held[where] >= PER_ADDRESS[0] or self.held_net[net] >= PER_NETWORK[0]:
            self.refuse_extra(client, net, where if self.held[where] >= PER_ADDRESS[0] else net)
            return False
        near = self.total >= self.worker_connections - max(16, self.worker_connections // 50)
        # Near the limit, several connections a turn of the loop: refusing a
        # crowded network's costs little, and the listen queue then empties
        # faster than many networks' connections fill it.
        if self.servers and self.servers[0].max_accept != (32 if near else self.spread):
            for server in self.servers:
                server.max_accept = 32 if near else self.spread
        if near:
            # A crowded network has connections that have waited a quarter
            # of a second or more for a request, or that were refused in the
            # last second, at least half as many as a network has waiting on
            # average. Honest clients send their requests at once, so their
            # networks have few that waited.
            now = time.monotonic()
            if self.waited(net, now) + self.refused_net[net] >= \
                    max(CROWD_FLOOR, self.waiting_count / max(1, len(self.waiting)) / 2):
                self.refuse_extra(client, net, net)
                return False
            self.give_up_one()
        self.held[where] += 1
        self.held_net[net] += 1
        self.total += 1
        return True

    def close_refused(self, now):
        """Closes the refused connections whose second has passed."""
        held = self.refused_held
        while held and held[0][0] <= now:
            _when, client, net = held.popleft()
            self.refused_net[net] -= 1
            if self.refused_net[net] <= 0:
                del self.refused_net[net]
            try:
                client.close()
            except OSError:
                pass

    def waited(self, net, now):
        """How many of the network's connections have waited a quarter of a
        second or more for a request."""
        n = 0
        for _greenlet, since in self.waiting.get(net, {}).values():
            if now - since < 0.25:
                break
            n += 1
        return n

    def crowding(self, now, fresh=False):
        """(the most connections a network has waiting, the networks with
        the most waiting first), looked at again every tenth of a second."""
        if fresh or now - self.crowd[0] > 0.1:
            order = sorted(self.waiting, key=lambda n: -len(self.waiting[n]))[:64]
            self.crowd = (now, len(self.waiting[order[0]]) if order else 0, order)
        return self.crowd[1], self.crowd[2]

    def give_up_one(self):
        """Closes the longest waiting connection of the most crowded network
        that has one waiting (logged once a minute per network)."""
        now = time.monotonic()
        _most, order = self.crowding(now)
        if not any(self.waiting.get(net) for net in order):
            _most, order = self.crowding(now, fresh=True)
        for net in order:
            waiting = self.waiting.get(net)
            if waiting:
                _key, (greenlet, _since) = waiting.popitem(last=False)
                self.waiting_count -= 1
                greenlet.kill(GivenUp, block=False)
                if now - self.refused_logged.get(("given up", net), -1e9) >= 60.0:
                    self.refused_logged[("given up", net)] = now
                    LOG.warning("%s: its longest waiting connections closed: the worker holds %d connections of"
                                " its %d", log_text(net, 64), self.total, self.worker_connections)
                return

    def wait_begins(self, net):
        """The current connection waits for a request: it may be given up."""
        greenlet = gevent.getcurrent()
        waiting = self.waiting[net]
        if id(greenlet) not in waiting:
            self.waiting_count += 1
        waiting[id(greenlet)] = (greenlet, time.monotonic())

    def wait_ends(self, net):
        waiting = self.waiting.get(net)
        if waiting is not None:
            if waiting.pop(id(gevent.getcurrent()), None) is not None:
                self.waiting_count -= 1
            if not waiting:
                del self.waiting[net]

    def release(self, peer):
        _plain, where, net = self.address_of(peer)
        self.held[where] -= 1
        if self.held[where] <= 0:
            del self.held[where]
        self.held_net[net] -= 1
        if self.held_net[net] <= 0:
            del self.held_net[net]
        self.total -= 1

    def connection(self, client, peer):
        accepted = time.monotonic()
        plain, _where, net = self.address_of(peer)
        try:
            self.serve(client, (plain, peer[1]), accepted, net)
        finally:
            self.wait_ends(net)
            self.release(peer)

    def refuse_extra(self, client, net, where):
        """Refuses a connection past its address's or network's share, or of
        a crowded network near the worker's limit, before it costs a
        greenlet: it is closed a second later (as many as the worker takes
        connections at most, within its descriptors, wait so; the rest are
        closed at once), so that a client reopening each closed connection
        at once cannot keep the listen queue full.
        Logged once a minute per address or network."""
        now = time.monotonic()
        if len(self.refused_held) < self.refused_cap:
            self.refused_held.append((now + 1.0, client, net))
            self.refused_net[net] += 1
        else:
            try:
                client.close()
            except OSError:
                pass
        if now - self.refused_logged.get(where, -1e9) >= 60.0:
            if len(self.refused_logged) > 4096:
                self.refused_logged.clear()
            self.refused_logged[where] = now
            LOG.warning("%s: connections past %d from one address (%d from one network) closed, or of a crowded"
                        " network near the worker's limit", log_text(where, 64), PER_ADDRESS[0], PER_NETWORK[0])

    def serve(self, client, addr, accepted, net):
        listener = client.getsockname()[:2]
        port = listener[1]
        try:
            client.setblocking(1)
            # The first request's deadline runs from the accept, over the
            # TLS handshake and the request alike.
            deadline = accepted + REQUEST_SECONDS[0]
            self.wait_begins(net)
            if port in TLS_PORTS:
                with gevent.Timeout(max(0.0, deadline - time.monotonic()), Stalled):
                    client = self.tls.wrap_socket(client, server_side=True, do_handshake_on_connect=False)
                    client.do_handshake()
            parser = ghttp.RequestParser(self.cfg, client, addr)
            first = True
            while self.alive:
                if not first:
                    self.wait_begins(net)
                    if not self.next_request_begins(client, parser):
                        break
                    deadline = time.monotonic() + REQUEST_SECONDS[0]
                first = False
                with gevent.Timeout(max(0.0, deadline - time.monotonic()), Stalled):
                    req = next(parser)
                    body, refused = read_body(req)
                # Served now: not given up while the application runs.
                self.wait_ends(net)
                if not self.answer(req, body, refused, client, addr, listener):
                    break
        except GivenUp:
            pass
        except Stalled:
            LOG.info("%s: connection cut, its request not finished in %.0f s", log_text(addr[0], 64),
                     REQUEST_SECONDS[0])
        except (StopIteration, ghttp.errors.NoMoreData, ssl.SSLError, OSError, gevent.Timeout):
            pass
        except ghttp.errors.ParseException as e:
            self.refuse_unparsed(client, e)
        except Exception:
            LOG.exception("connection from %s failed", log_text(addr[0], 64))
        finally:
            try:
                client.close()
            except OSError:
                pass

    @staticmethod
    def next_request_begins(client, parser):
        """Waits a few seconds for a kept-alive connection's next request."""
        buffered = parser.unreader.buf.getbuffer().nbytes if hasattr(parser.unreader, "buf") else 0
        if buffered or (hasattr(client, "pending") and client.pending()):
            return True
        try:
            gevent.socket.wait_read(client.fileno(), timeout=KEEPALIVE_SECONDS)
            return True
        except (socket.timeout, OSError):
            return False

    @staticmethod
    def refuse_unparsed(client, e):
        status = 431 if isinstance(e, (ghttp.errors.LimitRequestHeaders,)) else \
            414 if isinstance(e, ghttp.errors.LimitRequestLine) else 400
        try:
            with gevent.Timeout(5, False):
                client.sendall(b"HTTP/1.1 %d Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                               % status)
        except OSError:
            pass

    def answer(self, req, body, refused, client, addr, listener):
        """Runs the application for one read request and writes its reply;
        False when the connection ends after it."""
        resp, environ = gwsgi.create(req, client, addr, listener, self.cfg)
        environ["wsgi.input"] = io.BytesIO(body or b"")
        environ["wsgi.multithread"] = True
        if refused:
            environ["fhweb.refused"] = refused
            environ["CONTENT_LENGTH"] = "0"
            environ.pop("HTTP_TRANSFER_ENCODING", None)
        if not self.alive:
            resp.force_close()
        reply = self.threads.apply(self.wsgi, (environ, resp.start_response))
        # The application's "Connection: close" is a hop-by-hop header gunicorn
        # drops: the application says it in the environment too.
        if refused or environ.get("fhweb.close"):
            resp.force_close()
        with gevent.Timeout(REQUEST_SECONDS[0], Stalled):
            try:
                if isinstance(reply, (list, tuple)):
                    for piece in reply:
                        resp.write(piece)
                else:
                    # A body made piece by piece may wait (a test page's
                    # trickle): each piece is made on a thread.
                    it = iter(reply)
                    while True:
                        piece = self.threads.apply(next, (it, None))
                        if piece is None:
                            break
                        resp.write(piece)
                resp.close()
            finally:
                if hasattr(reply, "close"):
                    reply.close()
        return not resp.should_close()


def keep_freed_memory():
    """glibc maps every allocation past 128 KB afresh and unmaps it when
    freed; each reply's zlib stream (a few hundred kilobytes of state) then
    costs new pages, which on a busy or virtualised machine take
    milliseconds. Freed memory of up to a few megabytes is kept for reuse."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.mallopt(-3, 8 * 1024 * 1024)   # M_MMAP_THRESHOLD
        libc.mallopt(-1, 32 * 1024 * 1024)  # M_TRIM_THRESHOLD
    except (OSError, AttributeError):
        pass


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
    process is tried again for a few seconds. An IPv6 address listens for
    IPv4 too where the system lets it ("::": both)."""
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    deadline = time.monotonic() + retry_seconds
    while True:
        s = socket.socket(family, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if family == socket.AF_INET6:
            s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        try:
            s.bind((host, port))
            s.listen(2048)
            return s
        except OSError:
            s.close()
            if port == 0 or time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def lobby_key_of(data):
    """The shared key of a key file's bytes, by the rule the lobby server
    reads it by (LobbyKeyOfText in tools/fernhollow-lobby): the first line
    (up to its line feed, without a carriage return right before it)
    without the spaces and tabs around it, at least 16 characters, each
    printable ASCII other than the space. (key, None), or (None, why) for a
    key the two could read otherwise (a form feed, a lone carriage return,
    a Unicode space, ...)."""
    line = data.split(b"\n", 1)[0]
    if line.endswith(b"\r"):
        line = line[:-1]
    line = line.strip(b" \t")
    for i, c in enumerate(line):
        if not 0x21 <= c <= 0x7E:
            return None, ("holds a byte that is not printable ASCII in its key (0x%02x at %d): a key is '!' to"
                          " '~' only" % (c, i + 1))
    if len(line) < 16:
        return None, "holds a key of fewer than 16 characters on its first line"
    return line.decode("ascii"), None


KEY_FILE_HEAD = 4096  # the bytes of a key file read: a key's line ends within them


def key_of_file_head(data):
    """The key of a key file's first KEY_FILE_HEAD bytes (or all of a
    shorter file), by the lobby server's rule (LobbyReadKeyFile): a file
    whose first line does not end within them is refused, not cut."""
    if len(data) >= KEY_FILE_HEAD and b"\n" not in data[:KEY_FILE_HEAD]:
        return None, "holds no line of a key in its first %d bytes" % KEY_FILE_HEAD
    return lobby_key_of(data[:KEY_FILE_HEAD])


def read_key_file(path):
    try:
        with open(path, "rb") as f:
            data = f.read(KEY_FILE_HEAD)
    except OSError as e:
        sys.exit("fernhollow-web: cannot read the lobby key file %s: %s" % (path, e.strerror))
    key, why = key_of_file_head(data)
    if key is None:
        sys.exit("fernhollow-web: the lobby key file %s %s" % (path, why))
    return key


def loopback(host):
    """Whether an address to listen on is this machine's alone."""
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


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
    ap.add_argument("--max-connections", type=int, default=5000,
                    help="connections a worker takes at once")
    ap.add_argument("--connections-per-address", type=int, default=100,
                    help="... of them from one address (an IPv6 client's /64); more are closed at once")
    ap.add_argument("--connections-per-network", type=int, default=400,
                    help="... and from one network (an IPv4 /24, an IPv6 /48)")
    ap.add_argument("--hash-threads", type=int, default=2,
                    help="new passwords' slow hashes (registrations, changes) a worker makes at once;"
                         " more wait their turn while it is no more than --hash-wait-seconds away,"
                         " any more are refused as busy")
    ap.add_argument("--hash-wait-seconds", type=float, default=10.0,
                    help="the longest a new password's hash waits for its turn")
    ap.add_argument("--backlog", type=int, default=2048, help="connections waiting to be taken")
    ap.add_argument("--request-seconds", type=float, default=30.0,
                    help="a client that has not sent its whole request this long after its connection"
                         " (TLS handshake included; a kept-alive one's next request after its first byte)"
                         " loses its connection")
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
    ap.add_argument("--min-hand-seconds", type=float, default=results.SETTINGS["min_hand_seconds"],
                    help="the least real time a hand takes: a ranked result sooner after its start than"
                         " its scores' hands take is not counted")
    ap.add_argument("--provisional-games", type=int, default=results.SETTINGS["provisional_games"],
                    help="an account with fewer counted games on a board counts its ranked games as played"
                         " without moving a level (its own or an opponent's)")
    ap.add_argument("--provisional-days", type=float, default=results.SETTINGS["provisional_seconds"] / 86400.0,
                    help="... and so does an account younger than this")
    return ap, ap.parse_args(argv)


def main(argv=None):
    keep_freed_memory()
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
    if not loopback(args.host) and not args.public_url:
        ap.error("--host %s listens beyond this machine: give --public-url, the address the links in mails"
                 " point at" % args.host)
    logging.basicConfig(filename=args.log, level=getattr(logging, args.log_level.upper()),
                        format="%(asctime)s %(process)d %(levelname)s %(message)s")

    mail.CONFIG.update(relay_limit=args.relay_limit, smtp=args.smtp, sender=args.mail_from)
    results.SETTINGS.update(min_hand_seconds=args.min_hand_seconds, provisional_games=args.provisional_games,
                            provisional_seconds=args.provisional_days * 86400.0)
    accounts.SETTINGS.update(iterations=args.pbkdf2_iterations,
                             session_seconds=args.session_days * 86400.0,
                             session_idle_seconds=args.session_idle_days * 86400.0)
    accounts.HASH_LANE = accounts.HashLane(max(1, args.hash_threads), wait_seconds=args.hash_wait_seconds)
    if args.lobby_key_file:
        ticket_key, bearer_key = accounts.lobby_keys(read_key_file(args.lobby_key_file))
        accounts.SETTINGS.update(ticket_key=ticket_key, bearer_key=bearer_key)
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
        accounts.fill_skeletons(store)
        pages.load_form_key(store)
    except StoreError as e:
        sys.exit("fernhollow-web: %s" % e)

    routes = {"maker": ({}, [])}
    for module in (accounts, results, friends, mail, tours, decks, updates, pages):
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
    shown_host = "127.0.0.1" if args.host in ("0.0.0.0", "", "::") else \
        "[%s]" % args.host if ":" in args.host else args.host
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
    PER_ADDRESS[0] = max(1, args.connections_per_address)
    PER_NETWORK[0] = max(PER_ADDRESS[0], args.connections_per_network)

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
    arbiter.LISTENERS = [(gsock.TCP6Socket if s.family == socket.AF_INET6 else gsock.TCPSocket)(
        s.getsockname()[:2], service.cfg, arbiter.log, fd=os.dup(s.fileno())) for s in sockets]
    for s in sockets:
        s.close()
    # gunicorn would wrap every listener when a certificate is set; this
    # service wraps only its TLS ones itself (ServiceWorker).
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
