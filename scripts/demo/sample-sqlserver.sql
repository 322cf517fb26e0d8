/* Quillmoor demo database: a small harbour chandlery with customers, products, orders and a
   large event log, plus one table that holds the hard cases of every common type.
   Written in the style of SQL Server's own scripting tools. */
IF EXISTS (SELECT name FROM master.dbo.sysdatabases WHERE name = N'QuillmoorDemo')
DROP DATABASE [QuillmoorDemo]
GO
CREATE DATABASE [QuillmoorDemo]
GO
ALTER DATABASE [QuillmoorDemo] SET RECOVERY SIMPLE
GO
USE [QuillmoorDemo]
GO
SET ANSI_NULLS ON
GO
SET QUOTED_IDENTIFIER ON
GO
CREATE SCHEMA [sales]
GO
CREATE SCHEMA [inventory]
GO

CREATE TABLE [dbo].[Customers](
	[CustomerID] [int] IDENTITY(1,1) NOT NULL,
	[Code] [nchar](5) NOT NULL,
	[Name] [nvarchar](100) NOT NULL,
	[City] [nvarchar](60) NULL,
	[Country] [nvarchar](40) NULL CONSTRAINT [DF_Customers_Country] DEFAULT (N'Nederland'),
	[CreditLimit] [decimal](12, 2) NOT NULL CONSTRAINT [DF_Customers_CreditLimit] DEFAULT ((0)),
	[CreatedAt] [datetime] NOT NULL CONSTRAINT [DF_Customers_CreatedAt] DEFAULT (getdate()),
	[IsActive] [bit] NOT NULL CONSTRAINT [DF_Customers_IsActive] DEFAULT ((1)),
	[Notes] [nvarchar](max) NULL,
 CONSTRAINT [PK_Customers] PRIMARY KEY CLUSTERED ([CustomerID] ASC)
)
GO
CREATE UNIQUE NONCLUSTERED INDEX [UX_Customers_Code] ON [dbo].[Customers] ([Code] ASC)
GO
CREATE NONCLUSTERED INDEX [IX_Customers_Country_City] ON [dbo].[Customers] ([Country] ASC, [City] ASC)
GO

CREATE TABLE [inventory].[Products](
	[ProductID] [int] IDENTITY(1,1) NOT NULL,
	[Sku] [varchar](20) NOT NULL,
	[Name] [nvarchar](200) NOT NULL,
	[UnitPrice] [money] NOT NULL,
	[WeightKg] [decimal](10, 3) NULL,
	[Rating] [real] NULL,
	[Density] [float] NULL,
	[Photo] [varbinary](max) NULL,
	[RowGuid] [uniqueidentifier] NOT NULL CONSTRAINT [DF_Products_RowGuid] DEFAULT (newid()),
	[Discontinued] [bit] NOT NULL CONSTRAINT [DF_Products_Discontinued] DEFAULT ((0)),
 CONSTRAINT [PK_Products] PRIMARY KEY CLUSTERED ([ProductID] ASC),
 CONSTRAINT [UQ_Products_Sku] UNIQUE NONCLUSTERED ([Sku] ASC)
)
GO

CREATE TABLE [sales].[Orders](
	[OrderID] [int] IDENTITY(1000,1) NOT NULL,
	[CustomerID] [int] NOT NULL,
	[OrderDate] [datetime2](7) NOT NULL,
	[ShippedAt] [datetimeoffset](7) NULL,
	[Freight] [smallmoney] NOT NULL CONSTRAINT [DF_Orders_Freight] DEFAULT ((0)),
	[Status] [tinyint] NOT NULL CONSTRAINT [DF_Orders_Status] DEFAULT ((0)),
	[ShipNote] [varchar](max) NULL,
 CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC)
)
GO
ALTER TABLE [sales].[Orders] WITH CHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY([CustomerID])
REFERENCES [dbo].[Customers] ([CustomerID])
GO
CREATE NONCLUSTERED INDEX [IX_Orders_Customer_Date] ON [sales].[Orders] ([CustomerID] ASC, [OrderDate] DESC)
GO

