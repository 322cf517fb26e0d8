"""Logins, errors, batches with several results, streaming, RPC, transactions and concurrent
connections, through pytds."""

import concurrent.futures
import unittest

import pytds

from tds_support import DatabaseTestCase, address, connect, unique_name


class LoginTest(unittest.TestCase):
    def test_login_reports_a_sql_server_2019(self):
        with connect() as conn:
            cur = conn.cursor()
            cur.execute("SELECT @@version, db_name(), suser_sname()")
            version, database, login = cur.fetchone()
        self.assertTrue(version.startswith("Microsoft SQL Server 2019"), version)
        self.assertEqual(database, "master")
        self.assertEqual(login.lower(), address()[2].lower())

    def test_wrong_password_is_refused_with_18456(self):
        host, port, user, password = address()
        with self.assertRaises(pytds.Error) as caught:
            pytds.connect(server=host, port=port, user=user, password=password + "x", login_timeout=10)
        self.assertEqual(getattr(caught.exception, "msg_no", None), 18456)
        self.assertIn("Login failed for user '%s'." % user, str(caught.exception))

    def test_unknown_database_at_login_is_refused(self):
        with self.assertRaises(pytds.Error) as caught:
            connect(database=unique_name("absent"))
        self.assertIn(getattr(caught.exception, "msg_no", None), (4060, 18456))


