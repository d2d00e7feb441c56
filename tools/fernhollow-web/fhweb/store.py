"""The service's lasting state behind one interface, in SQLite (one file, or
memory for tests) or in PostgreSQL (shared by several service processes on
several machines). The schema and every query are one text for both: SQL with
"?" parameters and "ON CONFLICT" upserts, which both speak; only the column
types of the schema and the placeholders differ, and those are filled in here.

    store = open_store("accounts.sqlite")            # or "postgresql://..."
    with store.transaction() as tx:                   # BEGIN ... COMMIT
        tx.lock("ratings")                            # a named critical section
        row = tx.one("SELECT ... WHERE id = ?", (7,))   # a dict, or None
        new_id = tx.insert("INSERT ... RETURNING id", (...))

A transaction commits when its block ends and rolls back on an exception.
`tx.lock(name)` serialises the rest of the transaction against every other
transaction that takes the same name (SQLite's write transactions are
serialised already; PostgreSQL takes a transaction advisory lock).
`Retry` is raised for a transaction the database gave up (a deadlock or a
serialisation failure): the caller runs the whole request again.
"""

import hashlib
import logging
import os
import re
import sqlite3
import threading
import time

LOG = logging.getLogger("fernhollow-web")

SCHEMA_VERSION = 2

# {id}: an integer key the database numbers; {blob}: bytes; {real}: a double.
SCHEMA = """
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id {id},
  un TEXT NOT NULL, un_key TEXT NOT NULL UNIQUE,
  em TEXT NOT NULL, em_key TEXT UNIQUE,
  cc TEXT NOT NULL DEFAULT '',
  ave TEXT NOT NULL DEFAULT '',
  pw_salt {blob}, pw_hash {blob}, pw_iterations INTEGER,
  service_id TEXT UNIQUE,
  status INTEGER NOT NULL DEFAULT 0,
  renamed INTEGER NOT NULL DEFAULT 0,
  pending_em TEXT NOT NULL DEFAULT '',
  created {real} NOT NULL);
CREATE TABLE IF NOT EXISTS programs (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  program TEXT NOT NULL, PRIMARY KEY (account_id, program));
CREATE TABLE IF NOT EXISTS sessions (
  token_key TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created {real} NOT NULL, last_used {real} NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions (account_id);
CREATE TABLE IF NOT EXISTS codes (
  code_key TEXT PRIMARY KEY, kind TEXT NOT NULL,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  new_em TEXT NOT NULL DEFAULT '', created {real} NOT NULL);
CREATE TABLE IF NOT EXISTS tickets (
  ticket_key TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created {real} NOT NULL);
CREATE TABLE IF NOT EXISTS avatars (
  account_id BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  ext TEXT NOT NULL, data {blob} NOT NULL);
CREATE TABLE IF NOT EXISTS ratings (
  program TEXT NOT NULL, room TEXT NOT NULL, game_type INTEGER NOT NULL,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  level INTEGER NOT NULL, played INTEGER NOT NULL, won INTEGER NOT NULL, lost INTEGER NOT NULL,
  PRIMARY KEY (program, room, game_type, account_id));
CREATE TABLE IF NOT EXISTS game_rows (
  id {id},
  program TEXT NOT NULL, room TEXT NOT NULL, game_type INTEGER NOT NULL,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  gid TEXT NOT NULL DEFAULT '',
  cols TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS game_rows_account ON game_rows (account_id, program, room, game_type);
CREATE TABLE IF NOT EXISTS started_games (
  gid TEXT PRIMARY KEY, content TEXT NOT NULL,
  program TEXT NOT NULL, room TEXT NOT NULL, game_type INTEGER NOT NULL,
  players TEXT NOT NULL, created {real} NOT NULL);
CREATE TABLE IF NOT EXISTS submissions (
  gid TEXT NOT NULL REFERENCES started_games(gid) ON DELETE CASCADE,
  gn INTEGER NOT NULL,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  content TEXT NOT NULL, created {real} NOT NULL,
  PRIMARY KEY (gid, gn, account_id));
CREATE TABLE IF NOT EXISTS games (
  gid TEXT NOT NULL REFERENCES started_games(gid) ON DELETE CASCADE,
  gn INTEGER NOT NULL,
  program TEXT NOT NULL, room TEXT NOT NULL, game_type INTEGER NOT NULL,
  content TEXT NOT NULL, levels TEXT NOT NULL, created {real} NOT NULL,
  PRIMARY KEY (gid, gn));
CREATE TABLE IF NOT EXISTS mails (
  id {id}, kind TEXT NOT NULL, to_addr TEXT NOT NULL,
  account_id BIGINT, asker TEXT NOT NULL DEFAULT '',
  fields TEXT NOT NULL, sent INTEGER NOT NULL DEFAULT 0, created {real} NOT NULL);
CREATE INDEX IF NOT EXISTS mails_recent ON mails (kind, created);
CREATE TABLE IF NOT EXISTS reports (
  id {id}, kind TEXT NOT NULL, asker TEXT NOT NULL DEFAULT '', fields TEXT NOT NULL,
  created {real} NOT NULL);
CREATE INDEX IF NOT EXISTS reports_recent ON reports (created);
CREATE TABLE IF NOT EXISTS game_data (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  code TEXT NOT NULL, data {blob} NOT NULL,
  PRIMARY KEY (account_id, code));
CREATE TABLE IF NOT EXISTS counters (
  kind TEXT NOT NULL, key TEXT NOT NULL, count INTEGER NOT NULL, since {real} NOT NULL,
  last {real} NOT NULL, PRIMARY KEY (kind, key));
CREATE TABLE IF NOT EXISTS tours (
  id {id}, program TEXT NOT NULL, name TEXT NOT NULL, name_key TEXT NOT NULL,
  fields TEXT NOT NULL, asker TEXT NOT NULL DEFAULT '',
  created {real} NOT NULL, UNIQUE (program, name_key));
CREATE TABLE IF NOT EXISTS fb_online (
  fid TEXT PRIMARY KEY,
  program TEXT NOT NULL, platform TEXT NOT NULL, v1 INTEGER NOT NULL, v2 INTEGER NOT NULL,
  updated {real} NOT NULL);
"""

