"""A throwaway PostgreSQL cluster for the server-side tests, and a small libpq client.

The cluster lives in a temporary folder and listens on a unix socket in that folder only (no TCP
port at all). When the tests run as root the server runs as the `postgres` user, as PostgreSQL
refuses to run as root.
"""

import ctypes
import ctypes.util
import glob
import json
import os
import pwd
import shutil
import subprocess
import tempfile


class Unavailable(Exception):
    """PostgreSQL cannot be started on this machine."""


class DbError(Exception):
    def __init__(self, message, sqlstate):
        super().__init__(message)
        self.message = message
        self.sqlstate = sqlstate


def _find_bindir():
    for candidate in sorted(glob.glob('/usr/lib/postgresql/*/bin'), reverse=True):
        if os.path.exists(os.path.join(candidate, 'initdb')):
            return candidate
    initdb = shutil.which('initdb')
    if initdb:
        return os.path.dirname(initdb)
    raise Unavailable('initdb not found (install the Debian package "postgresql")')


class _PGnotify(ctypes.Structure):
    _fields_ = [('relname', ctypes.c_char_p), ('be_pid', ctypes.c_int), ('extra', ctypes.c_char_p)]


def _load_libpq():
    name = ctypes.util.find_library('pq') or 'libpq.so.5'
    try:
        lib = ctypes.CDLL(name)
    except OSError as e:
        raise Unavailable('libpq not found: %s' % e)
    lib.PQconnectdb.restype = ctypes.c_void_p
    lib.PQconnectdb.argtypes = [ctypes.c_char_p]
    lib.PQstatus.argtypes = [ctypes.c_void_p]
    lib.PQerrorMessage.restype = ctypes.c_char_p
    lib.PQerrorMessage.argtypes = [ctypes.c_void_p]
    lib.PQfinish.argtypes = [ctypes.c_void_p]
    lib.PQexecParams.restype = ctypes.c_void_p
    lib.PQexecParams.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p,
                                 ctypes.POINTER(ctypes.c_char_p), ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    lib.PQexec.restype = ctypes.c_void_p
    lib.PQexec.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.PQresultStatus.argtypes = [ctypes.c_void_p]
    lib.PQresultErrorMessage.restype = ctypes.c_char_p
    lib.PQresultErrorMessage.argtypes = [ctypes.c_void_p]
    lib.PQresultErrorField.restype = ctypes.c_char_p
    lib.PQresultErrorField.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.PQntuples.argtypes = [ctypes.c_void_p]
    lib.PQnfields.argtypes = [ctypes.c_void_p]
    lib.PQgetisnull.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    lib.PQgetvalue.restype = ctypes.c_char_p
    lib.PQgetvalue.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    lib.PQcmdTuples.restype = ctypes.c_char_p
    lib.PQcmdTuples.argtypes = [ctypes.c_void_p]
    lib.PQclear.argtypes = [ctypes.c_void_p]
    lib.PQconsumeInput.argtypes = [ctypes.c_void_p]
    lib.PQnotifies.restype = ctypes.POINTER(_PGnotify)
    lib.PQnotifies.argtypes = [ctypes.c_void_p]
    lib.PQfreemem.argtypes = [ctypes.c_void_p]
    return lib


PGRES_COMMAND_OK, PGRES_TUPLES_OK = 1, 2
PG_DIAG_SQLSTATE = ord('C')


class Result:
    def __init__(self, rows, affected):
        self.rows = rows
        self.affected = affected

    def value(self):
        return self.rows[0][0] if self.rows else None


