-- Four tables of 250,000 rows each for bench/workers: the ten mixed columns of bench/convert's
-- readings table, made on the server from a digits table.
CREATE DATABASE benchworkers
GO
USE benchworkers
GO
CREATE TABLE dbo.digits (d int NOT NULL)
INSERT INTO dbo.digits VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)
GO
CREATE TABLE dbo.numbers (n int NOT NULL PRIMARY KEY)
INSERT INTO dbo.numbers
SELECT a.d + 10 * b.d + 100 * c.d + 1000 * d.d + 10000 * e.d + 100000 * f.d
FROM dbo.digits a CROSS JOIN dbo.digits b CROSS JOIN dbo.digits c CROSS JOIN dbo.digits d
     CROSS JOIN dbo.digits e CROSS JOIN dbo.digits f
WHERE a.d + 10 * b.d + 100 * c.d + 1000 * d.d + 10000 * e.d + 100000 * f.d < 250000
GO
CREATE TABLE dbo.part1 (
  id int NOT NULL PRIMARY KEY, code varchar(20) NOT NULL, name nvarchar(50) NULL,
  amount decimal(12,2) NOT NULL, qty smallint NOT NULL, ratio float NOT NULL,
  taken datetime NOT NULL, flag bit NOT NULL, total bigint NOT NULL, note nvarchar(100) NULL)
CREATE TABLE dbo.part2 (
  id int NOT NULL PRIMARY KEY, code varchar(20) NOT NULL, name nvarchar(50) NULL,
  amount decimal(12,2) NOT NULL, qty smallint NOT NULL, ratio float NOT NULL,
  taken datetime NOT NULL, flag bit NOT NULL, total bigint NOT NULL, note nvarchar(100) NULL)
CREATE TABLE dbo.part3 (
  id int NOT NULL PRIMARY KEY, code varchar(20) NOT NULL, name nvarchar(50) NULL,
  amount decimal(12,2) NOT NULL, qty smallint NOT NULL, ratio float NOT NULL,
  taken datetime NOT NULL, flag bit NOT NULL, total bigint NOT NULL, note nvarchar(100) NULL)
CREATE TABLE dbo.part4 (
  id int NOT NULL PRIMARY KEY, code varchar(20) NOT NULL, name nvarchar(50) NULL,
  amount decimal(12,2) NOT NULL, qty smallint NOT NULL, ratio float NOT NULL,
  taken datetime NOT NULL, flag bit NOT NULL, total bigint NOT NULL, note nvarchar(100) NULL)
GO
INSERT INTO dbo.part1
SELECT n, 'C-' + CAST(n % 9973 AS varchar(10)), N'name ' + CAST(n % 1000 AS nvarchar(10)),
       (n % 100000) / 100.0, n % 30000, n / 7.0, DATEADD(second, n, '2024-01-01'), n % 2,
       CAST(n AS bigint) * 1000003, CASE WHEN n % 10 = 0 THEN NULL ELSE N'note ' + CAST(n AS nvarchar(10)) END
FROM dbo.numbers
GO
INSERT INTO dbo.part2 SELECT * FROM dbo.part1
INSERT INTO dbo.part3 SELECT * FROM dbo.part1
INSERT INTO dbo.part4 SELECT * FROM dbo.part1
GO
