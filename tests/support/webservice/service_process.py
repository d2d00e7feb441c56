"""The web service and a PostgreSQL server for the service's own tests and
its benchmark: real processes on 127.0.0.1, started and stopped here.

ServiceProcess starts tools/fernhollow-web/fernhollow_web.py on a database
and reads its ports; its requests are plain HTTP made with Python's own
client (not the service's code). TempPostgres runs Debian's PostgreSQL in a
temporary folder as a system user of its own (the server refuses to run as
root; CI runs as root), listening on a Unix socket in that folder only."""

import base64
import glob
import hashlib
import hmac
import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
PROGRAM = os.path.join(SOURCE, "tools", "fernhollow-web", "fernhollow_web.py")
PYTHON = "/usr/bin/python3"
LOBBY_KEY = "test-lobby-key-0123456789abcdef"
PG_USER = "fhwebtest"


def derived_key(shared, job):
    """A key the lobby and the service derive from their shared one for one
    job ("ticket signing", "bearer token"): HKDF-SHA256 (RFC 5869) with the
    salt "fernhollow lobby", 32 bytes as hexadecimal digits. Written out
    here, apart from the service's code, so that the two check each other."""
    prk = hmac.new(b"fernhollow lobby", shared.encode("ascii"), hashlib.sha256).digest()
    return hmac.new(prk, job.encode("ascii") + b"\x01", hashlib.sha256).hexdigest()


TICKET_KEY = derived_key(LOBBY_KEY, "ticket signing")
BEARER_KEY = derived_key(LOBBY_KEY, "bearer token")


def b64(text):
    return base64.b64encode(text.encode("latin-1")).decode().translate(str.maketrans("=/+", "_.-"))


class ServiceProcess:
    def __init__(self, db, extra=(), port=0, key_dir=None, iterations=1000, test_pages=True):
        self.key_file = None
        args = [PYTHON, PROGRAM, "--db", db, "--log-level", "error", "--stop-seconds", "0",
                "--max-seconds", "3600", "--exit-with-parent", "--port", str(port)]
        if iterations:
            args += ["--pbkdf2-iterations", str(iterations)]
        if test_pages:
            args.append("--test-pages")
        if key_dir is not None:
            self.key_file = os.path.join(key_dir, "lobby.key")
            with open(self.key_file, "w") as f:
                f.write(LOBBY_KEY + "\n")
            args += ["--lobby-key-file", self.key_file]
        self.proc = subprocess.Popen(args + list(extra), stdout=subprocess.PIPE, text=True)
        self.ports = {}
        deadline = time.monotonic() + 60
        last = "PORT_GAPI" if test_pages else "PORT"
        while last not in self.ports and time.monotonic() < deadline:
            line = self.proc.stdout.readline()
            if not line:
                break
            name, _, value = line.strip().partition(" ")
            self.ports[name] = int(value)
        if "PORT" not in self.ports:
            self.stop()
            raise RuntimeError("the web service did not start")
        self.port = self.ports["PORT"]

    def stop(self, kill=False):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL if kill else signal.SIGTERM)
        self.proc.wait(30)
        self.proc.stdout.close()

    def request(self, method, path, body=b"", headers=None, port=None, timeout=60, source=None):
        """(status, body bytes) of one request on a connection of its own;
        source: the loopback address it comes from (127.0.0.1 unless given)."""
        conn = http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=timeout,
                                          source_address=(source, 0) if source else None)
        try:
            if isinstance(body, str):
                body = body.encode("latin-1")
            conn.request(method, path, body=body if method == "POST" else None, headers=headers or {})
            r = conn.getresponse()
            return r.status, r.read()
        finally:
            conn.close()

    def post(self, path, body=b"", headers=None, source=None):
        return self.request("POST", path, body, headers, source=source)[1].decode("latin-1")

    def get(self, path, source=None):
        return self.request("GET", path, source=source)[1].decode("latin-1")

    def login(self, form, source=None):
        """A POST of AccountsLogin.cgi's form; the reply text."""
        return self.post("/cgi-bin/network/AccountsLogin.cgi", form, source=source)

    def state(self):
        return json.loads(self.get("/_test/state"))

    def seed(self, obj):
        assert self.post("/_test/seed", json.dumps(obj)) == "Y"

    def lobby(self, path, obj, key=BEARER_KEY):
        headers = {"Content-Type": "application/json"}
        if key is not None:
            headers["Authorization"] = "Bearer " + key
        status, body = self.request("POST", path, json.dumps(obj), headers)
        return status, body.decode("utf-8")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def pg_bin(name):
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/" + name),
                   key=lambda p: int(p.split("/")[4]) if p.split("/")[4].isdigit() else 0)
    if not found:
        raise RuntimeError("PostgreSQL is not installed (Debian package postgresql)")
    return found[-1]


class TempPostgres:
    """A PostgreSQL server of its own in a temporary folder."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="fhweb-pg-")
        self.user = None
        if os.geteuid() == 0:
            # The server will not run as root: a system user without a shell runs it.
            try:
                pwd.getpwnam(PG_USER)
            except KeyError:
                subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                                "/usr/sbin/nologin", PG_USER], check=True)
            self.user = PG_USER
            os.chmod(self.dir, 0o755)
            shutil.chown(self.dir, PG_USER)
        self.role = self.user or pwd.getpwuid(os.geteuid()).pw_name
        self.data = os.path.join(self.dir, "data")
        self.socket_dir = self.dir
        self.port = free_port()
        self._run([pg_bin("initdb"), "--no-sync", "--auth=trust", "--username", self.role,
                   "--encoding=UTF8", "--locale=C", "-D", self.data])
        self._run([pg_bin("pg_ctl"), "-D", self.data, "-w", "-t", "60", "-l",
                   os.path.join(self.dir, "log"), "-o",
                   "-c listen_addresses='' -c unix_socket_directories=%s -p %d -c fsync=off"
                   " -c synchronous_commit=off -c full_page_writes=off -c max_connections=300"
                   % (self.socket_dir, self.port), "start"])
        self.counter = 0

    def _run(self, argv):
        subprocess.run(argv, check=True, user=self.user, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, cwd=self.dir)

    def url(self, database):
        return "postgresql://%s@/%s?host=%s&port=%d" % (self.role, database,
                                                           urllib.parse.quote(self.socket_dir, safe=""),
                                                           self.port)

    def new_database(self):
        """An empty database of its own; its address."""
        import psycopg2
        self.counter += 1
        name = "t%d" % self.counter
        conn = psycopg2.connect(self.url("postgres"))
        conn.autocommit = True
        with conn.cursor() as cur:
            cur.execute("CREATE DATABASE %s TEMPLATE template0" % name)
        conn.close()
        return self.url(name)

    def run_sql(self, url, *statements):
        """Runs statements on the database at url (autocommit); the last one's rows."""
        import psycopg2
        conn = psycopg2.connect(url)
        conn.autocommit = True
        try:
            with conn.cursor() as cur:
                for st in statements:
                    cur.execute(st)
                return cur.fetchall() if cur.description else []
        finally:
            conn.close()

    def log_text(self):
        with open(os.path.join(self.dir, "log"), encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        try:
            self._run([pg_bin("pg_ctl"), "-D", self.data, "-m", "immediate", "-w", "stop"])
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)
