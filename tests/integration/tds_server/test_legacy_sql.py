"""The T-SQL of old install scripts, one behaviour at a time: LIKE with character classes, SET
DATEFORMAT, SET QUOTED_IDENTIFIER OFF, procedures, functions and triggers kept as definitions,
alias types, the statements scripts run only for their side effects on a real server, and the
constructs the server refuses, named with the batch they stop."""

import datetime
import decimal
import os
import tempfile
import unittest

import pytds

from tds_support import DatabaseTestCase, PrivateServer


class LikeTest(DatabaseTestCase):
    def test_patterns_match_as_sql_server_matches_them(self):
        ssn = "[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]"
        cases = [
            ("123-45-6789", ssn, 1), ("12a-45-6789", ssn, 0), ("123-45-67890", ssn, 0),
            ("abc", "A%", 1), ("abc", "[^a]%", 0), ("bbc", "[^a]%", 1), ("x", "[a-cx-z]", 1), ("d", "[a-cx-z]", 0),
            ("a_c", "a[_]c", 1), ("abc", "a[_]c", 0), ("50%", "50[%]", 1), ("500", "50[%]", 0),
            ("abc  ", "abc", 1), ("abc", "abc ", 0), ("abc", "_b_", 1), ("abc", "_b", 0),
            ("\u00d6lberg", "_lberg", 1), ("ab[c", "ab[[]c", 1), ("1040", "99[0-9][0-9]", 0),
        ]
        for value, pattern, expected in cases:
            with self.subTest(value=value, pattern=pattern):
                rows = self.query("SELECT CASE WHEN %s LIKE %s THEN 1 ELSE 0 END, "
                                  "CASE WHEN %s NOT LIKE %s THEN 1 ELSE 0 END", (value, pattern, value, pattern))
                self.assertEqual(rows, [(expected, 1 - expected)])
        self.assertEqual(self.query("SELECT CASE WHEN '10%off' LIKE '10!%%' ESCAPE '!' THEN 1 ELSE 0 END, "
                                    "CASE WHEN '10 off' LIKE '10!%%' ESCAPE '!' THEN 1 ELSE 0 END"), [(1, 0)])
        self.assertEqual(self.query("SELECT CASE WHEN NULL LIKE '%' THEN 1 WHEN NOT (NULL LIKE '%') THEN 0 END"),
                         [(None,)])