TYPES = {
    "sqlite": {"id": "INTEGER PRIMARY KEY", "blob": "BLOB", "real": "REAL"},
    "postgresql": {"id": "BIGSERIAL PRIMARY KEY", "blob": "BYTEA", "real": "DOUBLE PRECISION"},
}


class StoreError(Exception):
    """The database cannot serve (answered "X NODB")."""


class Retry(Exception):
    """The database gave the transaction up; running it again may succeed."""


class Transaction:
    """One open transaction: queries with "?" parameters, rows as dicts."""

    def __init__(self, store, conn):
        self.store = store
        self.conn = conn
        self.cur = conn.cursor()

    def _execute(self, sql, args):
        try:
            self.cur.execute(self.store.sql(sql), tuple(args))
        except Exception as e:  # the driver's own errors, mapped to ours
            raise self.store.map_error(e) from e

    def one(self, sql, args=()):
        self._execute(sql, args)
        row = self.cur.fetchone()
        return self.store.row(self.cur, row) if row is not None else None

    def all(self, sql, args=()):
        self._execute(sql, args)
        return [self.store.row(self.cur, r) for r in self.cur.fetchall()]

    def run(self, sql, args=()):
        """Runs a statement; the number of rows it changed."""
        self._execute(sql, args)
        return self.cur.rowcount

    def insert(self, sql, args=()):
        """Runs an INSERT ... RETURNING id; the new row's id."""
        self._execute(sql, args)
        return self.cur.fetchone()[0]

    def lock(self, name):
        self.store.lock(self, name)

    def blob(self, data):
        return self.store.blob(data)


