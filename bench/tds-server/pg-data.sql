-- The benchmark table in PostgreSQL, with the values bench/tds-server/tds-data.sql makes.
CREATE TABLE readings (
  id integer NOT NULL PRIMARY KEY,
  code varchar(20) NOT NULL,
  name varchar(50),
  amount numeric(12,2) NOT NULL,
  qty smallint NOT NULL,
  ratio double precision NOT NULL,
  taken timestamp NOT NULL,
  flag boolean NOT NULL,
  total bigint NOT NULL,
  note varchar(100));
INSERT INTO readings
SELECT n, 'C-' || (n % 9973), 'name ' || (n % 1000), (n % 100000) / 100.0, n % 30000, n / 7.0,
       timestamp '2024-01-01' + n * interval '1 second', n % 2 = 1, n::bigint * 1000003,
       CASE WHEN n % 10 = 0 THEN NULL ELSE 'note ' || n END
FROM generate_series(0, 999999) AS n;
ANALYZE readings;
