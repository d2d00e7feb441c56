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
serialised already; PostgreSQL takes a transaction advisory lock);
`tx.try_lock(name)` takes it only when nobody holds it.
`store.transaction(readonly=True)` reads without the write lock (SQLite: a
deferred transaction on the write-ahead log, beside the one writer); it must
not write. `Retry` is raised for a transaction the database gave up (a
deadlock, a serialisation failure, a kept connection the server dropped): the
caller runs the whole request again. `Unavailable` (a `StoreError`) is raised
while the database cannot be reached; the outage is logged once, when it
begins, and once more when the database answers again.

Secrets (a password's salt and hash, a mail carrying a link) never appear in
a statement's text, where PostgreSQL's log of a failing statement would keep
them: `tx.put_secrets([...])` hands them to the database out of band (a
binary COPY into a temporary table on PostgreSQL) and the statement reads
them as SECRET_BLOB(n) and SECRET_TEXT(n):

    tx.put_secrets([salt, digest])
    tx.run("UPDATE accounts SET pw_salt = " + SECRET_BLOB(1) + ", pw_hash = "
           + SECRET_BLOB(2) + " WHERE id = ?", (acc_id,))
"""

import hashlib
import logging
import os
import re
import sqlite3
import struct
import threading
import time

LOG = logging.getLogger("fernhollow-web")

SCHEMA_VERSION = 3

# {id}: an integer key the database numbers; {blob}: bytes; {real}: a double.
SCHEMA = """
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id {id},
  un TEXT NOT NULL, un_key TEXT NOT NULL UNIQUE, un_skel TEXT,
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
DROP TABLE IF EXISTS tickets;
CREATE INDEX IF NOT EXISTS accounts_skel ON accounts (un_skel);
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
CREATE TABLE IF NOT EXISTS known_addresses (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  address TEXT NOT NULL, last {real} NOT NULL, PRIMARY KEY (account_id, address));
DROP INDEX IF EXISTS ratings_board;
CREATE INDEX IF NOT EXISTS ratings_rank ON ratings (program, room, game_type, level DESC, won DESC,
  (played - won - lost) DESC, lost, account_id, played);
CREATE TABLE IF NOT EXISTS game_states (
  gid TEXT PRIMARY KEY REFERENCES started_games(gid) ON DELETE CASCADE,
  state TEXT NOT NULL, first_submission {real} NOT NULL, deltas TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS game_states_open ON game_states (state, first_submission);
CREATE TABLE IF NOT EXISTS start_confirmations (
  gid TEXT NOT NULL REFERENCES started_games(gid) ON DELETE CASCADE,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  PRIMARY KEY (gid, account_id));
CREATE INDEX IF NOT EXISTS game_rows_gid ON game_rows (gid);
CREATE TABLE IF NOT EXISTS started_players (
  gid TEXT NOT NULL REFERENCES started_games(gid) ON DELETE CASCADE,
  account_id BIGINT NOT NULL, created {real} NOT NULL,
  PRIMARY KEY (gid, account_id));
CREATE INDEX IF NOT EXISTS started_players_account ON started_players (account_id, created);
CREATE TABLE IF NOT EXISTS fb_online (
  fid TEXT PRIMARY KEY,
  program TEXT NOT NULL, platform TEXT NOT NULL, v1 INTEGER NOT NULL, v2 INTEGER NOT NULL,
  updated {real} NOT NULL);
"""

def fill_started_players(tx):
    """Layout 2 to 3: the players of every started game in a table of their
    own (an account's newer starts are looked up by it)."""
    import json
    for g in tx.all("SELECT gid, players, created FROM started_games"):
        for acc_id in json.loads(g["players"]):
            tx.run("INSERT INTO started_players (gid, account_id, created) VALUES (?, ?, ?)"
                   " ON CONFLICT (gid, account_id) DO NOTHING", (g["gid"], acc_id, g["created"]))


# What brings a database of layout n to layout n + 1 (the tables and
# indexes themselves come from SCHEMA, laid out first).
MIGRATIONS = {2: fill_started_players}

# Columns added to a table after databases of it were made: given to an
# older database when it opens (NULL in its old rows until filled).
ADDED_COLUMNS = [("accounts", "un_skel", "TEXT")]

TYPES = {
    "sqlite": {"id": "INTEGER PRIMARY KEY", "blob": "BLOB", "real": "REAL"},
    "postgresql": {"id": "BIGSERIAL PRIMARY KEY", "blob": "BYTEA", "real": "DOUBLE PRECISION"},
}


class StoreError(Exception):
    """The database cannot serve (answered "X NODB")."""


class Unavailable(StoreError):
    """The database cannot be reached (its outage is logged by the store)."""


class Retry(Exception):
    """The database gave the transaction up; running it again may succeed."""


def SECRET_BLOB(n):
    """A statement's reading of the n-th secret (1-based) as bytes."""
    return "(SELECT b FROM fh_secret WHERE n = %d)" % n


def SECRET_TEXT(n):
    """... and as text."""
    return "(SELECT t FROM fh_secret WHERE n = %d)" % n


class Outage:
    """One log line when the database stops answering and one when it
    answers again (with how long and how many requests it missed), per
    process, rather than one a request."""

    def __init__(self):
        self.lock = threading.Lock()
        self.since = None
        self.missed = 0

    def down(self, why):
        with self.lock:
            self.missed += 1
            if self.since is not None:
                return
            self.since = time.monotonic()
        LOG.error("database unreachable: %s; requests are answered X NODB until it is back",
                  str(why).strip().splitlines()[0] if str(why).strip() else "no answer")

    def up(self):
        if self.since is None:
            return
        with self.lock:
            if self.since is None:
                return
            seconds, missed = time.monotonic() - self.since, self.missed
            self.since, self.missed = None, 0
        LOG.warning("database reachable again after %.0f s (%d requests answered X NODB)", seconds, missed)


class Transaction:
    """One open transaction: queries with "?" parameters, rows as dicts."""

    locked = False  # holds the process's SQLite writer lock

    def __init__(self, store, conn):
        self.store = store
        self.conn = conn
        self.cur = conn.cursor()

    def _execute(self, sql, args):
        # PostgreSQL cannot hold a zero byte in a text: neither store takes
        # one, so that both answer such a request alike (as bad data).
        if any(isinstance(a, str) and "\0" in a for a in args):
            raise BadValue("a text with a zero byte")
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

    def try_lock(self, name):
        """lock, unless another transaction holds the name: then False at once."""
        return self.store.try_lock(self, name)

    def blob(self, data):
        return self.store.blob(data)

    def put_secrets(self, values):
        """The values (bytes or texts) as this transaction's secrets 1, 2,
        ..., for SECRET_BLOB and SECRET_TEXT; none of them enters a
        statement's text."""
        try:
            self.store.put_secrets(self, list(values))
        except (Retry, StoreError):
            raise
        except Exception as e:
            raise self.store.map_error(e) from e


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

    def lay_out(self, tx):
        """Makes the schema, giving an older database the columns added since."""
        for table, column, kind in ADDED_COLUMNS:
            if self.has_table(tx, table) and not self.has_column(tx, table, column):
                tx.run("ALTER TABLE %s ADD COLUMN %s %s" % (table, column, kind))
        for st in self.schema_statements():
            tx.run(st)
        self.check_version(tx)

    def check_version(self, tx):
        """Brings a database of an earlier layout up to this one (MIGRATIONS,
        in the transaction that lays it out); refuses one of another layout
        rather than writing into it."""
        row = tx.one("SELECT value FROM meta WHERE name = 'schema'")
        if row is None:
            tx.run("INSERT INTO meta (name, value) VALUES ('schema', ?)", (str(SCHEMA_VERSION),))
            return
        version = int(row["value"]) if row["value"].isdigit() else -1
        if version not in MIGRATIONS and version != SCHEMA_VERSION:
            raise StoreError("the database has layout %s, this service needs %d"
                             % (row["value"], SCHEMA_VERSION))
        while version != SCHEMA_VERSION:
            MIGRATIONS[version](tx)
            version += 1
            LOG.info("database brought up to layout %d", version)
        tx.run("UPDATE meta SET value = ? WHERE name = 'schema'", (str(SCHEMA_VERSION),))

    def transaction(self, readonly=False):
        return _Scope(self, readonly)

    def release(self):
        """Closes this process's connections (before the workers fork: a
        connection must not be shared across processes); they reopen on use."""


class _Scope:
    def __init__(self, store, readonly=False):
        self.store = store
        self.readonly = readonly
        self.tx = None

    def __enter__(self):
        self.tx = self.store.begin(self.readonly)
        return self.tx

    def __exit__(self, kind, value, _tb):
        # A transaction that never began (no database) has nothing to end.
        if self.tx is not None:
            tx, self.tx = self.tx, None
            self.store.end(tx, kind is None)
        return False


class SqliteStore(Store):
    """SQLite: write-ahead log, every writing transaction BEGIN IMMEDIATE (so
    a request's reads and writes are never interleaved with another's) under
    this process's one writer lock, reading transactions deferred and beside
    it, a busy time-out across processes, a connection per thread (one shared
    connection, used under the lock, for a database in memory)."""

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
            if self.has_table(tx, "accounts") and not self.has_column(tx, "accounts", "un_key"):
                raise StoreError("%s holds accounts of an older layout of this service" % path)
            self.lay_out(tx)

    @staticmethod
    def has_table(tx, table):
        return tx.one("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", (table,)) is not None

    @staticmethod
    def has_column(tx, table, column):
        return any(c["name"] == column for c in tx.all("PRAGMA table_info(%s)" % table))

    def _connect(self):
        try:
            conn = sqlite3.connect(self.path, timeout=self.BUSY_SECONDS, isolation_level=None,
                                   check_same_thread=False)
            conn.execute("PRAGMA foreign_keys = ON")
            if not self.memory:
                conn.execute("PRAGMA journal_mode = WAL")
                conn.execute("PRAGMA synchronous = NORMAL")
            conn.execute("CREATE TEMP TABLE IF NOT EXISTS fh_secret (n INTEGER PRIMARY KEY, b BLOB, t TEXT)")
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

    def begin(self, readonly=False):
        # One writer at a time in this process; other processes wait on the
        # database's own lock (the busy time-out). A reader takes neither: the
        # write-ahead log gives it the last committed state beside the writer
        # (a database in memory has one connection, so it serialises all).
        locked = not readonly or self.shared is not None
        if locked:
            self.mutex.acquire()
        try:
            conn = self.connection()
            conn.execute("BEGIN" if readonly else "BEGIN IMMEDIATE")
        except BaseException as e:
            if locked:
                self.mutex.release()
            raise self.map_error(e) if isinstance(e, sqlite3.Error) else e
        tx = Transaction(self, conn)
        tx.locked = locked
        return tx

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
            if tx.locked:
                self.mutex.release()

    def lock(self, tx, name):
        pass  # BEGIN IMMEDIATE already holds the database's one write lock

    def try_lock(self, tx, name):
        return True

    def put_secrets(self, tx, values):
        # SQLite keeps no log of statements: a temporary table of the
        # connection serves both stores' statements alike.
        tx.cur.execute("DELETE FROM fh_secret")
        tx.cur.executemany("INSERT INTO fh_secret (n, b, t) VALUES (?, ?, ?)",
                           [(i + 1, v if isinstance(v, bytes) else None, v if isinstance(v, str) else None)
                            for i, v in enumerate(values)])

    @staticmethod
    def map_error(e):
        if isinstance(e, sqlite3.IntegrityError):
            return IntegrityError(str(e))
        if isinstance(e, sqlite3.Error):
            return StoreError(str(e))
        return e


class IntegrityError(StoreError):
    """A unique or foreign key rule refused the change."""


class BadValue(ValueError):
    """A value of the request the database cannot hold (answered as bad data)."""


class Pool:
    """This process's kept connections to PostgreSQL: at most `size`, opened
    when first needed and kept for the next transaction (last used first);
    a caller finding all of them busy waits for one. After a fork the
    parent's connections are dropped unused (a connection is not shared
    across processes)."""

    def __init__(self, connect, size):
        self.connect = connect
        self.size = size
        self.cond = threading.Condition()
        self.idle = []
        self.busy = 0
        self.pid = os.getpid()

    def _forked(self):
        if self.pid != os.getpid():
            self.idle, self.busy, self.pid = [], 0, os.getpid()

    def take(self, wait_seconds=30.0):
        deadline = time.monotonic() + wait_seconds
        with self.cond:
            self._forked()
            while not self.idle and self.busy >= self.size:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise StoreError("no free database connection")
                self.cond.wait(left)
            self.busy += 1
            conn = self.idle.pop() if self.idle else None
        if conn is not None and not conn.closed:
            return conn
        try:
            return self.connect()
        except BaseException:
            self.give(None)
            raise

    def give(self, conn, broken=False):
        """A connection back (None or broken: it is closed and its place freed)."""
        if conn is not None and (broken or conn.closed):
            try:
                conn.close()
            except Exception:
                pass
            conn = None
        with self.cond:
            self._forked()
            self.busy = max(0, self.busy - 1)
            if conn is not None:
                self.idle.append(conn)
            self.cond.notify()

    def drop_idle(self):
        """Closes the kept connections (the server they reached went away)."""
        with self.cond:
            idle, self.idle = self.idle, []
        for conn in idle:
            try:
                conn.close()
            except Exception:
                pass


class PostgresStore(Store):
    """PostgreSQL through psycopg2: a pool of kept connections per process,
    READ COMMITTED transactions with advisory locks where a request reads and
    then writes what another request may write at the same time. A kept
    connection the server dropped (a restart) fails the transaction with
    Retry and the pool starts afresh; a server that cannot be reached is
    Unavailable."""

    kind = "postgresql"
    PLACEHOLDER = re.compile(r"\?")
    CONNECT_SECONDS = 5

    def __init__(self, dsn, max_connections=32):
        import psycopg2
        import psycopg2.errors
        import psycopg2.extensions
        self.psycopg2 = psycopg2

        self.dsn = dsn
        self.max_connections = max_connections
        self.pool = Pool(self._connect, max_connections)
        self.outage = Outage()
        with self.transaction() as tx:
            # Several processes may start at once: one lays out the schema.
            tx.run("SELECT pg_advisory_xact_lock(?)", (self.lock_key("schema"),))
            self.lay_out(tx)

    @staticmethod
    def has_table(tx, table):
        return tx.one("SELECT 1 AS x FROM information_schema.tables WHERE table_schema = current_schema()"
                      " AND table_name = ?", (table,)) is not None

    @staticmethod
    def has_column(tx, table, column):
        return tx.one("SELECT 1 AS x FROM information_schema.columns WHERE table_schema = current_schema()"
                      " AND table_name = ? AND column_name = ?", (table, column)) is not None

    def _connect(self):
        try:
            conn = self.psycopg2.connect(self.dsn, connect_timeout=self.CONNECT_SECONDS)
            # The connection's table of secrets, emptied at every commit.
            with conn.cursor() as cur:
                cur.execute("CREATE TEMP TABLE IF NOT EXISTS fh_secret (n INTEGER PRIMARY KEY, b BYTEA, t TEXT)"
                            " ON COMMIT DELETE ROWS")
            conn.commit()
            return conn
        except self.psycopg2.Error as e:
            self.outage.down(e)
            raise Unavailable("cannot connect: %s" % str(e).strip()) from e

    def sql(self, text):
        return self.PLACEHOLDER.sub("%s", text.replace("%", "%%"))

    def blob(self, data):
        return self.psycopg2.Binary(bytes(data))

    def begin(self, readonly=False):
        conn = self.pool.take()
        self.outage.up()
        return Transaction(self, conn)

    def end(self, tx, commit):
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
                raise self.map_error(e, committing=True) from e
        finally:
            self.pool.give(tx.conn, broken or bool(tx.conn.closed))

    def release(self):
        self.pool.drop_idle()

    @staticmethod
    def lock_key(name):
        return int.from_bytes(hashlib.sha256(name.encode()).digest()[:8], "big", signed=True)

    def lock(self, tx, name):
        tx.run("SELECT pg_advisory_xact_lock(?)", (self.lock_key(name),))

    def try_lock(self, tx, name):
        return tx.one("SELECT pg_try_advisory_xact_lock(?) AS got", (self.lock_key(name),))["got"]

    def put_secrets(self, tx, values):
        # A binary COPY's rows travel beside the statement, whose text is all
        # that PostgreSQL logs of a failing one.
        tx.cur.execute("DELETE FROM fh_secret")
        rows = [b"PGCOPY\n\xff\r\n\x00", struct.pack("!ii", 0, 0)]
        for i, v in enumerate(values):
            data = v if isinstance(v, bytes) else v.encode("utf-8")
            rows.append(struct.pack("!hii", 3, 4, i + 1))
            if isinstance(v, bytes):
                rows.append(struct.pack("!i", len(data)) + data + struct.pack("!i", -1))
            else:
                rows.append(struct.pack("!i", -1) + struct.pack("!i", len(data)) + data)
        rows.append(struct.pack("!h", -1))
        import io
        tx.cur.copy_expert("COPY fh_secret (n, b, t) FROM STDIN WITH (FORMAT binary)", io.BytesIO(b"".join(rows)))

    def map_error(self, e, committing=False):
        p = self.psycopg2
        if isinstance(e, (p.errors.SerializationFailure, p.errors.DeadlockDetected)):
            return Retry(str(e))
        if isinstance(e, (p.OperationalError, p.InterfaceError)) and not isinstance(e, p.errors.QueryCanceled):
            # The server went away under a kept connection: the others kept
            # with it are as dead. A transaction that did not reach its
            # commit runs again on a new connection; one that did may have
            # been stored, and is answered as a failure rather than repeated.
            self.pool.drop_idle()
            if committing:
                self.outage.down(e)
                return Unavailable(str(e).strip())
            return Retry(str(e))
        if isinstance(e, p.IntegrityError):
            return IntegrityError(str(e).strip())
        if isinstance(e, p.DataError):
            # A value the column cannot hold (a number past 64 bits): the
            # request's bad data, not the database's fault.
            return BadValue(str(e).strip().splitlines()[0] if str(e).strip() else "bad value")
        if isinstance(e, p.Error):
            return StoreError(str(e).strip())
        return e


def open_store(where, max_connections=32):
    """The store at a SQLite file (or ":memory:") or a "postgresql://" address."""
    if where.startswith(("postgresql://", "postgres://")):
        return PostgresStore(where, max_connections)
    return SqliteStore(where)
