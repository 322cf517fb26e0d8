"""pgloader, a client nobody here wrote, reads a table of the common types from the test server
through FreeTDS (its catalog queries first) and loads every row into PostgreSQL unchanged."""

import datetime
import decimal
import os
import shutil
import subprocess
import tempfile
import unittest
import uuid

from tds_support import DatabaseTestCase, address, unique_name

LABELS = ["Zo\u00eb", "\u65e5\u672c\u8a9e", "\u00d6lberg \u2603", "na\u00efve", "\U0001F600 smile", "plain"]


def reading(i):
    """Row i of dbo.readings: every value a function of i, one row all NULL. pgloader (3.6) reads
    decimals through a single float and writes an empty binary as NULL, against SQL Server too: the
    decimals keep to six digits and every binary has a byte at least."""
    if i == 7:
        return (i, None, None, None, None, None, None, None)
    at = datetime.datetime(2024, 1, 1) + datetime.timedelta(days=3 * i, seconds=4111 * i, microseconds=98765 * i)
    return (i, "%s %d" % (LABELS[i % len(LABELS)], i),
            decimal.Decimal(i * 24373 * (-1 if i % 5 == 0 else 1)) / 10000,
            at, bytes((i * k) % 256 for k in range(1 + i % 17)), uuid.UUID(int=(i * 0x9E3779B97F4A7C15) << 32),
            (1 << 62) + i if i % 2 else -(1 << 40) - i, 1 / i)


def literal(value):
    if value is None:
        return "NULL"
    if isinstance(value, str):
        return "N'" + value.replace("'", "''") + "'"
    if isinstance(value, bytes):
        return "0x" + value.hex()
    if isinstance(value, datetime.datetime):
        return "CAST('%s0' AS datetime2(7))" % value.strftime("%Y-%m-%d %H:%M:%S.%f")
    if isinstance(value, uuid.UUID):
        return "'%s'" % value
    return repr(value) if isinstance(value, float) else str(value)


def postgres():
    names = ["QM_PG_HOST", "QM_PG_PORT", "QM_PG_USER", "QM_PG_PASSWORD"]
    missing = [n for n in names if not os.environ.get(n)]
    if missing:
        raise AssertionError("PostgreSQL is not available: set " + ", ".join(missing) +
                             " (scripts/test.sh starts it and exports them)")
    return [os.environ[n] for n in names]


class PgloaderTest(DatabaseTestCase):
    def psql(self, database, sql):
        host, port, user, password = postgres()
        env = dict(os.environ, PGPASSWORD=password)
        env.pop("PGTZ", None)
        result = subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-At", "-F", "\x1f", "-P", "null=<NULL>",
                                 "-h", host, "-p", port, "-U", user, "-d", database, "-c", sql],
                                env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [line.split("\x1f") for line in result.stdout.splitlines()]

    def test_pgloader_loads_every_row_and_value(self):
        pgloader = shutil.which("pgloader")
        self.assertIsNotNone(pgloader, "pgloader is not installed (scripts/setup.sh installs it)")
        rows = [reading(i) for i in range(1, 42)]
        self.execute("CREATE TABLE dbo.readings (id int NOT NULL PRIMARY KEY, label nvarchar(40) NULL, "
                     "amount decimal(18, 4) NULL, at datetime2(7) NULL, payload varbinary(64) NULL, "
                     "token uniqueidentifier NULL, big bigint NULL, ratio float NULL)")
        self.execute("INSERT INTO dbo.readings VALUES " +
                     ", ".join("(" + ", ".join(literal(v) for v in row) + ")" for row in rows))

        target = unique_name("pgl")
        self.psql("postgres", "CREATE DATABASE %s" % target)
        self.addCleanup(self.psql, "postgres", "DROP DATABASE %s" % target)
        work = tempfile.mkdtemp(prefix="tds_pgloader_")
        self.addCleanup(shutil.rmtree, work, True)
        # FreeTDS speaks TDS 7.4 and hands pgloader UTF-8, as pgloader's documentation asks.
        with open(os.path.join(work, "freetds.conf"), "w") as f:
            f.write("[global]\n\ttds version = 7.4\n\tclient charset = UTF-8\n")
        host, port, user, password = address()
        pg_host, pg_port, pg_user, pg_password = postgres()
        source = "mssql://%s:%s@%s:%d/%s" % (user, password.replace("@", "@@"), host, port, self.database)
        dest = "postgresql://%s:%s@%s:%s/%s" % (pg_user, pg_password.replace("@", "@@"), pg_host, pg_port, target)
        env = dict(os.environ, FREETDSCONF=os.path.join(work, "freetds.conf"))
        env.pop("TDSVER", None)
        run = subprocess.run([pgloader, "--on-error-stop", "--root-dir", work, "--logfile",
                              os.path.join(work, "pgloader.log"), "--set", "timezone='UTC'", source, dest],
                             env=env, capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        # pgloader reports a failed catalog query as an error and still ends with 0.
        self.assertNotIn(" ERROR ", run.stdout + run.stderr)

        loaded = self.psql(target, "SET TIME ZONE 'UTC'; SELECT id, label, amount, "
                                   "to_char(at, 'YYYY-MM-DD HH24:MI:SS.US'), encode(payload, 'hex'), token, big, "
                                   "ratio FROM dbo.readings ORDER BY id")
        self.assertEqual(len(loaded), len(rows))
        for row, got in zip(rows, loaded):
            with self.subTest(id=row[0]):
                i, label, amount, at, payload, token, big, ratio = row
                expected = [str(i), label, amount, at and at.strftime("%Y-%m-%d %H:%M:%S.%f"),
                            payload.hex() if payload is not None else None, token and str(token),
                            big, ratio]
                self.assertEqual(got[:2] + [decimal.Decimal(got[2]) if got[2] != "<NULL>" else None] + got[3:6] +
                                 [int(got[6]) if got[6] != "<NULL>" else None,
                                  float(got[7]) if got[7] != "<NULL>" else None],
                                 [v if v is not None else "<NULL>" for v in expected[:2]] + [expected[2]] +
                                 [v if v is not None else "<NULL>" for v in expected[3:6]] + expected[6:])


if __name__ == "__main__":
    unittest.main()
