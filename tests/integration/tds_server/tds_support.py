"""Helpers for the TDS test server's integration tests: the server's address from the
environment that scripts/test.sh exports, pytds connections, private databases, FreeTDS tools
with a generated freetds.conf, and private server processes for start-up and shutdown tests."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import uuid

import pytds


def address():
    names = ["QM_TDS_HOST", "QM_TDS_PORT", "QM_TDS_USER", "QM_TDS_PASSWORD"]
    missing = [n for n in names if not os.environ.get(n)]
    if missing:
        raise AssertionError("The TDS test server is not available: set " + ", ".join(missing) +
                             " (scripts/test.sh starts it and exports them)")
    return (os.environ["QM_TDS_HOST"], int(os.environ["QM_TDS_PORT"]),
            os.environ["QM_TDS_USER"], os.environ["QM_TDS_PASSWORD"])


def unique_name(prefix):
    return "%s_%d_%s" % (prefix, os.getpid(), uuid.uuid4().hex[:8])


def connect(database=None, autocommit=True, port=None, **kwargs):
    host, default_port, user, password = address()
    return pytds.connect(server=host, port=port or default_port, user=user, password=password,
                         database=database, autocommit=autocommit, login_timeout=10, timeout=120, **kwargs)


class DatabaseTestCase(unittest.TestCase):
    """A test class with its own database, dropped when the class is done."""

    @classmethod
    def setUpClass(cls):
        cls.database = unique_name("tds_it")
        with connect() as conn:
            conn.cursor().execute("CREATE DATABASE [%s]" % cls.database)

    @classmethod
    def tearDownClass(cls):
        with connect() as conn:
            conn.cursor().execute("DROP DATABASE [%s]" % cls.database)

    def connect(self, **kwargs):
        return connect(database=self.database, **kwargs)

    def query(self, sql, params=None):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute(sql, params)
            return cur.fetchall()

    def execute(self, sql, params=None):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute(sql, params)
            return cur.rowcount

    def assertSqlError(self, number, sql, params=None):
        with self.assertRaises(pytds.Error) as caught:
            self.query(sql, params)
        self.assertEqual(getattr(caught.exception, "msg_no", None), number, str(caught.exception))
        return caught.exception


class FreeTds:
    """FreeTDS command-line tools pointed at the server through a private freetds.conf."""

    def __init__(self, version="7.4", port=None):
        host, default_port, self.user, self.password = address()
        self.folder = tempfile.mkdtemp(prefix="tds_freetds_")
        with open(os.path.join(self.folder, "freetds.conf"), "w") as f:
            f.write("[global]\n\ttds version = %s\n\tclient charset = UTF-8\n" % version)
            f.write("[qm]\n\thost = %s\n\tport = %d\n" % (host, port or default_port))
        self.env = dict(os.environ, FREETDSCONF=os.path.join(self.folder, "freetds.conf"))
        self.env.pop("TDSVER", None)

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run(self, args, input_text=None, timeout=300):
        return subprocess.run(args, input=input_text, env=self.env, capture_output=True, timeout=timeout,
                              text=isinstance(input_text, str) or input_text is None)

    def bsqldb(self, sql, database=None, extra=()):
        script = self.path("batch.sql")
        with open(script, "w", encoding="utf-8") as f:
            f.write(sql if sql.rstrip().endswith("go") else sql + "\ngo\n")
        args = ["bsqldb", "-S", "qm", "-U", self.user, "-P", self.password, "-i", script, "-t", "|", "-q"]
        if database:
            args += ["-D", database]
        return self.run(args + list(extra))

    def tsql(self, sql, database=None):
        args = ["tsql", "-S", "qm", "-U", self.user, "-P", self.password, "-o", "q"]
        if database:
            args += ["-D", database]
        return self.run(args, input_text=sql + "\ngo\nexit\n")


def server_binary():
    path = os.environ.get("QM_TDS_SERVER_BINARY")
    if not path or not os.path.exists(path):
        raise AssertionError("QM_TDS_SERVER_BINARY does not name the built tds-test-server")
    return path


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class PrivateServer:
    """A server process of its own, for start-up scripts, shutdown and abuse."""

    def __init__(self, scripts=(), user="sa", password="Private#1"):
        self.port = free_port()
        self.user, self.password = user, password
        args = [server_binary(), "--port", str(self.port), "--user", user, "--password", password]
        for s in scripts:
            args += ["--script", s]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The server may say things about its start-up scripts before it is ready.
        self.output_lines = []
        self.ready_line = ""
        for line in self.process.stdout:
            line = line.strip()
            if line == "ready":
                self.ready_line = line
                break
            self.output_lines.append(line)

    def connect(self, **kwargs):
        return pytds.connect(server="127.0.0.1", port=self.port, user=self.user, password=self.password,
                             autocommit=True, login_timeout=10, **kwargs)

    def stop(self, timeout=20):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the server did not stop within %d seconds of SIGTERM" % timeout)
        self.process.stdout.close()
        err = self.process.stderr.read()
        self.process.stderr.close()
        return code, err