class Store:
    """What both stores share; `open_store` makes the right one."""

    kind = ""

    def sql(self, text):
        return text

    def row(self, cur, row):
        out = {}
        for d, v in zip(cur.description, row):
            out[d[0]] = bytes(v) if isinstance(v, memoryview) else v
        return out

    def blob(self, data):
        return bytes(data)

    def schema_statements(self):
        text = SCHEMA.format(**TYPES[self.kind])
        return [s.strip() for s in text.split(";") if s.strip()]

    def check_version(self, tx):
        """Refuses a database of another layout rather than writing into it."""
        row = tx.one("SELECT value FROM meta WHERE name = 'schema'")
        if row is None:
            tx.run("INSERT INTO meta (name, value) VALUES ('schema', ?)", (str(SCHEMA_VERSION),))
        elif row["value"] != str(SCHEMA_VERSION):
            raise StoreError("the database has layout %s, this service needs %d"
                             % (row["value"], SCHEMA_VERSION))

    def transaction(self):
        return _Scope(self)

    def release(self):
        """Closes this process's connections (before the workers fork: a
        connection must not be shared across processes); they reopen on use."""


class _Scope:
    def __init__(self, store):
        self.store = store
        self.tx = None

    def __enter__(self):
        self.tx = self.store.begin()
        return self.tx

    def __exit__(self, kind, value, _tb):
        self.store.end(self.tx, kind is None)
        return False


class SqliteStore(Store):
    """SQLite: write-ahead log, every transaction BEGIN IMMEDIATE (so a
    request's reads and writes are never interleaved with another's), a busy
    time-out across processes, a connection per thread (one shared connection,
    used under the lock, for a database in memory)."""

    kind = "sqlite"
    BUSY_SECONDS = 30.0

    def __init__(self, path):
        self.path = path
        self.memory = path == ":memory:"
        self.mutex = threading.Lock()
        self.local = threading.local()
        self.shared = None
        if self.memory:
            self.shared = self._connect()
        with self.transaction() as tx:
            # An old database of the service (names as keys) has an accounts
            # table without un_key: refuse it before anything is written.
            old = tx.one("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'accounts'")
            if old and not any(c["name"] == "un_key" for c in tx.all("PRAGMA table_info(accounts)")):
                raise StoreError("%s holds accounts of an older layout of this service" % path)
            for s in self.schema_statements():
                tx.run(s)
            self.check_version(tx)

    def _connect(self):
        try:
            conn = sqlite3.connect(self.path, timeout=self.BUSY_SECONDS, isolation_level=None,
                                   check_same_thread=False)
            conn.execute("PRAGMA foreign_keys = ON")
            if not self.memory:
                conn.execute("PRAGMA journal_mode = WAL")
                conn.execute("PRAGMA synchronous = NORMAL")
            return conn
        except sqlite3.Error as e:
            raise StoreError("cannot open %s: %s" % (self.path, e)) from e

    def release(self):
        conn = getattr(self.local, "conn", None)
        if conn is not None:
            conn.close()
            self.local.conn = None

    def connection(self):
        if self.shared is not None:
            return self.shared
        conn = getattr(self.local, "conn", None)
        if conn is None:
            conn = self.local.conn = self._connect()
        return conn

    def begin(self):
        # One writer at a time in this process; other processes wait on the
        # database's own lock (the busy time-out).
        self.mutex.acquire()
        try:
            conn = self.connection()
            conn.execute("BEGIN IMMEDIATE")
        except BaseException as e:
            self.mutex.release()
            raise self.map_error(e) if isinstance(e, sqlite3.Error) else e
        return Transaction(self, conn)

    def end(self, tx, commit):
        try:
            tx.conn.execute("COMMIT" if commit else "ROLLBACK")
        except sqlite3.Error as e:
            if commit:
                try:
                    tx.conn.execute("ROLLBACK")
                except sqlite3.Error:
                    pass
                raise self.map_error(e) from e
        finally:
            self.mutex.release()

    def lock(self, tx, name):
        pass  # BEGIN IMMEDIATE already holds the database's one write lock

    @staticmethod
    def map_error(e):
        if isinstance(e, sqlite3.IntegrityError):
            return IntegrityError(str(e))
        if isinstance(e, sqlite3.Error):
            return StoreError(str(e))
        return e