CREATE TABLE [sales].[Order Lines](
	[OrderID] [int] NOT NULL,
	[LineNo] [smallint] NOT NULL,
	[ProductID] [int] NOT NULL,
	[Quantity] [smallint] NOT NULL,
	[Price] [decimal](19, 4) NOT NULL,
	[Discount] [numeric](5, 4) NOT NULL CONSTRAINT [DF_OrderLines_Discount] DEFAULT ((0)),
 CONSTRAINT [PK_Order_Lines] PRIMARY KEY CLUSTERED ([OrderID] ASC, [LineNo] ASC)
)
GO
ALTER TABLE [sales].[Order Lines] WITH CHECK ADD CONSTRAINT [FK_OrderLines_Orders] FOREIGN KEY([OrderID])
REFERENCES [sales].[Orders] ([OrderID])
GO
ALTER TABLE [sales].[Order Lines] WITH CHECK ADD CONSTRAINT [FK_OrderLines_Products] FOREIGN KEY([ProductID])
REFERENCES [inventory].[Products] ([ProductID])
GO

CREATE TABLE [dbo].[TypeShowcase](
	[CaseID] [int] NOT NULL,
	[Label] [nvarchar](60) NOT NULL,
	[BitValue] [bit] NULL,
	[TinyValue] [tinyint] NULL,
	[SmallValue] [smallint] NULL,
	[IntValue] [int] NULL,
	[BigValue] [bigint] NULL,
	[Dec38] [decimal](38, 0) NULL,
	[Dec38s10] [decimal](38, 10) NULL,
	[MoneyValue] [money] NULL,
	[SmallMoneyValue] [smallmoney] NULL,
	[FloatValue] [float] NULL,
	[RealValue] [real] NULL,
	[CharValue] [char](10) NULL,
	[VarcharValue] [varchar](100) NULL,
	[NCharValue] [nchar](10) NULL,
	[NVarcharValue] [nvarchar](200) NULL,
	[NVarcharMax] [nvarchar](max) NULL,
	[TextValue] [text] NULL,
	[NTextValue] [ntext] NULL,
	[BinaryValue] [binary](4) NULL,
	[VarbinaryValue] [varbinary](50) NULL,
	[ImageValue] [image] NULL,
	[DateValue] [date] NULL,
	[TimeValue] [time](7) NULL,
	[DateTimeValue] [datetime] NULL,
	[DateTime2Value] [datetime2](7) NULL,
	[SmallDateTimeValue] [smalldatetime] NULL,
	[OffsetValue] [datetimeoffset](7) NULL,
	[GuidValue] [uniqueidentifier] NULL,
	[XmlValue] [xml] NULL,
 CONSTRAINT [PK_TypeShowcase] PRIMARY KEY CLUSTERED ([CaseID] ASC)
)
GO

CREATE TABLE [sales].[Events](
	[EventID] [bigint] IDENTITY(1,1) NOT NULL,
	[OrderID] [int] NOT NULL,
	[Kind] [varchar](20) NOT NULL,
	[At] [datetime2](3) NOT NULL,
	[Amount] [decimal](12, 2) NULL,
	[Payload] [nvarchar](200) NULL,
 CONSTRAINT [PK_Events] PRIMARY KEY CLUSTERED ([EventID] ASC)
)
GO
CREATE NONCLUSTERED INDEX [IX_Events_Kind] ON [sales].[Events] ([Kind] ASC) INCLUDE ([Amount])
GO

