"""The server process: start-up scripts as SQL Server's scripting tools write them, failing
scripts, shutdown on SIGTERM, clients that insist on encryption, attention, and abuse."""

import os
import random
import struct
import tempfile
import time
import unittest

import pytds

from raw_tds import (RawClient, batch_payload, done_tokens, login7_payload, packet, prelogin_payload,
                     rpc_executesql_payload)
from tds_support import FreeTds, PrivateServer, address, connect, unique_name

GENERATED_SCRIPT = """USE [master]
GO
/****** Object:  Database [ShopDemo]    Script Date: 3/5/2024 2:07:09 PM ******/
IF EXISTS (SELECT name FROM sys.databases WHERE name = N'ShopDemo')
BEGIN
ALTER DATABASE [ShopDemo] SET SINGLE_USER WITH ROLLBACK IMMEDIATE
DROP DATABASE [ShopDemo]
END
GO
CREATE DATABASE [ShopDemo]
 CONTAINMENT = NONE
 ON  PRIMARY
( NAME = N'ShopDemo', FILENAME = N'/var/opt/mssql/data/ShopDemo.mdf' , SIZE = 8192KB , FILEGROWTH = 65536KB )
 LOG ON
( NAME = N'ShopDemo_log', FILENAME = N'/var/opt/mssql/data/ShopDemo_log.ldf' , SIZE = 8192KB , FILEGROWTH = 65536KB )
 WITH CATALOG_COLLATION = DATABASE_DEFAULT
GO
ALTER DATABASE [ShopDemo] SET COMPATIBILITY_LEVEL = 150
GO
IF (1 = FULLTEXTSERVICEPROPERTY('IsFullTextInstalled'))
begin
EXEC [ShopDemo].[dbo].[sp_fulltext_database] @action = 'enable'
end
GO
ALTER DATABASE [ShopDemo] SET ANSI_NULL_DEFAULT OFF 
GO
ALTER DATABASE [ShopDemo] SET RECOVERY FULL 
GO
USE [ShopDemo]
GO
SET ANSI_NULLS ON
GO
SET QUOTED_IDENTIFIER ON
GO
CREATE TABLE [dbo].[Customers](
\t[CustomerId] [int] IDENTITY(1,1) NOT NULL,
\t[Name] [nvarchar](100) NOT NULL,
\t[Email] [varchar](200) NULL,
\t[Created] [datetime] NOT NULL,
 CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED 
(
\t[CustomerId] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON, OPTIMIZE_FOR_SEQUENTIAL_KEY = OFF) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[Orders](
\t[OrderId] [bigint] IDENTITY(1000,1) NOT NULL,
\t[CustomerId] [int] NOT NULL,
\t[Total] [decimal](10, 2) NOT NULL,
\t[Note] [nvarchar](max) NULL,
 CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderId] ASC) ON [PRIMARY]
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
SET IDENTITY_INSERT [dbo].[Customers] ON 
GO
INSERT [dbo].[Customers] ([CustomerId], [Name], [Email], [Created]) VALUES (1, N'Zo\u00eb \U0001F600', N'zoe@example.com', CAST(N'2024-01-05T10:30:00.000' AS DateTime))
INSERT [dbo].[Customers] ([CustomerId], [Name], [Email], [Created]) VALUES (2, N'O''Brien', NULL, CAST(N'2024-01-06T00:00:00.003' AS DateTime))
GO
SET IDENTITY_INSERT [dbo].[Customers] OFF
GO
{orders}
GO
CREATE NONCLUSTERED INDEX [IX_Orders_Customer] ON [dbo].[Orders]
(
\t[CustomerId] ASC
)
INCLUDE([Total]) WITH (PAD_INDEX = OFF, SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF, ONLINE = OFF) ON [PRIMARY]
GO
ALTER TABLE [dbo].[Customers] ADD  CONSTRAINT [DF_Customers_Created]  DEFAULT (getdate()) FOR [Created]
GO
ALTER TABLE [dbo].[Orders] ADD  DEFAULT ((0)) FOR [Total]
GO
ALTER TABLE [dbo].[Orders]  WITH CHECK ADD  CONSTRAINT [FK_Orders_Customers] FOREIGN KEY([CustomerId])
REFERENCES [dbo].[Customers] ([CustomerId])
GO
ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [FK_Orders_Customers]
GO
USE [master]
GO
ALTER DATABASE [ShopDemo] SET  READ_WRITE 
GO
"""


def write_script(text):
    f = tempfile.NamedTemporaryFile("w", suffix=".sql", delete=False, encoding="utf-8")
    f.write(text)
    f.close()
    return f.name