class BatchTest(DatabaseTestCase):
    def test_several_result_sets_and_row_counts(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE rs (a int IDENTITY(1,1), b nvarchar(10))")
            cur.execute("INSERT INTO rs (b) VALUES (N'x'), (N'y'), (N'z')")
            self.assertEqual(cur.rowcount, 3)
            cur.execute("SELECT a, b FROM rs ORDER BY a; SELECT count(*) AS n FROM rs; UPDATE rs SET b = N'w' WHERE a > 1; "
                        "SELECT @@ROWCOUNT")
            self.assertEqual(cur.fetchall(), [(1, "x"), (2, "y"), (3, "z")])
            self.assertTrue(cur.nextset())
            self.assertEqual([d[0] for d in cur.description], ["n"])
            self.assertEqual(cur.fetchall(), [(3,)])
            self.assertTrue(cur.nextset())  # the UPDATE's row count
            self.assertEqual(cur.rowcount, 2)
            self.assertTrue(cur.nextset())
            self.assertEqual(cur.fetchall(), [(2,)])
            self.assertFalse(cur.nextset())

    def test_errors_carry_number_and_line_and_stop_the_batch_like_sql_server(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE e (id int PRIMARY KEY, v int NOT NULL)")
            # A constraint violation ends only its statement; the batch goes on.
            with self.assertRaises(pytds.Error) as caught:
                cur.execute("SET NOCOUNT ON\nINSERT INTO e VALUES (1, 1)\nINSERT INTO e VALUES (1, 2)\nINSERT INTO e VALUES (2, 2)")
            self.assertEqual(caught.exception.msg_no, 2627)
            self.assertEqual(caught.exception.line, 3)
            cur.execute("SELECT id FROM e ORDER BY id")
            self.assertEqual(cur.fetchall(), [(1,), (2,)])
            # A missing object ends the whole batch.
            with self.assertRaises(pytds.Error) as caught:
                cur.execute("SET NOCOUNT ON; INSERT INTO e VALUES (3, 3)\nSELECT * FROM missing_table\nINSERT INTO e VALUES (4, 4)")
            self.assertEqual(caught.exception.msg_no, 208)
            cur.execute("SELECT max(id) FROM e")
            self.assertEqual(cur.fetchone(), (3,))
        self.assertSqlError(515, "INSERT INTO e (id) VALUES (9)")
        self.assertSqlError(102, "SELECT FROM WHERE")
        self.assertSqlError(207, "SELECT nope FROM e")
        self.assertSqlError(2714, "CREATE TABLE e (x int)")
        self.assertSqlError(8134, "SELECT 1 / 0")
        # A value that fails its conversion halfway through a result ends it cleanly.
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE conv (v nvarchar(10)); INSERT INTO conv VALUES (N'1'), (N'2'), (N'x')")
            with self.assertRaises(pytds.Error) as caught:
                cur.execute("SELECT CAST(v AS int) FROM conv")
                cur.fetchall()
            self.assertEqual(caught.exception.msg_no, 245)
            cur.execute("SELECT 5")
            self.assertEqual(cur.fetchone(), (5,))

    def test_hundred_thousand_rows_stream_completely(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE digits (d int)")
            cur.execute("INSERT INTO digits VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)")
            cur.execute("CREATE TABLE many (id int PRIMARY KEY, label nvarchar(40), amount decimal(12,2))")
            cur.execute("INSERT INTO many SELECT a.d + 10*b.d + 100*c.d + 1000*d.d + 10000*e.d, "
                        "N'row ' + CAST(a.d AS nvarchar(1)), (a.d + 10*b.d) / 4.0 "
                        "FROM digits a CROSS JOIN digits b CROSS JOIN digits c CROSS JOIN digits d CROSS JOIN digits e")
            self.assertEqual(cur.rowcount, 100000)
            cur.execute("SELECT id, label, amount FROM many ORDER BY id")
            count, total = 0, 0
            for row in cur:
                self.assertEqual(row[0], count)
                total += row[2]
                count += 1
        self.assertEqual(count, 100000)
        self.assertEqual(str(total), "1237500.00")

    def test_identity_and_identity_insert(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE idt (id int IDENTITY(100, 5) PRIMARY KEY, v varchar(5))")
            cur.execute("SET NOCOUNT ON; INSERT INTO idt (v) VALUES ('a'); SELECT SCOPE_IDENTITY(), @@IDENTITY")
            self.assertEqual([int(x) for x in cur.fetchone()], [100, 100])
            with self.assertRaises(pytds.Error) as caught:
                cur.execute("INSERT INTO idt (id, v) VALUES (7, 'b')")
            self.assertEqual(caught.exception.msg_no, 544)
            cur.execute("SET IDENTITY_INSERT idt ON; INSERT INTO idt (id, v) VALUES (500, 'b'); SET IDENTITY_INSERT idt OFF")
            cur.execute("INSERT INTO idt (v) VALUES ('c'); SELECT id FROM idt ORDER BY id")
            self.assertEqual(cur.fetchall(), [(100,), (500,), (505,)])
            cur.execute("SELECT COLUMNPROPERTY(object_id('idt'), 'id', 'IsIdentity'), IDENT_CURRENT('idt')")
            self.assertEqual([int(x) for x in cur.fetchone()], [1, 505])

    def test_top_limits_update_and_delete(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("CREATE TABLE tp (v int); INSERT INTO tp VALUES (1), (2), (3), (4), (5)")
            cur.execute("DELETE TOP (2) FROM tp WHERE v > 1")
            self.assertEqual(cur.rowcount, 2)
            cur.execute("UPDATE TOP (1) tp SET v = 100 WHERE v = 1")
            self.assertEqual(cur.rowcount, 1)
            cur.execute("SELECT count(*), max(v) FROM tp")
            self.assertEqual(cur.fetchone(), (3, 100))

    def test_use_changes_the_current_database(self):
        with connect() as conn:
            cur = conn.cursor()
            cur.execute("USE [%s]; SELECT db_name()" % self.database)
            self.assertEqual(cur.fetchone()[0], self.database)
            with self.assertRaises(pytds.Error) as caught:
                cur.execute("USE [%s]" % unique_name("absent"))
            self.assertEqual(caught.exception.msg_no, 911)

    def test_transactions_commit_and_roll_back(self):
        with self.connect() as conn:
            conn.cursor().execute("CREATE TABLE tx (v int)")
        with self.connect(autocommit=False) as conn:
            cur = conn.cursor()
            cur.execute("INSERT INTO tx VALUES (1)")
            conn.rollback()
            cur.execute("INSERT INTO tx VALUES (2)")
            conn.commit()
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("SET NOCOUNT ON; BEGIN TRANSACTION; INSERT INTO tx VALUES (3); SELECT @@TRANCOUNT; ROLLBACK")
            self.assertEqual(cur.fetchone(), (1,))
            cur.execute("SELECT v FROM tx")
            self.assertEqual(cur.fetchall(), [(2,)])
            # With XACT_ABORT an error ends the transaction too.
            with self.assertRaises(pytds.Error):
                cur.execute("SET NOCOUNT ON; SET XACT_ABORT ON; BEGIN TRAN; INSERT INTO tx VALUES (4); "
                            "SELECT 1 / 0; INSERT INTO tx VALUES (5); COMMIT")
            cur.execute("SET XACT_ABORT OFF; SELECT count(*), @@TRANCOUNT FROM tx")
            self.assertEqual(cur.fetchone(), (1, 0))

    def test_variables_and_control_flow(self):
        rows = self.query("DECLARE @n int = 0, @s nvarchar(20) = N''\n"
                          "WHILE @n < 5 BEGIN SET @n = @n + 1; IF @n % 2 = 0 CONTINUE; SET @s = @s + CAST(@n AS nvarchar(2)) END\n"
                          "IF OBJECT_ID('dbo.nothing', 'U') IS NULL SELECT @s AS s, @n AS n ELSE SELECT N'wrong', 0")
        self.assertEqual(rows, [("135", 5)])

    def test_sp_executesql_with_typed_and_output_parameters(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("EXEC sp_executesql N'SELECT @a + 1, @b', N'@a int, @b nvarchar(10)', @a = 41, @b = N'\u00e9'")
            self.assertEqual(cur.fetchone(), (42, "\u00e9"))
            out = cur.callproc("sp_executesql", ("SET @r = @x * 2", "@x int, @r int OUTPUT", 21, pytds.output(param_type="int")))
            self.assertEqual(out[3], 42)

    def test_select_into_and_temporary_tables(self):
        with self.connect() as conn, self.connect() as other:
            cur = conn.cursor()
            cur.execute("SET NOCOUNT ON; CREATE TABLE src (id int, name nvarchar(10), amount decimal(8,3)); "
                        "INSERT INTO src VALUES (1, N'\u00e9', 1.5), (2, NULL, NULL)")
            cur.execute("SET NOCOUNT ON; SELECT id, name, amount * 2 AS doubled INTO #work FROM src WHERE id > 0; "
                        "SELECT id, name, doubled FROM #work ORDER BY id")
            self.assertEqual(cur.fetchall(), [(1, "\u00e9", 3), (2, None, None)])
            cur.execute("SELECT DATA_TYPE, NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'src' "
                        "AND COLUMN_NAME = 'amount'")
            self.assertEqual(cur.fetchone(), ("decimal", 3))
            with self.assertRaises(pytds.Error) as caught:
                other.cursor().execute("SELECT * FROM #work")
            self.assertEqual(caught.exception.msg_no, 208)
            cur.execute("SELECT count(*) FROM src (NOLOCK) JOIN src s2 WITH (NOLOCK) ON s2.id = src.id")
            self.assertEqual(cur.fetchone(), (2,))

    def test_concurrent_connections(self):
        def work(k):
            name = "conc_%d" % k
            with self.connect() as conn:
                cur = conn.cursor()
                cur.execute("CREATE TABLE %s (v int)" % name)
                for i in range(20):
                    cur.execute("INSERT INTO %s VALUES (%%s)" % name, (i,))
                cur.execute("SELECT sum(v), count(*) FROM %s" % name)
                return cur.fetchone()
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(work, range(8)))
        self.assertEqual(results, [(190, 20)] * 8)

    def test_a_reader_does_not_block_other_connections(self):
        with self.connect() as reader, self.connect() as writer:
            rc = reader.cursor()
            rc.execute("CREATE TABLE stream_src (v int)")
            rc.execute("INSERT INTO stream_src SELECT a.v FROM (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) a(v) "
                       "CROSS JOIN (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) b(v) "
                       "CROSS JOIN (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) c(v) "
                       "CROSS JOIN (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) d(v)")
            rc.execute("SELECT v FROM stream_src")
            first = rc.fetchmany(10)
            wc = writer.cursor()
            wc.execute("SET NOCOUNT ON; CREATE TABLE side (v int); INSERT INTO side VALUES (1); SELECT count(*) FROM side")
            self.assertEqual(wc.fetchone(), (1,))
            self.assertEqual(len(first) + len(rc.fetchall()), 10000)


if __name__ == "__main__":
    unittest.main()