SET IDENTITY_INSERT [dbo].[Customers] ON
GO
INSERT [dbo].[Customers] ([CustomerID], [Code], [Name], [City], [Country], [CreditLimit], [CreatedAt], [IsActive], [Notes]) VALUES (1, N'HAVEN', N'Havenbedrijf De Vries', N'Rotterdam', N'Nederland', CAST(25000.00 AS Decimal(12, 2)), CAST(N'2019-03-04T08:15:30.003' AS DateTime), 1, N'Vaste klant sinds 2019')
INSERT [dbo].[Customers] ([CustomerID], [Code], [Name], [City], [Country], [CreditLimit], [CreatedAt], [IsActive], [Notes]) VALUES (2, N'OBRIE', N'O''Brien & Sons Chandlers', N'Cork', N'Éire', CAST(7500.50 AS Decimal(12, 2)), CAST(N'2020-11-30T23:59:59.997' AS DateTime), 1, N'Says "aye" to everything; pays on time')
INSERT [dbo].[Customers] ([CustomerID], [Code], [Name], [City], [Country], [CreditLimit], [CreatedAt], [IsActive], [Notes]) VALUES (3, N'KOBE1', N'神戸港マリン株式会社', N'神戸', N'日本', CAST(1200000.00 AS Decimal(12, 2)), CAST(N'2021-01-01T00:00:00.000' AS DateTime), 1, N'Contact: 山田太郎 ⚓ 🚢')
INSERT [dbo].[Customers] ([CustomerID], [Code], [Name], [City], [Country], [CreditLimit], [CreatedAt], [IsActive], [Notes]) VALUES (4, N'PIRAE', N'Ναυτιλιακή Πειραιώς Α.Ε.', N'Πειραιάς', N'Ελλάδα', CAST(0.00 AS Decimal(12, 2)), CAST(N'2022-06-15T12:00:00.007' AS DateTime), 0, NULL)
INSERT [dbo].[Customers] ([CustomerID], [Code], [Name], [City], [Country], [CreditLimit], [CreatedAt], [IsActive], [Notes]) VALUES (5, N'EMPTY', N'Anonymous Trader', NULL, N'', CAST(-1.00 AS Decimal(12, 2)), CAST(N'1753-01-01T00:00:00.000' AS DateTime), 1, N'')
GO
SET IDENTITY_INSERT [dbo].[Customers] OFF
GO

INSERT [inventory].[Products] ([Sku], [Name], [UnitPrice], [WeightKg], [Rating], [Density], [Photo], [RowGuid], [Discontinued]) VALUES ('ROPE-12', N'Mooring rope 12 mm, 50 m', 89.9500, CAST(6.250 AS Decimal(10, 3)), 4.5, 1.1399999999999999, 0x89504E470D0A1A0A, 'B3F1C0DE-0000-4A3B-9C1D-00000000ABCD', 0)
INSERT [inventory].[Products] ([Sku], [Name], [UnitPrice], [WeightKg], [Rating], [Density], [Photo], [RowGuid], [Discontinued]) VALUES ('ANCH-25', N'Anchor, galvanised 25 kg', 412.3456, CAST(25.000 AS Decimal(10, 3)), 3.75, 7.8500000000000005, NULL, 'C0FFEE00-1111-4222-8333-444455556666', 0)
INSERT [inventory].[Products] ([Sku], [Name], [UnitPrice], [WeightKg], [Rating], [Density], [Photo], [RowGuid], [Discontinued]) VALUES ('FLAG-NL', N'Ensign 🇳🇱 (vlag)', 0.0001, NULL, NULL, NULL, 0x, '00000000-0000-0000-0000-000000000001', 1)
INSERT [inventory].[Products] ([Sku], [Name], [UnitPrice], [WeightKg], [Rating], [Density], [Photo], [RowGuid], [Discontinued]) VALUES ('LAMP-3', N'Navigation lamp, 3 nm', 922337203685477.5807, CAST(1.005 AS Decimal(10, 3)), 1.17549435E-38, 2.2250738585072014E-308, 0x00FF00FF, 'FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', 0)
GO