class StartUpScriptTest(unittest.TestCase):
    def test_a_generated_script_runs_before_ready(self):
        orders = "\n".join("INSERT [dbo].[Orders] ([CustomerId], [Total], [Note]) VALUES (%d, CAST(%d.%02d AS Decimal(10, 2)), "
                           "N'order %d')" % (1 + i % 2, i, i % 100, i) for i in range(3000))
        path = write_script(GENERATED_SCRIPT.replace("{orders}", orders))
        server = PrivateServer(scripts=[path])
        try:
            self.assertEqual(server.ready_line, "ready")
            with server.connect(database="ShopDemo") as conn:
                cur = conn.cursor()
                cur.execute("SELECT count(*), min(OrderId), max(OrderId), sum(Total) FROM dbo.Orders")
                self.assertEqual(cur.fetchone()[:3], (3000, 1000, 3999))
                cur.execute("SELECT Name, CONVERT(varchar(30), Created, 121) FROM dbo.Customers ORDER BY CustomerId")
                self.assertEqual(cur.fetchall(), [("Zo\u00eb \U0001F600", "2024-01-05 10:30:00.000"),
                                                  ("O'Brien", "2024-01-06 00:00:00.003")])
                cur.execute("SELECT COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Orders' AND COLUMN_NAME = 'Total'")
                self.assertEqual(cur.fetchone(), ("((0))",))
                cur.execute("INSERT INTO dbo.Customers (Name) VALUES (N'new'); SELECT SCOPE_IDENTITY()")
                cur.nextset()
                self.assertEqual(int(cur.fetchone()[0]), 3)
        finally:
            code, err = server.stop()
            os.unlink(path)
        self.assertEqual(code, 0, err)

    def test_line_breaks_inside_literals_keep_their_characters(self):
        # A script saved with CR LF line ends: a literal spanning lines keeps CR LF, one with a bare
        # LF or a bare CR keeps that, and the GO lines still separate the batches.
        text = ("CREATE TABLE dbo.Notes (id int, note nvarchar(100))\r\nGO\r\n"
                "INSERT dbo.Notes VALUES (1, N'line1\r\nline2'), (2, N'a\nb'), (3, N'c\rd')\r\n"
                "GO\r\n")
        f = tempfile.NamedTemporaryFile("wb", suffix=".sql", delete=False)
        f.write(text.encode("utf-8"))
        f.close()
        server = PrivateServer(scripts=[f.name])
        try:
            self.assertEqual(server.ready_line, "ready")
            with server.connect(database="master") as conn:
                cur = conn.cursor()
                cur.execute("SELECT id, note FROM dbo.Notes ORDER BY id")
                self.assertEqual(cur.fetchall(), [(1, "line1\r\nline2"), (2, "a\nb"), (3, "c\rd")])
        finally:
            code, err = server.stop()
            os.unlink(f.name)
        self.assertEqual(code, 0, err)

    def test_a_failing_script_stops_the_server_with_the_statement_and_the_error(self):
        path = write_script("CREATE TABLE t (a int)\nGO\nINSERT INTO t VALUES (1)\nINSERT INTO missing_table VALUES (2)\nGO\n")
        server = PrivateServer(scripts=[path])
        code = server.process.wait(timeout=30)
        err = server.process.stderr.read()
        server.process.stdout.close()
        server.process.stderr.close()
        os.unlink(path)
        self.assertNotEqual(code, 0)
        self.assertEqual(server.ready_line, "")
        self.assertIn("INSERT INTO missing_table VALUES (2)", err)
        self.assertIn("Msg 208", err)
        self.assertIn("Invalid object name 'missing_table'.", err)


class ProcessTest(unittest.TestCase):
    def test_sigterm_stops_the_server_with_connections_open(self):
        server = PrivateServer()
        conn = server.connect()
        conn.cursor().execute("SELECT 1")
        code, err = server.stop()  # fails when the server does not stop at all
        self.assertEqual(code, 0, err)

    def test_a_client_that_insists_on_encryption_is_refused_and_others_go_on(self):
        server = PrivateServer()
        try:
            tools = FreeTds("7.4", port=server.port)
            with open(os.path.join(tools.folder, "freetds.conf"), "a") as f:
                f.write("\tencryption = require\n")
            result = tools.run(["tsql", "-S", "qm", "-U", server.user, "-P", server.password], input_text="SELECT 1\ngo\nexit\n")
            tools.close()
            self.assertNotIn("(1 row affected)", result.stdout)
            with server.connect() as conn:
                cur = conn.cursor()
                cur.execute("SELECT 2")
                self.assertEqual(cur.fetchone(), (2,))
        finally:
            code, err = server.stop()
        self.assertIn("encryption", err)