class Connection:
    def __init__(self, lib, conninfo):
        self._lib = lib
        self._conn = lib.PQconnectdb(conninfo.encode())
        if lib.PQstatus(self._conn) != 0:
            message = lib.PQerrorMessage(self._conn).decode()
            lib.PQfinish(self._conn)
            raise Unavailable('cannot connect: ' + message)

    def close(self):
        if self._conn:
            self._lib.PQfinish(self._conn)
            self._conn = None

    def execute(self, sql, *params):
        """Runs one statement with text parameters ($1, $2, ...); None is SQL null, dicts and
        lists travel as JSON text."""
        values = [None if p is None else (json.dumps(p) if isinstance(p, (dict, list)) else str(p)).encode()
                  for p in params]
        array = (ctypes.c_char_p * max(1, len(values)))(*values)
        res = self._lib.PQexecParams(self._conn, sql.encode(), len(values), None, array, None, None, 0)
        try:
            status = self._lib.PQresultStatus(res)
            if status not in (PGRES_COMMAND_OK, PGRES_TUPLES_OK):
                state = self._lib.PQresultErrorField(res, PG_DIAG_SQLSTATE)
                raise DbError(self._lib.PQresultErrorMessage(res).decode().strip(),
                              state.decode() if state else '')
            rows = []
            for r in range(self._lib.PQntuples(res)):
                rows.append(tuple(None if self._lib.PQgetisnull(res, r, c)
                                  else self._lib.PQgetvalue(res, r, c).decode()
                                  for c in range(self._lib.PQnfields(res))))
            affected = self._lib.PQcmdTuples(res).decode()
            return Result(rows, int(affected) if affected else 0)
        finally:
            self._lib.PQclear(res)

    def script(self, sql):
        """Runs several statements at once (a migration file)."""
        res = self._lib.PQexec(self._conn, sql.encode())
        try:
            if self._lib.PQresultStatus(res) not in (PGRES_COMMAND_OK, PGRES_TUPLES_OK):
                state = self._lib.PQresultErrorField(res, PG_DIAG_SQLSTATE)
                raise DbError(self._lib.PQresultErrorMessage(res).decode().strip(),
                              state.decode() if state else '')
        finally:
            self._lib.PQclear(res)

    def notifications(self):
        self._lib.PQconsumeInput(self._conn)
        found = []
        while True:
            n = self._lib.PQnotifies(self._conn)
            if not n:
                return found
            found.append((n.contents.relname.decode(), n.contents.extra.decode()))
            self._lib.PQfreemem(n)


class Cluster:
    def __init__(self):
        self.bindir = _find_bindir()
        self.lib = _load_libpq()
        self.root = tempfile.mkdtemp(prefix='vk-pg-')
        self.data = os.path.join(self.root, 'data')
        self.run_as = None
        if os.geteuid() == 0:
            try:
                self.run_as = pwd.getpwnam('postgres')
            except KeyError:
                raise Unavailable('running as root and there is no "postgres" user to run the server')
            os.chown(self.root, self.run_as.pw_uid, self.run_as.pw_gid)
        self.started = False

    def _run(self, *args):
        command = list(args)
        if self.run_as is not None:
            command = ['runuser', '-u', 'postgres', '--'] + command
        done = subprocess.run(command, capture_output=True, text=True, cwd=self.root)
        if done.returncode != 0:
            raise Unavailable('%s failed: %s%s' % (os.path.basename(args[0]), done.stdout, done.stderr))
        return done.stdout

    def start(self):
        self._run(os.path.join(self.bindir, 'initdb'), '-D', self.data, '-U', 'postgres', '--auth=trust',
                  '-E', 'UTF8', '--locale=C', '--no-sync')
        options = "-c listen_addresses='' -k %s -c fsync=off -c full_page_writes=off -c synchronous_commit=off" % self.root
        log = os.path.join(self.root, 'server.log')
        try:
            self._run(os.path.join(self.bindir, 'pg_ctl'), '-D', self.data, '-o', options, '-l', log,
                      '-w', '-t', '60', 'start')
        except Unavailable as e:
            with open(log, errors='replace') as f:
                raise Unavailable('%s\n%s' % (e, f.read()[-2000:]))
        self.started = True

    def stop(self):
        try:
            if self.started:
                self._run(os.path.join(self.bindir, 'pg_ctl'), '-D', self.data, '-m', 'immediate', '-w', 'stop')
                self.started = False
        finally:
            shutil.rmtree(self.root, ignore_errors=True)

    def connect(self, dbname='postgres'):
        return Connection(self.lib, 'host=%s dbname=%s user=postgres' % (self.root, dbname))

    def dump(self, dbname='postgres'):
        text = self._run(os.path.join(self.bindir, 'pg_dump'), '-h', self.root, '-U', 'postgres',
                         '--no-comments', dbname)
        # Newer pg_dump releases fence the script with a random key that differs on every run.
        return '\n'.join(line for line in text.splitlines()
                         if not line.startswith(('\\restrict', '\\unrestrict')))