SET IDENTITY_INSERT [sales].[Orders] ON
GO
INSERT [sales].[Orders] ([OrderID], [CustomerID], [OrderDate], [ShippedAt], [Freight], [Status], [ShipNote]) VALUES (1000, 1, CAST(N'2024-03-05T14:07:09.1234567' AS DateTime2), CAST(N'2024-03-06T09:30:00.0000001+01:00' AS DateTimeOffset), 12.5000, 2, 'Dock 7')
INSERT [sales].[Orders] ([OrderID], [CustomerID], [OrderDate], [ShippedAt], [Freight], [Status], [ShipNote]) VALUES (1001, 2, CAST(N'2024-02-29T23:59:59.9999999' AS DateTime2), CAST(N'2024-03-01T00:00:00.0000000-05:30' AS DateTimeOffset), 214748.3647, 3, '')
INSERT [sales].[Orders] ([OrderID], [CustomerID], [OrderDate], [ShippedAt], [Freight], [Status], [ShipNote]) VALUES (1002, 3, CAST(N'2021-03-28T02:30:00.0000000' AS DateTime2), NULL, -214748.3648, 0, NULL)
INSERT [sales].[Orders] ([OrderID], [CustomerID], [OrderDate], [ShippedAt], [Freight], [Status], [ShipNote]) VALUES (1003, 4, CAST(N'0001-01-01T00:00:00.0000000' AS DateTime2), CAST(N'9999-12-31T23:59:59.9999999+14:00' AS DateTimeOffset), 0.0001, 255, 'x''&y')
GO
SET IDENTITY_INSERT [sales].[Orders] OFF
GO

INSERT [sales].[Order Lines] ([OrderID], [LineNo], [ProductID], [Quantity], [Price], [Discount]) VALUES (1000, 1, 1, 4, CAST(89.9500 AS Decimal(19, 4)), CAST(0.1000 AS Numeric(5, 4)))
INSERT [sales].[Order Lines] ([OrderID], [LineNo], [ProductID], [Quantity], [Price], [Discount]) VALUES (1000, 2, 2, 1, CAST(412.3456 AS Decimal(19, 4)), CAST(0.0000 AS Numeric(5, 4)))
INSERT [sales].[Order Lines] ([OrderID], [LineNo], [ProductID], [Quantity], [Price], [Discount]) VALUES (1001, 1, 3, 32767, CAST(0.0001 AS Decimal(19, 4)), CAST(0.9999 AS Numeric(5, 4)))
INSERT [sales].[Order Lines] ([OrderID], [LineNo], [ProductID], [Quantity], [Price], [Discount]) VALUES (1002, 1, 4, -32768, CAST(999999999999999.9999 AS Decimal(19, 4)), CAST(0.0001 AS Numeric(5, 4)))
GO

