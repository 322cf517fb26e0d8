"""The catalog answers the statements Quillmoor sends, word for word, as SQL Server does, and
what a dictionary of keys, identities and indexes needs as SQL Server 2019 answers it."""

import unittest

import pytds

from tds_support import DatabaseTestCase

SCHEMA = """
CREATE SCHEMA sales
CREATE TABLE [sales].[Orders] (
  [OrderId] int IDENTITY(1,1) NOT NULL,
  [Region] char(10) NOT NULL,
  [Customer] nvarchar(100) NULL CONSTRAINT [DF_Orders_Customer] DEFAULT (N'none'),
  [Notes] nvarchar(max) NULL,
  [Picture] varbinary(max) NULL,
  [Legacy] text NULL,
  [Amount] decimal(18,2) NOT NULL DEFAULT ((0)),
  [Qty] int NULL DEFAULT 0,
  [Flag] bit NOT NULL DEFAULT ((1)),
  [Created] datetime NULL DEFAULT (getdate()),
  [Owner] varchar(20) NULL DEFAULT ('O''Brien'),
  [Code] varchar(10) NULL, [A] int NULL, [B] int NULL, [C] int NULL,
  CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([Region] ASC, [OrderId] ASC)
)
CREATE UNIQUE NONCLUSTERED INDEX [UX_Orders_Code] ON [sales].[Orders] ([Code])
CREATE NONCLUSTERED INDEX [IX_Orders_A_B] ON [sales].[Orders] ([A], [B]) INCLUDE ([Notes])
CREATE UNIQUE INDEX [UX_Orders_B_C] ON [sales].[Orders] ([B], [C])
CREATE TABLE [sales].[Lines] ([LineId] int NOT NULL, [Region] char(10) NOT NULL, [OrderId] int NOT NULL)
ALTER TABLE [sales].[Lines] ADD CONSTRAINT [PK_Lines] PRIMARY KEY ([LineId])
ALTER TABLE [sales].[Lines] ADD CONSTRAINT [DF_Lines_Region] DEFAULT ('EU') FOR [Region]
ALTER TABLE [sales].[Lines] WITH CHECK ADD CONSTRAINT [FK_Lines_Orders] FOREIGN KEY ([Region], [OrderId])
  REFERENCES [sales].[Orders] ([Region], [OrderId])
EXEC('CREATE VIEW [sales].[BigOrders] AS SELECT OrderId, Amount FROM sales.Orders WHERE Amount > 100')
"""


