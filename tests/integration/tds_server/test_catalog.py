"""The catalog answers the statements Quillmoor sends, word for word, as SQL Server does."""

import unittest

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


if __name__ == "__main__":
    unittest.main()
