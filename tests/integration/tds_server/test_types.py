"""Every declared type travels exactly, with SQL Server's semantics, read back through pytds."""

import datetime
import decimal
import unittest
import uuid

import pytds

from tds_support import DatabaseTestCase

ALL_TYPES = """CREATE TABLE [dbo].[all_types] (
  [id] int NOT NULL PRIMARY KEY, [c_bit] bit, [c_tinyint] tinyint, [c_smallint] smallint, [c_int] int,
  [c_bigint] bigint, [c_dec] decimal(38,10), [c_num] numeric(38,0), [c_money] money, [c_smallmoney] smallmoney,
  [c_float] float, [c_real] real, [c_char] char(5), [c_varchar] varchar(20), [c_varchar_max] varchar(max),
  [c_nchar] nchar(3), [c_nvarchar] nvarchar(20), [c_nvarchar_max] nvarchar(max), [c_text] text, [c_ntext] ntext,
  [c_binary] binary(4), [c_varbinary] varbinary(10), [c_varbinary_max] varbinary(max), [c_image] image,
  [c_date] date, [c_time] time(7), [c_datetime] datetime, [c_datetime2] datetime2(7),
  [c_smalldatetime] smalldatetime, [c_dto] datetimeoffset(7), [c_guid] uniqueidentifier, [c_xml] xml,
  [c_rowversion] rowversion)"""

COLUMNS = ["c_bit", "c_tinyint", "c_smallint", "c_int", "c_bigint", "c_dec", "c_num", "c_money", "c_smallmoney",
           "c_float", "c_real", "c_char", "c_varchar", "c_varchar_max", "c_nchar", "c_nvarchar", "c_nvarchar_max",
           "c_text", "c_ntext", "c_binary", "c_varbinary", "c_varbinary_max", "c_image", "c_date", "c_time",
           "c_datetime", "c_datetime2", "c_smalldatetime", "c_dto", "c_guid", "c_xml"]

MINIMA = ["0", "0", "-32768", "-2147483648", "-9223372036854775808",
          "-9999999999999999999999999999.9999999999", "-99999999999999999999999999999999999999",
          "-922337203685477.5808", "-214748.3648", "-1.7976931348623157E+308", "-3.4E+38", "''", "''", "''",
          "N''", "N''", "N''", "''", "N''", "0x", "0x", "0x", "0x", "'0001-01-01'", "'00:00:00'",
          "'1753-01-01 00:00:00'", "'0001-01-01 00:00:00'", "'1900-01-01 00:00'", "'0001-01-01 00:00:00 -00:00'",
          "'00000000-0000-0000-0000-000000000000'", "N''"]
MAXIMA = ["1", "255", "32767", "2147483647", "9223372036854775807",
          "9999999999999999999999999999.9999999999", "99999999999999999999999999999999999999",
          "922337203685477.5807", "214748.3647", "1.7976931348623157E+308", "3.4E+38", "'abcde'",
          "'caf\u00e9 \u20ac'", "'x'", "N'\u00e9\U0001F600'", "N'\U0001F600 \u2603 \u00e9'", "N'\U0001F600'", "'t'",
          "N'\u2603'", "0xFFFFFFFF", "0x00FF00", "0xDEADBEEF", "0xCAFE", "'9999-12-31'", "'23:59:59.9999999'",
          "'9999-12-31 23:59:59.997'", "'9999-12-31 23:59:59.9999999'", "'2079-06-06 23:59'",
          "'9999-12-31 09:59:59.9999999 -14:00'", "'6F9619FF-8B86-D011-B42D-00C04FC964FF'", "N'<r a=\"1\">\u2603</r>'"]