class CatalogTest(DatabaseTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with cls.connect(cls) as conn:
            conn.cursor().execute(SCHEMA)

    def test_columns_with_types_nullability_and_defaults(self):
        rows = self.query("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                          "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='sales' and "
                          "TABLE_NAME ='Orders'")
        self.assertEqual(rows[:11], [
            ("OrderId", "int", None, "NO", 10, 0, None),
            ("Region", "char", None, "NO", None, None, 10),
            ("Customer", "nvarchar", "(N'none')", "YES", None, None, 100),
            ("Notes", "nvarchar", None, "YES", None, None, -1),
            ("Picture", "varbinary", None, "YES", None, None, -1),
            ("Legacy", "text", None, "YES", None, None, 2147483647),
            ("Amount", "decimal", "((0))", "NO", 18, 2, None),
            ("Qty", "int", "((0))", "YES", 10, 0, None),
            ("Flag", "bit", "((1))", "NO", None, None, None),
            ("Created", "datetime", "(getdate())", "YES", None, None, None),
            ("Owner", "varchar", "('O''Brien')", "YES", None, None, 20)])
        rows = self.query("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH "
                          "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='sales' and TABLE_NAME ='Lines'")
        self.assertEqual(rows, [("LineId", "int", 10, 0, None), ("Region", "char", None, None, 10),
                                ("OrderId", "int", 10, 0, None)])
        self.assertEqual(self.query("SELECT ORDINAL_POSITION FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Lines' "
                                    "AND COLUMN_NAME = 'OrderId'"), [(3,)])
        self.assertEqual(self.query("SELECT COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Lines' "
                                    "AND COLUMN_NAME = 'Region'"), [("('EU')",)])

    def test_indexes_as_the_dictionary_reads_them(self):
        sql = ("select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] as ColumnName "
               "from sys.indexes i  join sys.objects o on i.object_id = o.object_id join sys.schemas s on "
               "s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and ic.index_id = "
               "i.index_id join sys.columns co on co.object_id = i.object_id  and co.column_id = ic.column_id where "
               "ic.is_included_column = 0 and s.name='sales' and o.name='Orders'")
        rows = sorted(self.query(sql), key=lambda r: (r[2], r[4]))
        self.assertEqual(rows, [
            (False, False, "IX_Orders_A_B", "Orders", "A"), (False, False, "IX_Orders_A_B", "Orders", "B"),
            (True, True, "PK_Orders", "Orders", "OrderId"), (True, True, "PK_Orders", "Orders", "Region"),
            (True, False, "UX_Orders_B_C", "Orders", "B"), (True, False, "UX_Orders_B_C", "Orders", "C"),
            (True, False, "UX_Orders_Code", "Orders", "Code")])
        included = self.query("SELECT c.name FROM sys.index_columns ic JOIN sys.columns c ON c.object_id = ic.object_id "
                              "AND c.column_id = ic.column_id JOIN sys.indexes i ON i.object_id = ic.object_id AND "
                              "i.index_id = ic.index_id WHERE i.name = 'IX_Orders_A_B' AND ic.is_included_column = 1")
        self.assertEqual(included, [("Notes",)])
        kinds = self.query("SELECT name, type_desc FROM sys.indexes WHERE object_id = OBJECT_ID('sales.Orders') ORDER BY index_id")
        self.assertEqual(kinds[0], ("PK_Orders", "CLUSTERED"))

    def test_identity_columns_by_each_query_the_product_sends(self):
        self.assertEqual(self.query(
            "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = c.object_id join "
            "sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and s.name='sales' and o.name='Orders'"),
            [("OrderId",)])
        self.assertEqual(self.query(
            "select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on o.object_id = "
            "c.object_id join sys.schemas s on s.schema_id = o.schema_id and s.name='sales' and o.name='Orders'"),
            [("OrderId",)])
        self.assertEqual(self.query(
            "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = 'dbo' and TABLE_NAME='Orders' "
            "and COLUMNPROPERTY(object_id(TABLE_NAME), COLUMN_NAME, 'IsIdentity') = 1 "), [])
        # The writer's fallback names the table by its quoted parts, so quotes and brackets in the
        # names find it.
        self.execute("CREATE TABLE [dbo].[Id]]'s] ([Key]]1] int IDENTITY(1,1) NOT NULL, v int NULL)")
        try:
            self.assertEqual(self.query(
                "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = N'dbo' and "
                "TABLE_NAME=N'Id]''s' and COLUMNPROPERTY(object_id(QUOTENAME(TABLE_SCHEMA) + '.' + "
                "QUOTENAME(TABLE_NAME)), COLUMN_NAME, 'IsIdentity') = 1 "), [("Key]1",)])
        finally:
            self.execute("DROP TABLE [dbo].[Id]]'s]")
        self.assertEqual(self.query("SELECT QUOTENAME(N'a]b'), QUOTENAME(N'x\"y', '\"'), QUOTENAME(N'q', N'x'), "
                                    "QUOTENAME(NULL), QUOTENAME(REPLICATE(N'n', 129))"),
                         [("[a]]b]", '"x""y"', None, None, None)])
        self.assertEqual(self.query(
            "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = 'sales' and TABLE_NAME='Orders' "
            "and COLUMNPROPERTY(object_id(TABLE_SCHEMA + '.' + TABLE_NAME), COLUMN_NAME, 'IsIdentity') = 1 "),
            [("OrderId",)])
        self.assertEqual(self.query("SELECT seed_value, increment_value FROM sys.identity_columns WHERE name = 'OrderId'"),
                         [(1, 1)])

    def test_databases_schemas_tables_and_views(self):
        self.assertIn((self.database,), self.query("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases"))
        self.assertEqual(self.query("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'"),
                         [("dbo",), ("guest",), ("INFORMATION_SCHEMA",), ("sys",), ("sales",)])
        self.assertEqual(sorted(self.query("SELECT TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES WHERE "
                                           "TABLE_CATALOG = db_name() AND TABLE_SCHEMA = 'sales'")),
                         [("BigOrders", "VIEW"), ("Lines", "BASE TABLE"), ("Orders", "BASE TABLE")])
        self.assertEqual(self.query("SELECT v.name FROM sys.views v JOIN sys.schemas s ON s.schema_id = v.schema_id"),
                         [("BigOrders",)])
        self.assertEqual(sorted(self.query("SELECT name FROM sys.tables")), [("Lines",), ("Orders",)])
        self.assertEqual(self.query("SELECT name, type FROM sys.objects WHERE parent_object_id = OBJECT_ID('sales.Lines') "
                                    "AND type = 'F'"), [("FK_Lines_Orders", "F ")])
        self.assertEqual(self.query("SELECT count(*) FROM sys.types WHERE name IN ('int', 'nvarchar', 'datetime2', 'sysname')"),
                         [(4,)])

    def test_fixed_statements_of_the_dictionary(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("select * from [sales].[Orders] where 1=0")
            self.assertEqual([d[0] for d in cur.description][:3], ["OrderId", "Region", "Customer"])
            self.assertEqual(cur.fetchall(), [])
            cur.execute("SET NOCOUNT ON; INSERT INTO [sales].[Orders] ([Region], [Amount], [Code]) VALUES ('EU', 150, 'x')")
            cur.execute("select top 10 * from [sales].[Orders]")
            row = cur.fetchone()
            self.assertEqual((row[1], row[2], row[6], row[8], row[10]), ("EU        ", "none", 150, True, "O'Brien"))
            cur.execute("select count(1) from (select * from [sales].[Orders]) a")
            self.assertEqual(cur.fetchone(), (1,))
            cur.execute("select OrderId, Amount from [sales].[BigOrders]")
            self.assertEqual(len(cur.fetchall()), 1)

    def test_foreign_keys_are_enforced_and_block_truncate(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("SET NOCOUNT ON; DELETE FROM sales.Lines; DELETE FROM sales.Orders; "
                        "INSERT INTO sales.Orders (Region, Code) VALUES ('NA', 'k')")
            cur.execute("SELECT OrderId FROM sales.Orders")
            order = cur.fetchone()[0]
        self.assertSqlError(547, "INSERT INTO sales.Lines (LineId, Region, OrderId) VALUES (1, 'NA', -5)")
        self.execute("INSERT INTO sales.Lines (LineId, Region, OrderId) VALUES (1, 'NA', %d)" % order)
        self.assertSqlError(547, "DELETE FROM sales.Orders")
        self.assertSqlError(547, "UPDATE sales.Orders SET Region = 'XX'")
        self.assertSqlError(547, "UPDATE sales.Lines SET OrderId = -1")
        self.execute("UPDATE sales.Orders SET Code = 'k2'")
        self.assertSqlError(4712, "TRUNCATE TABLE sales.Orders")
        self.execute("TRUNCATE TABLE sales.Lines")
        self.assertEqual(self.query("SELECT count(*) FROM sales.Lines"), [(0,)])


KEYS = """
CREATE TABLE regions (code char(2) NOT NULL, country char(2) NOT NULL, name nvarchar(40),
  CONSTRAINT PK_regions PRIMARY KEY (country, code))
CREATE TABLE depots (depot_id int IDENTITY(100, 5) NOT NULL CONSTRAINT PK_depots PRIMARY KEY,
  country char(2) NULL, region char(2) NULL, tag varchar(10) NULL, status char(1) NOT NULL DEFAULT 'A',
  CONSTRAINT FK_depots_regions FOREIGN KEY (country, region) REFERENCES regions (country, code)
    ON DELETE SET NULL ON UPDATE CASCADE)
CREATE UNIQUE INDEX UX_depots_tag ON depots (tag) WHERE tag IS NOT NULL
CREATE INDEX IX_depots_status ON depots (status DESC, depot_id) INCLUDE (tag) WHERE status = 'A' AND depot_id > 100
CREATE TABLE labels (label varchar(10) NOT NULL)
CREATE UNIQUE INDEX UX_labels ON labels (label)
CREATE TABLE bins (bin_id bigint IDENTITY(-1, -1) NOT NULL, depot_id int NOT NULL DEFAULT 100, depot_tag varchar(10),
  CONSTRAINT PK_bins PRIMARY KEY (bin_id DESC),
  CONSTRAINT FK_bins_depots FOREIGN KEY (depot_id) REFERENCES depots ON DELETE SET DEFAULT,
  CONSTRAINT FK_bins_tag FOREIGN KEY (depot_tag) REFERENCES labels (label))
"""


class KeysIdentitiesAndIndexesTest(DatabaseTestCase):
    """Foreign keys with their columns and actions, identity seeds and increments, key sort
    order and filtered indexes, as the catalog views of SQL Server 2019 give them."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with cls.connect(cls) as conn:
            conn.cursor().execute(KEYS)

    def test_foreign_keys_with_columns_and_actions(self):
        self.assertEqual(self.query(
            "SELECT f.name, OBJECT_NAME(f.parent_object_id), OBJECT_NAME(f.referenced_object_id), i.name, "
            "f.delete_referential_action, f.delete_referential_action_desc, f.update_referential_action, "
            "f.update_referential_action_desc, f.is_disabled, f.is_not_trusted FROM sys.foreign_keys f "
            "JOIN sys.indexes i ON i.object_id = f.referenced_object_id AND i.index_id = f.key_index_id ORDER BY f.name"), [
            ("FK_bins_depots", "bins", "depots", "PK_depots", 3, "SET_DEFAULT", 0, "NO_ACTION", False, False),
            ("FK_bins_tag", "bins", "labels", "UX_labels", 0, "NO_ACTION", 0, "NO_ACTION", False, False),
            ("FK_depots_regions", "depots", "regions", "PK_regions", 2, "SET_NULL", 1, "CASCADE", False, False)])
        self.assertEqual(self.query(
            "SELECT OBJECT_NAME(fc.constraint_object_id), fc.constraint_column_id, COL_NAME(fc.parent_object_id, "
            "fc.parent_column_id), COL_NAME(fc.referenced_object_id, fc.referenced_column_id) "
            "FROM sys.foreign_key_columns fc ORDER BY 1, 2"), [
            ("FK_bins_depots", 1, "depot_id", "depot_id"), ("FK_bins_tag", 1, "depot_tag", "label"),
            ("FK_depots_regions", 1, "country", "country"), ("FK_depots_regions", 2, "region", "code")])
        self.assertEqual(self.query(
            "SELECT CONSTRAINT_NAME, UNIQUE_CONSTRAINT_SCHEMA, UNIQUE_CONSTRAINT_NAME, MATCH_OPTION, UPDATE_RULE, "
            "DELETE_RULE FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS ORDER BY CONSTRAINT_NAME"), [
            ("FK_bins_depots", "dbo", "PK_depots", "SIMPLE", "NO ACTION", "SET DEFAULT"),
            ("FK_bins_tag", "dbo", "UX_labels", "SIMPLE", "NO ACTION", "NO ACTION"),
            ("FK_depots_regions", "dbo", "PK_regions", "SIMPLE", "CASCADE", "SET NULL")])
        # pgloader's join: each referencing column beside the referenced one, by position.
        self.assertEqual(self.query(
            "SELECT KCU1.CONSTRAINT_NAME, KCU1.COLUMN_NAME, KCU2.TABLE_NAME, KCU2.COLUMN_NAME "
            "FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS RC JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU1 "
            "ON KCU1.CONSTRAINT_CATALOG = RC.CONSTRAINT_CATALOG AND KCU1.CONSTRAINT_SCHEMA = RC.CONSTRAINT_SCHEMA "
            "AND KCU1.CONSTRAINT_NAME = RC.CONSTRAINT_NAME JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU2 "
            "ON KCU2.CONSTRAINT_CATALOG = RC.UNIQUE_CONSTRAINT_CATALOG AND KCU2.CONSTRAINT_SCHEMA = "
            "RC.UNIQUE_CONSTRAINT_SCHEMA AND KCU2.CONSTRAINT_NAME = RC.UNIQUE_CONSTRAINT_NAME "
            "WHERE KCU1.ORDINAL_POSITION = KCU2.ORDINAL_POSITION ORDER BY KCU1.CONSTRAINT_NAME, KCU1.ORDINAL_POSITION"), [
            ("FK_bins_depots", "depot_id", "depots", "depot_id"),
            ("FK_depots_regions", "country", "regions", "country"), ("FK_depots_regions", "region", "regions", "code")])
        # Only a key, a unique constraint or an unfiltered unique index can be referenced.
        for target in ["depots (status)", "depots (tag)"]:
            with self.subTest(target=target):
                self.assertSqlError(1776, "ALTER TABLE bins ADD CONSTRAINT FK_bins_other FOREIGN KEY (depot_tag) "
                                          "REFERENCES " + target)

    def test_actions_and_trust_are_kept(self):
        with self.connect() as conn:
            cur = conn.cursor()
            cur.execute("SET NOCOUNT ON DELETE FROM bins DELETE FROM labels DELETE FROM depots DELETE FROM regions "
                        "INSERT INTO regions VALUES ('WA', 'US', N'Washington'), ('OR', 'US', N'Oregon') "
                        "INSERT INTO depots (country, region, tag) VALUES ('US', 'WA', 'north'), ('US', 'OR', NULL), "
                        "('US', 'OR', NULL)")
            cur.execute("SELECT min(depot_id) FROM depots")
            first = cur.fetchone()[0]
            cur.execute("INSERT INTO labels VALUES ('north') "
                        "INSERT INTO bins (depot_id, depot_tag) VALUES (%d, 'north')" % (first + 5))
            cur.execute("UPDATE regions SET code = 'WN' WHERE code = 'WA'")  # ON UPDATE CASCADE
            cur.execute("DELETE FROM regions WHERE code = 'OR'")  # ON DELETE SET NULL: every column of the key
            cur.execute("SELECT tag, country, region FROM depots ORDER BY depot_id")
            self.assertEqual(cur.fetchall(), [("north", "US", "WN"), (None, None, None), (None, None, None)])
            cur.execute("DELETE FROM depots WHERE depot_id = %d" % (first + 5))  # ON DELETE SET DEFAULT (100)
            cur.execute("SELECT depot_id FROM bins")
            self.assertEqual(cur.fetchall(), [(100,)])
        # A key added WITH NOCHECK over orphans is not trusted; disabled, it lets orphans in.
        self.execute("ALTER TABLE bins NOCHECK CONSTRAINT FK_bins_depots")
        self.execute("INSERT INTO bins (depot_id) VALUES (999)")
        self.assertEqual(self.query("SELECT is_disabled, is_not_trusted FROM sys.foreign_keys "
                                    "WHERE name = 'FK_bins_depots'"), [(True, True)])
        self.assertSqlError(547, "ALTER TABLE bins WITH CHECK CHECK CONSTRAINT FK_bins_depots")
        self.execute("ALTER TABLE bins CHECK CONSTRAINT FK_bins_depots")
        self.assertEqual(self.query("SELECT is_disabled, is_not_trusted FROM sys.foreign_keys "
                                    "WHERE name = 'FK_bins_depots'"), [(False, True)])
        self.assertSqlError(547, "INSERT INTO bins (depot_id) VALUES (998)")
        self.execute("DELETE FROM bins WHERE depot_id = 999")
        self.execute("ALTER TABLE bins WITH CHECK CHECK CONSTRAINT FK_bins_depots")
        self.assertEqual(self.query("SELECT is_not_trusted FROM sys.foreign_keys WHERE name = 'FK_bins_depots'"),
                         [(False,)])

    def test_identity_seed_increment_and_current_value(self):
        self.execute("CREATE TABLE counters (n smallint IDENTITY(7, 3) NOT NULL, x int)")
        self.assertEqual(self.query(
            "SELECT OBJECT_NAME(object_id), name, seed_value, increment_value FROM sys.identity_columns "
            "WHERE OBJECT_NAME(object_id) IN ('depots', 'bins', 'counters') ORDER BY 1"),
            [("bins", "bin_id", -1, -1), ("counters", "n", 7, 3), ("depots", "depot_id", 100, 5)])
        # Before the first row SQL Server reports the seed as current and no last value.
        self.assertEqual(self.query("SELECT IDENT_SEED('counters'), IDENT_INCR('counters'), IDENT_CURRENT('counters'), "
                                    "IDENT_SEED('dbo.bins'), IDENT_INCR('bins'), IDENT_SEED('regions'), last_value "
                                    "FROM sys.identity_columns WHERE object_id = OBJECT_ID('counters')"),
                         [(7, 3, 7, -1, -1, None, None)])
        self.execute("INSERT INTO counters (x) VALUES (1), (2)")
        self.assertEqual(self.query("SELECT n FROM counters ORDER BY n"), [(7,), (10,)])
        self.assertEqual(self.query("SELECT IDENT_CURRENT('counters'), last_value FROM sys.identity_columns "
                                    "WHERE object_id = OBJECT_ID('counters')"), [(10, 10)])

    def test_index_key_order_included_columns_and_filters(self):
        self.assertEqual(self.query(
            "SELECT i.name, ic.key_ordinal, COL_NAME(ic.object_id, ic.column_id), ic.is_descending_key, "
            "ic.is_included_column FROM sys.indexes i JOIN sys.index_columns ic ON ic.object_id = i.object_id AND "
            "ic.index_id = i.index_id WHERE i.object_id IN (OBJECT_ID('depots'), OBJECT_ID('bins')) "
            "ORDER BY i.name, ic.index_column_id"), [
            ("IX_depots_status", 1, "status", True, False), ("IX_depots_status", 2, "depot_id", False, False),
            ("IX_depots_status", 0, "tag", False, True), ("PK_bins", 1, "bin_id", True, False),
            ("PK_depots", 1, "depot_id", False, False), ("UX_depots_tag", 1, "tag", False, False)])
        self.assertEqual(self.query(
            "SELECT name, is_unique, has_filter, filter_definition FROM sys.indexes "
            "WHERE object_id = OBJECT_ID('depots') ORDER BY index_id"), [
            ("PK_depots", True, False, None), ("UX_depots_tag", True, True, "([tag] IS NOT NULL)"),
            ("IX_depots_status", False, True, "([status]='A' AND [depot_id]>(100))")])

    def test_a_filtered_unique_index_binds_only_its_rows_even_after_a_rebuild(self):
        self.execute("CREATE TABLE badges (id int NOT NULL, code varchar(8) NULL, note varchar(10) NULL)")
        self.execute("CREATE UNIQUE INDEX UX_badges_code ON badges (code) WHERE code IS NOT NULL")
        self.execute("INSERT INTO badges VALUES (1, NULL, 'a'), (2, NULL, 'b'), (3, 'X1', 'c')")
        self.assertSqlError(2601, "INSERT INTO badges VALUES (4, 'X1', 'd')")
        self.execute("ALTER TABLE badges ALTER COLUMN note varchar(20) NULL")
        self.assertSqlError(2601, "INSERT INTO badges VALUES (5, 'X1', 'e')")
        self.execute("INSERT INTO badges VALUES (6, NULL, 'f')")
        self.assertEqual(self.query("SELECT filter_definition FROM sys.indexes WHERE name = 'UX_badges_code'"),
                         [("([code] IS NOT NULL)",)])

    def test_keys_still_hold_after_either_table_is_rebuilt(self):
        self.execute("CREATE TABLE owners (id int NOT NULL PRIMARY KEY, name varchar(10))")
        self.execute("CREATE TABLE pets (id int NOT NULL, owner int REFERENCES owners (id), "
                     "CONSTRAINT CK_pets_id CHECK (id > 0))")
        self.execute("INSERT INTO owners VALUES (1, 'a') INSERT INTO pets VALUES (1, 1)")
        self.execute("ALTER TABLE owners ALTER COLUMN name varchar(30)")
        self.execute("ALTER TABLE pets ADD nickname varchar(10) NULL")
        for sql in ["INSERT INTO pets (id, owner) VALUES (2, 7)", "DELETE FROM owners", "UPDATE owners SET id = 2",
                    "INSERT INTO pets (id, owner) VALUES (0, 1)"]:
            with self.subTest(sql=sql):
                self.assertSqlError(547, sql)


if __name__ == "__main__":
    unittest.main()