class WireTest(unittest.TestCase):
    def setUp(self):
        self.host, self.port, self.user, self.password = address()

    def logged_in(self):
        client = RawClient(self.port)
        kind, payload = client.login(self.user, self.password)
        self.assertEqual(kind, 4)
        self.assertIn(b"\xad", payload)  # LOGINACK
        return client

    def test_attention_cancels_a_long_result(self):
        client = self.logged_in()
        try:
            client.batch("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000000) "
                         "SELECT i, REPLICATE('x', 100) FROM n")
            self.assertEqual(len(client.sock.recv(4096)) > 0, True)
            client.attention()
            # Packets keep coming until the DONE that acknowledges the attention.
            deadline = time.monotonic() + 30
            acknowledged = False
            while time.monotonic() < deadline and not acknowledged:
                message = client.read_message()
                self.assertIsNotNone(message)
                acknowledged = any(status & 0x20 for status in done_tokens(message[1]))
            self.assertTrue(acknowledged)
            client.batch("SELECT 1")
            kind, payload = client.read_message()
            self.assertEqual(done_tokens(payload)[-1] & 0x22, 0)
        finally:
            client.close()

    def test_attention_stops_a_statement_that_has_not_produced_rows_yet(self):
        client = self.logged_in()
        try:
            client.batch("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000000) "
                         "SELECT i FROM n ORDER BY i DESC")
            time.sleep(0.5)
            client.attention()
            # Without the attention this read would wait for a sort of 200 million rows.
            message = client.read_message()
            self.assertIsNotNone(message)
            self.assertTrue(done_tokens(message[1])[-1] & 0x20)
        finally:
            client.close()

    def test_several_rpc_calls_in_one_request(self):
        client = self.logged_in()
        try:
            client.send(packet(3, rpc_executesql_payload("SELECT N'first'", "SELECT N'second'")))
            kind, payload = client.read_message()
            self.assertNotIn(b"\xaa", payload[:1])
            self.assertIn("first".encode("utf-16-le"), payload)
            self.assertIn("second".encode("utf-16-le"), payload)
            statuses = done_tokens(payload)
            self.assertEqual(statuses[-1] & 0x03, 0)  # the last DONEPROC ends the response without error
            self.assertEqual(payload.count(b"\xfe\x01\x00") + payload.count(b"\xfe\x00\x00"), 2)
        finally:
            client.close()

    def test_large_results_are_split_into_packets_of_the_negotiated_size(self):
        client = self.logged_in()
        try:
            client.batch("SELECT REPLICATE(CAST('x' AS varchar(max)), 100000)")
            sizes = []
            while True:
                header = client._read(8)
                length = struct.unpack(">H", header[2:4])[0]
                sizes.append(length)
                client._read(length - 8)
                if header[1] & 1:
                    break
            self.assertGreater(len(sizes), 3)
            self.assertTrue(all(s == 4096 for s in sizes[:-1]))
        finally:
            client.close()

    def test_malformed_and_random_input_never_stops_the_server(self):
        rng = random.Random(20240305)
        valid = [packet(1, batch_payload("SELECT 1, N'x', CAST(1.5 AS decimal(5,2))")),
                 packet(3, struct.pack("<IIHQI", 22, 18, 2, 0, 1) + b"\xff\xff\x0a\x00\x00\x00" +
                        b"\x00\x00\xe7\x40\x00\x09\x04\xd0\x00\x34\x10\x00" + "SELECT 1".encode("utf-16-le")),
                 packet(14, struct.pack("<IIHQI", 22, 18, 2, 0, 1) + b"\x05\x00\x00\x00"),
                 packet(7, b"\x81\x01\x00\x00\x00\x00\x00\x09\x00\x26\x04\x01a\x00\xd1\x04\x07\x00\x00\x00"
                           b"\xfd\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00")]
        for round_ in range(150):
            try:
                client = RawClient(self.port, timeout=5)
            except OSError:
                self.fail("the server stopped accepting connections in round %d" % round_)
            try:
                mode = round_ % 5
                if mode == 0:
                    client.send(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 600))))
                elif mode == 1:
                    client.send(packet(18, prelogin_payload())[:rng.randrange(1, 20)])
                elif mode == 2:
                    login = bytearray(packet(16, login7_payload(self.user, self.password)))
                    for _ in range(rng.randrange(1, 8)):
                        login[rng.randrange(8, len(login))] = rng.randrange(256)
                    client.send(packet(18, prelogin_payload()))
                    client.read_message()
                    client.send(bytes(login))
                else:
                    client.login(self.user, self.password)
                    data = bytearray(rng.choice(valid))
                    for _ in range(rng.randrange(1, 6)):
                        data[rng.randrange(len(data))] = rng.randrange(256)
                    if mode == 4:
                        data = data[:rng.randrange(8, len(data))] + bytes([0xFF] * rng.randrange(0, 40))
                        data[2:4] = struct.pack(">H", rng.choice([8, len(data), 65535]))
                    client.send(bytes(data))
                client.sock.settimeout(0.3)
                try:
                    while client.read_message() is not None:
                        pass
                except OSError:
                    pass
            finally:
                client.close()
        with connect() as conn:
            cur = conn.cursor()
            cur.execute("SELECT 42")
            self.assertEqual(cur.fetchone(), (42,))


if __name__ == "__main__":
    unittest.main()