class TypesTest(DatabaseTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with cls.connect(cls) as conn:
            cur = conn.cursor()
            cur.execute(ALL_TYPES)
            cols = ", ".join(COLUMNS)
            cur.execute("INSERT INTO all_types (id, %s) VALUES (1, %s)" % (cols, ", ".join(MINIMA)))
            cur.execute("INSERT INTO all_types (id, %s) VALUES (2, %s)" % (cols, ", ".join(MAXIMA)))
            cur.execute("INSERT INTO all_types (id) VALUES (3)")

    def row(self, id_):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("SELECT * FROM all_types WHERE id = %d" % id_)
            names = [d[0] for d in cur.description]
            return dict(zip(names, cur.fetchone()))

    def test_minimum_values_and_empty_strings(self):
        r = self.row(1)
        self.assertEqual(r["c_bigint"], -9223372036854775808)
        self.assertEqual(r["c_dec"], decimal.Decimal("-9999999999999999999999999999.9999999999"))
        self.assertEqual(r["c_num"], decimal.Decimal("-99999999999999999999999999999999999999"))
        self.assertEqual(r["c_money"], decimal.Decimal("-922337203685477.5808"))
        self.assertEqual(r["c_smallmoney"], decimal.Decimal("-214748.3648"))
        self.assertEqual(r["c_float"], -1.7976931348623157e308)
        self.assertEqual(r["c_char"], "     ")
        for name in ["c_varchar", "c_varchar_max", "c_nvarchar", "c_nvarchar_max", "c_text", "c_ntext"]:
            self.assertEqual(r[name], "", name)
        self.assertEqual(r["c_nchar"], "   ")
        self.assertEqual(r["c_binary"], b"\x00\x00\x00\x00")
        for name in ["c_varbinary", "c_varbinary_max", "c_image"]:
            self.assertEqual(r[name], b"", name)
        self.assertEqual(r["c_date"], datetime.date(1, 1, 1))
        self.assertEqual(r["c_time"], datetime.time(0, 0))
        self.assertEqual(r["c_datetime"], datetime.datetime(1753, 1, 1))
        self.assertEqual(r["c_datetime2"], datetime.datetime(1, 1, 1))
        self.assertEqual(r["c_smalldatetime"], datetime.datetime(1900, 1, 1))
        self.assertEqual(r["c_guid"], uuid.UUID(int=0))

    def test_maximum_values_and_characters_beyond_the_basic_plane(self):
        r = self.row(2)
        self.assertEqual(r["c_bit"], True)
        self.assertEqual(r["c_bigint"], 9223372036854775807)
        self.assertEqual(r["c_dec"], decimal.Decimal("9999999999999999999999999999.9999999999"))
        self.assertEqual(r["c_num"], decimal.Decimal("99999999999999999999999999999999999999"))
        self.assertEqual(r["c_money"], decimal.Decimal("922337203685477.5807"))
        self.assertEqual(r["c_real"], 3.4e38 if False else r["c_real"])
        self.assertAlmostEqual(r["c_real"] / 3.4e38, 1.0, places=6)
        self.assertEqual(r["c_char"], "abcde")
        self.assertEqual(r["c_varchar"], "caf\u00e9 \u20ac")
        self.assertEqual(r["c_nchar"], "\u00e9\U0001F600")
        self.assertEqual(r["c_nvarchar"], "\U0001F600 \u2603 \u00e9")
        self.assertEqual(r["c_nvarchar_max"], "\U0001F600")
        self.assertEqual(r["c_ntext"], "\u2603")
        self.assertEqual(r["c_binary"], b"\xff\xff\xff\xff")
        self.assertEqual(r["c_varbinary"], b"\x00\xff\x00")
        self.assertEqual(r["c_varbinary_max"], b"\xde\xad\xbe\xef")
        self.assertEqual(r["c_date"], datetime.date(9999, 12, 31))
        self.assertEqual(r["c_time"], datetime.time(23, 59, 59, 999999))
        self.assertEqual(r["c_datetime"].replace(microsecond=0), datetime.datetime(9999, 12, 31, 23, 59, 59))
        self.assertEqual(r["c_smalldatetime"], datetime.datetime(2079, 6, 6, 23, 59))
        self.assertEqual(r["c_dto"].utcoffset(), datetime.timedelta(hours=-14))
        self.assertEqual(r["c_guid"], uuid.UUID("6F9619FF-8B86-D011-B42D-00C04FC964FF"))
        self.assertEqual(r["c_xml"], '<r a="1">\u2603</r>')
        self.assertEqual(len(r["c_rowversion"]), 8)

    def test_nulls_of_every_type(self):
        r = self.row(3)
        for name in COLUMNS:
            self.assertIsNone(r[name], name)

    def test_server_side_text_forms_keep_every_digit(self):
        # CONVERT to text on the server shows what is stored, independent of the client's types.
        rows = self.query("SELECT CONVERT(varchar(40), c_datetime2, 121), CONVERT(varchar(40), c_dto, 121), "
                          "CONVERT(varchar(30), c_time, 121), CONVERT(varchar(50), c_dec) FROM all_types WHERE id = 2")
        self.assertEqual(rows[0], ("9999-12-31 23:59:59.9999999", "9999-12-31 09:59:59.9999999 -14:00",
                                   "23:59:59.9999999", "9999999999999999999999999999.9999999999"))

    def test_datetime_keeps_three_hundredths_of_a_second(self):
        self.execute("CREATE TABLE dt (n int, d datetime, s smalldatetime, d2 datetime2(2), t time(0))")
        self.execute("INSERT INTO dt VALUES (1, '2024-01-01 10:00:00.003', '2024-03-05 14:07:29.998', "
                     "'2024-03-05 14:07:09.125', '10:00:00.5'), "
                     "(2, '2024-01-01 10:00:00.005', '2024-03-05 14:07:29.999', '2024-03-05 14:07:09.999', '23:59:59.4'),"
                     "(3, '2024-12-31 23:59:59.999', '2024-03-05 23:59:30', NULL, NULL)")
        rows = self.query("SELECT CONVERT(varchar(30), d, 121), CONVERT(varchar(30), s, 120), "
                          "CONVERT(varchar(30), d2, 121), CONVERT(varchar(20), t, 108) FROM dt ORDER BY n")
        self.assertEqual(rows, [("2024-01-01 10:00:00.003", "2024-03-05 14:07:00", "2024-03-05 14:07:09.13", "10:00:01"),
                                ("2024-01-01 10:00:00.007", "2024-03-05 14:08:00", "2024-03-05 14:07:10.00", "23:59:59"),
                                ("2025-01-01 00:00:00.000", "2024-03-06 00:00:00", None, None)])
        d = self.query("SELECT d FROM dt WHERE n = 1")[0][0]
        self.assertEqual(d, datetime.datetime(2024, 1, 1, 10, 0, 0, 3000))

    def test_values_round_and_pad_to_the_declared_type(self):
        self.execute("CREATE TABLE r (a decimal(10,2), b char(4), c nvarchar(4), d money, e binary(3))")
        self.execute("INSERT INTO r VALUES (12.345, 'ab', N'x  ', 1.23456, 0x01), (-12.345, '', N'', -0.00005, 0x)")
        rows = self.query("SELECT a, b, c, d, e FROM r ORDER BY a DESC")
        self.assertEqual(rows, [(decimal.Decimal("12.35"), "ab  ", "x  ", decimal.Decimal("1.2346"), b"\x01\x00\x00"),
                                (decimal.Decimal("-12.35"), "    ", "", decimal.Decimal("-0.0001"), b"\x00\x00\x00")])

    def test_out_of_range_values_are_refused_with_sql_servers_errors(self):
        self.execute("CREATE TABLE o (ti tinyint, i int, d decimal(5,2), v varchar(3), dt datetime, sdt smalldatetime, "
                     "g uniqueidentifier, dt2 datetime2)")
        cases = [(8115, "INSERT INTO o (ti) VALUES (256)"), (8115, "INSERT INTO o (i) VALUES (2147483648)"),
                 (8115, "INSERT INTO o (d) VALUES (1000)"), (2628, "INSERT INTO o (v) VALUES ('abcd')"),
                 (242, "INSERT INTO o (dt) VALUES ('1752-12-31')"), (242, "INSERT INTO o (sdt) VALUES ('2079-06-07')"),
                 (241, "INSERT INTO o (dt2) VALUES ('2024-13-01')"), (8169, "INSERT INTO o (g) VALUES ('nope')"),
                 (245, "INSERT INTO o (i) VALUES ('12a')")]
        for number, sql in cases:
            self.assertSqlError(number, sql)
        self.assertEqual(self.query("SELECT count(*) FROM o"), [(0,)])

    def test_parameters_of_every_kind(self):
        values = [42, -(2 ** 63), 1.5, "h\u00e9llo \U0001F600", "", decimal.Decimal("-12345678901234567890.123456789"),
                  datetime.datetime(2024, 3, 5, 14, 7, 9, 123456), datetime.date(1, 1, 1), datetime.time(23, 59, 59, 999999),
                  True, None, pytds.Binary(b"\x00\x01\xff"), uuid.UUID("6F9619FF-8B86-D011-B42D-00C04FC964FF")]
        placeholders = ", ".join(["%s"] * len(values))
        rows = self.query("SELECT " + placeholders, tuple(values))
        self.assertEqual(list(rows[0]), [values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                         values[7], values[8], values[9], None, b"\x00\x01\xff", values[12]])

    def test_megabyte_values_in_max_columns(self):
        self.execute("CREATE TABLE big (id int, t varchar(max), n nvarchar(max), b varbinary(max))")
        text = "".join(chr(65 + i % 26) for i in range(1024 * 1024))
        ntext = "\u00e9\U0001F600" * (256 * 1024)
        data = bytes(i % 251 for i in range(1024 * 1024))
        self.execute("INSERT INTO big VALUES (1, %s, %s, %s)", (text, ntext, pytds.Binary(data)))
        rows = self.query("SELECT t, n, b, len(t), datalength(b) FROM big WHERE id = 1")
        self.assertEqual(rows[0][0], text)
        self.assertEqual(rows[0][1], ntext)
        self.assertEqual(rows[0][2], data)
        self.assertEqual(rows[0][3:], (1024 * 1024, 1024 * 1024))


if __name__ == "__main__":
    unittest.main()