class IntegrityError(StoreError):
    """A unique or foreign key rule refused the change."""


class PostgresStore(Store):
    """PostgreSQL through psycopg2: a pool of connections per process, READ
    COMMITTED transactions with advisory locks where a request reads and then
    writes what another request may write at the same time."""

    kind = "postgresql"
    PLACEHOLDER = re.compile(r"\?")

    def __init__(self, dsn, max_connections=32):
        import psycopg2
        import psycopg2.errors
        import psycopg2.pool
        self.psycopg2 = psycopg2
        self.dsn = dsn
        self.max_connections = max_connections
        self.pool = None
        self.pool_pid = None
        self.pool_lock = threading.Lock()
        with self.transaction() as tx:
            # Several processes may start at once: one lays out the schema.
            tx.run("SELECT pg_advisory_xact_lock(?)", (self.lock_key("schema"),))
            for s in self.schema_statements():
                tx.run(s)
            self.check_version(tx)

    def sql(self, text):
        return self.PLACEHOLDER.sub("%s", text.replace("%", "%%"))

    def blob(self, data):
        return self.psycopg2.Binary(bytes(data))

    def _pool(self):
        # A forked worker makes its own pool: connections are not shared
        # across processes.
        with self.pool_lock:
            if self.pool is None or self.pool_pid != os.getpid():
                import psycopg2.pool
                try:
                    self.pool = psycopg2.pool.ThreadedConnectionPool(0, self.max_connections, self.dsn,
                                                                     connect_timeout=10)
                except self.psycopg2.Error as e:
                    raise StoreError("cannot connect: %s" % str(e).strip()) from e
                self.pool_pid = os.getpid()
            return self.pool

    def begin(self):
        pool = self._pool()
        deadline = time.monotonic() + 30.0
        while True:
            try:
                conn = pool.getconn()
                break
            except self.psycopg2.pool.PoolError:
                # Every connection is busy: wait for one rather than refuse.
                if time.monotonic() > deadline:
                    raise StoreError("no free database connection")
                time.sleep(0.005)
            except self.psycopg2.Error as e:
                raise StoreError("cannot connect: %s" % str(e).strip()) from e
        if conn.closed:
            pool.putconn(conn, close=True)
            return self.begin()
        return Transaction(self, conn)

    def end(self, tx, commit):
        pool = self._pool()
        broken = False
        try:
            if commit:
                tx.conn.commit()
            else:
                tx.conn.rollback()
        except self.psycopg2.Error as e:
            broken = True
            try:
                tx.conn.rollback()
            except self.psycopg2.Error:
                pass
            if commit:
                raise self.map_error(e) from e
        finally:
            pool.putconn(tx.conn, close=broken or bool(tx.conn.closed))

    def release(self):
        with self.pool_lock:
            if self.pool is not None and self.pool_pid == os.getpid():
                self.pool.closeall()
            self.pool = None

    @staticmethod
    def lock_key(name):
        return int.from_bytes(hashlib.sha256(name.encode()).digest()[:8], "big", signed=True)

    def lock(self, tx, name):
        tx.run("SELECT pg_advisory_xact_lock(?)", (self.lock_key(name),))

    def map_error(self, e):
        p = self.psycopg2
        if isinstance(e, (p.errors.SerializationFailure, p.errors.DeadlockDetected)):
            return Retry(str(e))
        if isinstance(e, p.IntegrityError):
            return IntegrityError(str(e).strip())
        if isinstance(e, p.Error):
            return StoreError(str(e).strip())
        return e


def open_store(where, max_connections=32):
    """The store at a SQLite file (or ":memory:") or a "postgresql://" address."""
    if where.startswith(("postgresql://", "postgres://")):
        return PostgresStore(where, max_connections)
    return SqliteStore(where)
