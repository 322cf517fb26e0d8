"""FreeTDS's own tools against the server: tsql, bsqldb (db-lib, TDS 7.4, UTF-8, the path the
product takes) and freebcp, at every TDS version from 7.1 to 7.4."""

import os
import unittest

from tds_support import DatabaseTestCase, FreeTds


class FreeTdsTest(DatabaseTestCase):
    def setUp(self):
        self.tools = FreeTds("7.4")

    def tearDown(self):
        self.tools.close()

    def bsqldb_rows(self, sql):
        result = self.tools.bsqldb(sql, database=self.database)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [line.split("|") for line in result.stdout.splitlines() if line]

    def test_bsqldb_reads_typed_values_in_utf8(self):
        self.execute("CREATE TABLE f (id int, n nvarchar(20), v varchar(20), d decimal(12,2), m money, fl float, "
                     "dt datetime, b varbinary(4), bit_ bit, big bigint)")
        self.execute("INSERT INTO f VALUES (1, N'\u00e9\U0001F600\u2603', 'caf\u00e9', -1234567890.12, 922337203685477.5807, "
                     "0.5, '2024-03-05 14:07:09.003', 0x0aff, 1, -9223372036854775808), "
                     "(2, N'', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL)")
        rows = self.bsqldb_rows("SELECT id, n, v, d, m, fl, b, bit_, big FROM f ORDER BY id")
        self.assertEqual([c.strip() for c in rows[0]],
                         ["1", "\u00e9\U0001F600\u2603", "caf\u00e9", "-1234567890.12", "922337203685477.5807", "0.5",
                          "0x0aff", "1", "-9223372036854775808"])
        self.assertEqual([c.strip() for c in rows[1]], ["2", "", "", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"])
        # The same datetime through tsql, a second client of its own kind.
        out = self.tools.tsql("SELECT CONVERT(varchar(30), dt, 121) FROM f WHERE id = 1", database=self.database)
        self.assertIn("2024-03-05 14:07:09.003", out.stdout)

    def test_textsize_and_ten_megabyte_max_values(self):
        self.execute("CREATE TABLE big (n nvarchar(max), b varbinary(max))")
        self.execute("INSERT INTO big SELECT REPLICATE(CAST(N'\u00e9x' AS nvarchar(max)), 5 * 1024 * 1024), "
                     "CAST(REPLICATE(CAST('ab' AS varchar(max)), 5 * 1024 * 1024) AS varbinary(max))")
        # Without SET TEXTSIZE a DB-Library login gets SQL Server's 4 KB default, as from SQL Server itself.
        short = self.tools.bsqldb("SELECT datalength(n), b FROM big", database=self.database)
        self.assertEqual(short.returncode, 0, short.stderr)
        length, value = short.stdout.strip().split("|")
        self.assertEqual(int(length), 20 * 1024 * 1024)
        self.assertEqual(value.strip(), "0x" + "6162" * 2048)
        full = self.tools.bsqldb("SET TEXTSIZE 2147483647\nSELECT n FROM big\nSELECT b FROM big", database=self.database)
        self.assertEqual(full.returncode, 0, full.stderr)
        lines = full.stdout.splitlines()
        text = lines[0]
        # bsqldb prints (max) character columns as the hexadecimal bytes of their UTF-8.
        self.assertEqual(bytes.fromhex(text[2:] if text.startswith("0x") else text.encode().hex()).decode("utf-8")
                         if text.startswith("0x") else text, "\u00e9x" * (5 * 1024 * 1024))
        self.assertEqual(bytes.fromhex(lines[1].strip()[2:]), b"ab" * (5 * 1024 * 1024))

    def test_freebcp_copies_out_and_back_in(self):
        self.execute("CREATE TABLE src (id int PRIMARY KEY, name nvarchar(30), amount decimal(10,2), at datetime2(3))")
        self.execute("INSERT INTO src VALUES (1, N'\u00e9t\u00e9 \U0001F600', 12.5, '2024-01-01 10:00:00.123'), "
                     "(2, NULL, -0.01, NULL), (3, N'tab-free text', 0, '1900-01-01 00:00:00')")
        self.execute("CREATE TABLE dst (id int PRIMARY KEY, name nvarchar(30), amount decimal(10,2), at datetime2(3))")
        data = self.tools.path("src.dat")
        base = ["-S", "qm", "-U", self.tools.user, "-P", self.tools.password, "-c"]
        out = self.tools.run(["freebcp", "%s.dbo.src" % self.database, "out", data] + base)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("3 rows copied", out.stdout)
        back = self.tools.run(["freebcp", "%s.dbo.dst" % self.database, "in", data] + base)
        self.assertEqual(back.returncode, 0, back.stdout + back.stderr)
        self.assertIn("3 rows copied", back.stdout)
        self.assertEqual(self.query("SELECT * FROM dst ORDER BY id"), self.query("SELECT * FROM src ORDER BY id"))

    def test_every_tds_version_from_7_1(self):
        for version in ["7.1", "7.2", "7.3", "7.4"]:
            tools = FreeTds(version)
            try:
                result = tools.bsqldb("SET TEXTSIZE 2147483647\nSELECT CAST(N'\u00e9\U0001F600' AS nvarchar(max)) AS a, "
                                      "CAST('2024-03-05 01:02:03.997' AS datetime) AS b, "
                                      "CAST(123.45 AS decimal(9,2)) AS c, CAST(N'x' AS nvarchar(10)) AS d",
                                      database=self.database)
            finally:
                tools.close()
            self.assertEqual(result.returncode, 0, version + result.stderr)
            cells = [c.strip() for c in result.stdout.strip().split("|")]
            self.assertIn(cells[0], ("\u00e9\U0001F600", "0x" + "\u00e9\U0001F600".encode().hex()), version)
            self.assertEqual(cells[1], "Mar  5 2024  1:02:03:997AM", version)
            self.assertEqual(cells[2:], ["123.45", "x"], version)

    def test_tsql_reads_the_types_bsqldb_cannot_print(self):
        self.execute("CREATE TABLE tq (g uniqueidentifier, d decimal(38,10), n nvarchar(10), x xml, v sql_variant, "
                     "b varbinary(4), r real)")
        self.execute("INSERT INTO tq VALUES ('6F9619FF-8B86-D011-B42D-00C04FC964FF', "
                     "-1234567890123456789012345678.9012345678, N'\U0001F600\u00e9', N'<a>\u2603</a>', 12, 0x0aff, 0.5)")
        out = self.tools.tsql("SELECT g, d, n, x, v, b, r FROM tq", database=self.database)
        lines = [l for l in out.stdout.splitlines() if "\t" in l]
        self.assertEqual(lines[-1].split("\t"), ["6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                                "-1234567890123456789012345678.9012345678", "\U0001F600\u00e9",
                                                "<a>\u2603</a>", "12", "0aff", "0.5"])

    def test_tsql_reports_errors_with_numbers(self):
        out = self.tools.tsql("SELECT * FROM no_such_table", database=self.database)
        self.assertIn("Msg 208", out.stdout + out.stderr)
        self.assertIn("Invalid object name 'no_such_table'", out.stdout + out.stderr)


if __name__ == "__main__":
    unittest.main()