class DateFormatTest(DatabaseTestCase):
    def test_the_order_decides_numeric_dates_only(self):
        cases = [
            ("mdy", "06/12/91", datetime.date(1991, 6, 12)), ("dmy", "06/12/91", datetime.date(1991, 12, 6)),
            ("ymd", "91/06/12", datetime.date(1991, 6, 12)), ("ydm", "91/12/06", datetime.date(1991, 6, 12)),
            ("myd", "06/1991/12", datetime.date(1991, 6, 12)), ("dym", "12/1991/06", datetime.date(1991, 6, 12)),
            ("mdy", "2/29/2000", datetime.date(2000, 2, 29)), ("dmy", "29.02.2000", datetime.date(2000, 2, 29)),
            ("dmy", "29-02-2000 13:45", datetime.date(2000, 2, 29)),
            ("mdy", "12/31/49", datetime.date(2049, 12, 31)), ("mdy", "01/01/50", datetime.date(1950, 1, 1)),
            ("dmy", "1991-06-12", datetime.date(1991, 6, 12)), ("dmy", "19910612", datetime.date(1991, 6, 12)),
            ("mdy", "Jun 12 1991", datetime.date(1991, 6, 12)), ("dmy", "12 June, 1991", datetime.date(1991, 6, 12)),
        ]
        for order, text, expected in cases:
            with self.subTest(order=order, text=text):
                with self.connect() as conn:
                    cur = conn.cursor()
                    cur.execute("SET DATEFORMAT %s" % order)
                    cur.execute("SELECT CONVERT(date, %s)", (text,))
                    self.assertEqual(cur.fetchone()[0], expected)
        for order, text in [("dmy", "06/13/91"), ("mdy", "13/06/91"), ("mdy", "02/30/2000")]:
            with self.subTest(order=order, text=text):
                with self.assertRaises(pytds.Error) as caught:
                    self.query("SET DATEFORMAT %s; SELECT CONVERT(datetime, '%s')" % (order, text))
                self.assertEqual(caught.exception.msg_no, 241)

    def test_the_order_holds_for_the_session_and_its_inserts(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE visits (at datetime, day smalldatetime)")
            cur.execute("SET DATEFORMAT dmy")
            cur.execute("INSERT INTO visits VALUES ('03/04/2001 10:00', '05/06/07')")
            cur.execute("SELECT at, day FROM visits WHERE at = '03/04/2001 10:00'")
            self.assertEqual(cur.fetchall(), [(datetime.datetime(2001, 4, 3, 10, 0), datetime.datetime(2007, 6, 5))])
        with self.connect() as conn:  # a new session starts with us_english's mdy
            cur = conn.cursor()
            cur.execute("SELECT count(*) FROM visits WHERE at = '04/03/2001 10:00'")
            self.assertEqual(cur.fetchone(), (1,))
        with self.assertRaises(pytds.Error) as caught:
            self.query("SET DATEFORMAT xyz")
        self.assertEqual(caught.exception.msg_no, 2741)


class QuotedIdentifierTest(DatabaseTestCase):
    def test_off_makes_double_quotes_strings_from_the_next_token_on(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("SET QUOTED_IDENTIFIER OFF SELECT \"it's\", 'x' + \"y\"\"z\"")
            self.assertEqual(cur.fetchall(), [("it's", 'xy"z')])
            cur.execute("SELECT \"still a string\"")
            self.assertEqual(cur.fetchall(), [("still a string",)])
            cur.execute("SET QUOTED_IDENTIFIER ON")
            with self.assertRaises(pytds.Error) as caught:
                cur.execute("SELECT \"no_such_column\"")
            self.assertEqual(caught.exception.msg_no, 207)


class ModuleTest(DatabaseTestCase):
    def modules(self):
        return self.query("SELECT o.name, rtrim(o.type), m.definition FROM sys.objects o "
                          "JOIN sys.sql_modules m ON m.object_id = o.object_id ORDER BY o.name")

    def test_procedures_functions_and_triggers_are_created_altered_and_dropped(self):
        self.execute("CREATE TABLE stock (item int PRIMARY KEY, qty int)")
        self.execute("-- keeps stock low\nCREATE PROCEDURE dbo.restock @item int AS UPDATE stock SET qty = qty + 1 "
                     "WHERE item = @item")
        self.execute("CREATE FUNCTION dbo.doubled (@x int) RETURNS int AS BEGIN RETURN @x * 2 END")
        self.execute("CREATE TRIGGER stock_audit ON stock AFTER DELETE AS PRINT 'gone'")
        self.assertEqual(self.modules(), [
            ("doubled", "FN", "CREATE FUNCTION dbo.doubled (@x int) RETURNS int AS BEGIN RETURN @x * 2 END"),
            ("restock", "P", "-- keeps stock low\nCREATE PROCEDURE dbo.restock @item int AS UPDATE stock SET qty = "
                             "qty + 1 WHERE item = @item"),
            ("stock_audit", "TR", "CREATE TRIGGER stock_audit ON stock AFTER DELETE AS PRINT 'gone'")])
        self.execute("ALTER PROCEDURE restock @item int AS DELETE FROM stock WHERE item = @item")
        self.execute("CREATE OR ALTER FUNCTION dbo.doubled (@x int) RETURNS bigint AS BEGIN RETURN @x * 2 END")
        self.execute("CREATE OR ALTER PROCEDURE dbo.fresh AS SELECT 1")
        self.assertEqual([(n, k) for n, k, _ in self.modules()],
                         [("doubled", "FN"), ("fresh", "P"), ("restock", "P"), ("stock_audit", "TR")])
        self.assertEqual(self.query("SELECT DATA_TYPE FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_NAME = 'doubled'"),
                         [("bigint",)])
        self.assertTrue(self.modules()[2][2].startswith("ALTER PROCEDURE restock"))
        errors = [
            ("CREATE PROCEDURE restock AS SELECT 1", 2714),
            ("ALTER PROCEDURE missing AS SELECT 1", 208),
            ("ALTER FUNCTION restock () RETURNS int AS BEGIN RETURN 1 END", 2010),
            ("SELECT 1\nCREATE PROCEDURE late AS SELECT 1", 111),
            ("CREATE TRIGGER nowhere ON missing_table FOR INSERT AS PRINT 1", 208),
            ("DROP FUNCTION restock", 3701),
            ("DROP PROCEDURE missing", 3701),
        ]
        for sql, number in errors:
            with self.subTest(sql=sql):
                self.assertSqlError(number, sql)
        self.execute("DROP PROCEDURE IF EXISTS missing, fresh")
        self.execute("DROP FUNCTION dbo.doubled")
        self.execute("DROP TABLE stock")  # its trigger goes with it
        self.assertEqual([(n, k) for n, k, _ in self.modules()], [("restock", "P")])
        self.execute("DROP PROC restock")
        self.assertEqual(self.modules(), [])


class AliasTypeTest(DatabaseTestCase):
    def test_an_alias_type_lives_while_nothing_uses_it(self):
        self.execute("CREATE TYPE dbo.code FROM nvarchar(20) NOT NULL")
        self.execute("EXEC sp_addtype @typename = 'amount', @phystype = 'decimal(9, 3)', @nulltype = 'NULL'")
        self.execute("CREATE TABLE coded (c code, d code NULL, a amount, b amount NOT NULL)")
        self.assertEqual(self.query(
            "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, "
            "DOMAIN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'coded' ORDER BY ORDINAL_POSITION"), [
            ("c", "nvarchar", 20, None, None, "NO", "code"), ("d", "nvarchar", 20, None, None, "YES", "code"),
            ("a", "decimal", None, 9, 3, "YES", "amount"), ("b", "decimal", None, 9, 3, "NO", "amount")])
        self.assertEqual(self.query("DECLARE @v amount = 1.23456 SELECT @v"), [(decimal.Decimal("1.235"),)])
        self.execute("ALTER TABLE coded ADD e code NULL")
        self.assertEqual(self.query("SELECT DOMAIN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_NAME = 'e'"),
                         [("code",)])
        self.assertSqlError(3732, "DROP TYPE code")
        self.assertSqlError(219, "EXEC sp_addtype code, 'int'")
        self.assertSqlError(219, "CREATE TYPE int FROM bigint")
        self.assertSqlError(2715, "CREATE TABLE uncoded (x no_such_type)")
        self.execute("DROP TABLE coded")
        self.execute("DROP TYPE code")
        self.execute("EXEC sp_droptype amount")
        self.execute("DROP TYPE IF EXISTS code")
        self.assertEqual(self.query("SELECT count(*) FROM sys.types WHERE is_user_defined = 1"), [(0,)])
        self.assertSqlError(218, "DROP TYPE code")


class ScriptStatementTest(DatabaseTestCase):
    def test_statements_for_a_real_servers_upkeep_are_accepted(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE t (a int)")
            cur.execute("CREATE PROCEDURE p AS SELECT 1")
            for sql in ["CHECKPOINT", "UPDATE STATISTICS t", "UPDATE STATISTICS dbo.t WITH FULLSCAN, NORECOMPUTE",
                        "EXEC sp_dboption '%s', 'trunc. log on chkpt.', 'true'" % self.database,
                        "GRANT EXECUTE ON p TO public", "GRANT SELECT, INSERT ON t TO public WITH GRANT OPTION",
                        "REVOKE EXECUTE ON dbo.p FROM public"]:
                with self.subTest(sql=sql):
                    cur.execute(sql)
            # Severity 0 to 10 is a message: the batch goes on and no error reaches the client.
            cur.execute("raiserror('Now at the inserts to t ....', 1, 1) INSERT INTO t VALUES (1), (2), (3)")
            self.assertEqual([str(m[1]) for m in cur.messages], ["Now at the inserts to t ...."])
            cur.execute("SET ROWCOUNT 2 SELECT a FROM t ORDER BY a")
            self.assertEqual(cur.fetchall(), [(1,), (2,)])
            # Old scripts delete in slices this way.
            cur.execute("DELETE FROM t WHERE a > 0")
            self.assertEqual(cur.rowcount, 2)
            cur.execute("UPDATE t SET a = -a")
            self.assertEqual(cur.rowcount, 1)
            cur.execute("SET ROWCOUNT 0 USE default SELECT db_name()")
            self.assertEqual(cur.fetchall(), [("master",)])
        self.assertSqlError(15010, "EXEC sp_dboption 'no_such_db', 'trunc. log on chkpt.', 'true'")

    def test_refused_constructs_name_themselves(self):
        cases = [
            ("CREATE RULE positive AS @x > 0", "CREATE RULE"),
            ("CREATE DEFAULT zero AS 0", "CREATE DEFAULT"),
            ("CREATE TYPE list AS TABLE (a int)", "table types"),
            ("CREATE TRIGGER audit ON DATABASE FOR CREATE_TABLE AS PRINT 1", "DDL triggers"),
            ("MERGE INTO t USING u ON t.a = u.a WHEN MATCHED THEN DELETE;", "MERGE"),
        ]
        for sql, construct in cases:
            with self.subTest(sql=sql):
                error = self.assertSqlError(40000, sql)
                self.assertIn("The TDS test server does not support " + construct, str(error))

    def test_a_refused_construct_in_a_script_names_the_batch(self):
        f = tempfile.NamedTemporaryFile("w", suffix=".sql", delete=False, encoding="utf-8")
        f.write("CREATE DATABASE legacy\nGO\nUSE legacy\nGO\nCREATE RULE positive AS @x > 0\nGO\n")
        f.close()
        server = PrivateServer(scripts=[f.name])
        code = server.process.wait(timeout=30)
        err = server.process.stderr.read()
        server.process.stdout.close()
        server.process.stderr.close()
        os.unlink(f.name)
        self.assertNotEqual(code, 0)
        self.assertIn("failed in batch 3 at this statement:\nCREATE RULE positive AS @x > 0", err)
        self.assertIn("The TDS test server does not support CREATE RULE.", err)


if __name__ == "__main__":
    unittest.main()