INSERT [dbo].[TypeShowcase] VALUES (1, N'all NULL', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
INSERT [dbo].[TypeShowcase] VALUES (2, N'empty texts', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', N'', N'', N'', '', N'', 0x00000000, 0x, 0x, '2000-01-01', '00:00:00', '2000-01-01T00:00:00', '2000-01-01T00:00:00', '2000-01-01T00:00:00', '2000-01-01T00:00:00+00:00', '00000000-0000-0000-0000-000000000000', N'')
INSERT [dbo].[TypeShowcase] VALUES (3, N'minimum', 0, 0, -32768, -2147483648, -9223372036854775808, -99999999999999999999999999999999999999, -9999999999999999999999999999.9999999999, -922337203685477.5808, -214748.3648, -1.7976931348623157E+308, -3.4028234E+38, 'A', 'a', N'Ä', N'ä', N'ä', 'a', N'ä', 0x00, 0x00, 0x00, '0001-01-01', '00:00:00.0000000', '1753-01-01T00:00:00.000', '0001-01-01T00:00:00.0000000', '1900-01-01T00:00:00', '0001-01-01T00:00:00.0000000-14:00', '00000000-0000-0000-0000-000000000000', N'<min/>')
INSERT [dbo].[TypeShowcase] VALUES (4, N'maximum', 1, 255, 32767, 2147483647, 9223372036854775807, 99999999999999999999999999999999999999, 9999999999999999999999999999.9999999999, 922337203685477.5807, 214748.3647, 1.7976931348623157E+308, 3.4028234E+38, 'ZZZZZZZZZZ', REPLICATE('z', 100), N'ÿÿÿÿÿÿÿÿÿÿ', REPLICATE(N'ÿ', 200), REPLICATE(N'Ω', 5000), REPLICATE('z', 5000), REPLICATE(N'Ω', 5000), 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF, 0xFFFF, '9999-12-31', '23:59:59.9999999', '9999-12-31T23:59:59.997', '9999-12-31T23:59:59.9999999', '2079-06-06T23:59:00', '9999-12-31T23:59:59.9999999+14:00', 'FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', N'<max a="1"/>')
INSERT [dbo].[TypeShowcase] VALUES (5, N'non-Latin and 4-byte', 1, 7, 7, 7, 7, 7, 7.5, 7.5, 7.5, 0.1, 0.1, 'naive', 'caf' + CHAR(233), N'日本語', N'Ελληνικά العربية עברית 𝄞 😀 👩‍👩‍👧', N'𠜎𠜱𠝹𠱓 emoji 🚢⚓', 'plain', N'многострочный' + NCHAR(13) + NCHAR(10) + N'текст', 0xCAFEBABE, 0x0A0D00FF, 0x01, '2024-02-29', '12:34:56.1234567', '2024-02-29T12:34:56.123', '2024-02-29T12:34:56.1234567', '2024-02-29T12:34:00', '2024-02-29T12:34:56.1234567+05:45', 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11', N'<note lang="ja">こんにちは</note>')
INSERT [dbo].[TypeShowcase] VALUES (6, N'words that look like NULL', 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 'NULL', 'null', N'(null)', N'N/A', N'-', '--', N'null', 0x4E554C4C, 0x, NULL, '1900-01-01', '00:00:00', '1900-01-01T00:00:00', '1899-12-30T00:00:00', '1900-01-01T00:00:00', '1900-01-01T00:00:00+00:00', NULL, NULL)
INSERT [dbo].[TypeShowcase] VALUES (7, N'fractions and offsets', 1, 2, 3, 4, 5, 6, 0.0000000001, 0.0001, 0.0001, 0.1234567890123456, 0.12345678, ' pad', 'quote '' and "double"', N' lead', N'tab	inside', N'back\slash and %percent%', 'line1' + CHAR(13) + CHAR(10) + 'line2', N'x''&y', 0x01020304, 0x00, 0x00, '1970-01-01', '00:00:00.0000001', '2001-02-03T04:05:06.007', '2001-02-03T04:05:06.0000001', '2001-02-03T04:05:00', '2001-02-03T04:05:06.5000000-05:30', '6F9619FF-8B86-D011-B42D-00C04FC964FF', N'<a>&amp;</a>')
GO

CREATE TABLE [dbo].[Digits]([d] [int] NOT NULL)
GO
INSERT [dbo].[Digits] ([d]) VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)
GO
INSERT INTO [sales].[Events] ([OrderID], [Kind], [At], [Amount], [Payload])
SELECT 1000 + (n % 4),
       CASE n % 5 WHEN 0 THEN 'created' WHEN 1 THEN 'packed' WHEN 2 THEN 'shipped' WHEN 3 THEN 'delivered' ELSE 'invoiced' END,
       DATEADD(second, n * 7, CAST('2024-01-01T00:00:00.000' AS datetime2(3))),
       CASE WHEN n % 97 = 0 THEN NULL ELSE CAST(n % 100000 AS decimal(12, 2)) / 100 END,
       CASE WHEN n % 13 = 0 THEN NULL WHEN n % 13 = 1 THEN N'' ELSE N'événement nº ' + CAST(n AS nvarchar(10)) + N' ⚓' END
FROM (SELECT a.d * 10000 + b.d * 1000 + c.d * 100 + e.d * 10 + f.d + 1 AS n
      FROM [dbo].[Digits] a CROSS JOIN [dbo].[Digits] b CROSS JOIN [dbo].[Digits] c
           CROSS JOIN [dbo].[Digits] e CROSS JOIN [dbo].[Digits] f) AS numbers
GO
DROP TABLE [dbo].[Digits]
GO
