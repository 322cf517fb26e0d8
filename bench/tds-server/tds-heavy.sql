-- The heavier benchmark tables on the TDS test server (after tds-data.sql, in its database bench):
-- dbo.heavy, 1,000,000 rows of datetime2(7), money, non-ASCII texts of 0 to 120 characters, empty
-- texts and NULLs; dbo.bigvalues, 200 rows of a 1 MB text each.
USE bench
GO
CREATE TABLE dbo.heavy (
  id int NOT NULL PRIMARY KEY,
  at datetime2(7) NOT NULL,
  price money NULL,
  label nvarchar(120) NULL,
  note nvarchar(120) NULL,
  qty int NOT NULL)
GO
INSERT INTO dbo.heavy
SELECT n, DATEADD(second, n, CAST('2024-01-01 00:00:00.1234567' AS datetime2(7))),
       CASE WHEN n % 7 = 0 THEN NULL ELSE CAST(n AS money) / 100 END,
       CASE WHEN n % 11 = 0 THEN NULL ELSE REPLICATE(N'äö€中', n % 31) END,
       CASE WHEN n % 3 = 0 THEN N'' ELSE N'note ' + CAST(n AS nvarchar(10)) END, n % 1000
FROM (SELECT a.d + 10 * b.d + 100 * c.d + 1000 * d.d + 10000 * e.d + 100000 * f.d AS n
      FROM dbo.digits a CROSS JOIN dbo.digits b CROSS JOIN dbo.digits c CROSS JOIN dbo.digits d
      CROSS JOIN dbo.digits e CROSS JOIN dbo.digits f) numbers
GO
CREATE TABLE dbo.bigvalues (id int NOT NULL PRIMARY KEY, body nvarchar(max) NULL)
GO
INSERT INTO dbo.bigvalues
SELECT n, REPLICATE(CAST(N'x' AS nvarchar(max)), 1048576)
FROM (SELECT a.d + 10 * b.d + 100 * c.d + 1 AS n
      FROM dbo.digits a CROSS JOIN dbo.digits b CROSS JOIN dbo.digits c) numbers
WHERE n <= 200
GO
