// Reads a table through the data-access layer taking every value as text, or bulk-loads a CSV file
// into PostgreSQL with the loader, or fills a test table; prints rows and rows per second.
//   bench_dac read  <PostgreSQL|SQL Server> <table>
//   bench_dac load  <csv file> <table> [binary]
//   bench_dac fill  <PostgreSQL|SQL Server> <table> <rows>
// Connection parameters come from QM_PG_* or QM_TDS_* (HOST, PORT, USER, PASSWORD, DATABASE).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "dac/UUniLoader.h"
#include "dac/UUniQuery.h"

namespace {

// An unset variable gives an empty string, so a missing setting reaches the connection as empty
// text, and a missing PORT becomes 0 through atoi.
std::string Env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

// Only the exact provider name "PostgreSQL" selects the QM_PG_ variables; any other name, such as
// "SQL Server", reads QM_TDS_. The connection is opened before it is returned, and the caller owns
// it.
TUniConnection* Open(const std::string& provider) {
  std::string prefix = provider == "PostgreSQL" ? "QM_PG_" : "QM_TDS_";
  auto* connection = new TUniConnection(provider);
  connection->SetServer(Env(prefix + "HOST"));
  connection->SetPort(std::atoi(Env(prefix + "PORT").c_str()));
  connection->SetUsername(Env(prefix + "USER"));
  connection->SetPassword(Env(prefix + "PASSWORD"));
  connection->SetDatabase(Env(prefix + "DATABASE"));
  connection->SpecificOptions().SetValue("Authentication", "auServer");
  connection->Open();
  return connection;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Read(const std::string& provider, const std::string& table) {
  std::unique_ptr<TUniConnection> connection(Open(provider));
  auto start = std::chrono::steady_clock::now();
  TUniQuery query(connection.get());
  // Together these settings ask the layer to fetch in blocks of 50 rows, moving forward only,
  // rather than fetching the whole result at Open.
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetUniDirectional(true);
  query.SetFetchRows(50);
  query.SetSQL("select * from " + table);
  query.Open();
  long long rows = 0, bytes = 0;
  // Every field of every row is turned into text, and that is the work being timed. bytes sums the
  // lengths of those texts, not the stored sizes.
  int fields = query.FieldCount();
  for (; !query.Eof(); query.Next()) {
    for (int i = 0; i < fields; ++i)
      bytes += static_cast<long long>(query.Fields(i).AsString().size());
    ++rows;
  }
  double seconds = Seconds(start);
  // The rate is rows over elapsed seconds: 200000 rows in 2.5 s prints 80000 rows/s.
  std::printf("read %lld rows (%lld text bytes) in %.3f s: %.0f rows/s\n", rows, bytes, seconds,
              rows / seconds);
  return 0;
}

int Load(const std::string& csvFile, const std::string& table, bool binary) {
  // The connection opens before the file is checked, so even an unreadable file needs a reachable
  // server. That case returns 1.
  std::unique_ptr<TUniConnection> connection(Open("PostgreSQL"));
  std::ifstream input(csvFile);
  if (!input) {
    std::cerr << "cannot read " << csvFile << "\n";
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  TUniLoader loader(connection.get());
  loader.SetTableName(table);
  loader.SetBinaryFormat(binary);
  loader.Open();
  // The column count comes from the opened loader, not from the file. With 3 columns, "1,2,3,4"
  // loads 1, 2 and 3, and the rest of the line is ignored.
  int columns = static_cast<int>(loader.ColumnNames().size());
  std::string line;
  long long rows = 0;
  // The generated file has no quoted fields: every comma separates, an empty field is NULL.
  while (std::getline(input, line)) {
    size_t begin = 0;
    for (int c = 0; c < columns; ++c) {
      // A field runs to the next comma or to the end of the line. Two adjacent commas give an
      // empty field, which becomes NULL. For "7,,x" with 3 columns the fields are "7", NULL, then
      // "x".
      size_t end = line.find(',', begin);
      if (end == std::string::npos) end = line.size();
      if (end == begin)
        loader.PutColumnData(c, std::nullopt);
      else
        loader.PutColumnData(c, line.substr(begin, end - begin));
      begin = end + 1;
    }
    loader.PostRow();
    ++rows;
  }
  // Finish reports the count the loader took in, which is printed as loaded. The rate uses the
  // lines posted here instead.
  long long loaded = loader.Finish();
  double seconds = Seconds(start);
  std::printf("loaded %lld rows in %.3f s: %.0f rows/s\n", loaded, seconds, rows / seconds);
  return 0;
}

// Ten columns of common types (ones bsqldb can print), the same values on both servers, made by
// the server itself.
int Fill(const std::string& provider, const std::string& table, long long rows) {
  std::unique_ptr<TUniConnection> connection(Open(provider));
  std::string count = std::to_string(rows);
  // PostgreSQL makes every row in one insert: generate_series yields ids 1 to rows, and each
  // column is derived from that id. The table is dropped and created again first, so each fill
  // starts empty.
  if (provider == "PostgreSQL") {
    connection->ExecSQL("drop table if exists " + table);
    connection->ExecSQL(
        "create table " + table +
        " (id bigint, n int, name varchar(50), amount numeric(18,4), ratio float8, created "
        "timestamp(3), flag boolean, day timestamp(0), note varchar(100), price numeric(19,4))");
    connection->ExecSQL(
        "insert into " + table +
        " select g, g % 100000, 'name ' || g, g * 1.2345, g / 7.0, timestamp '2024-01-01' + g * "
        "interval '1 second', g % 2 = 1, timestamp '2024-01-01' + (g % 3000) * interval '1 day', "
        "'note for row ' || g, g * 0.0001 from generate_series(1, " +
        count + ") g");
    return 0;
  }
  // A thousand-row seed crossed with itself gives up to a million rows in one statement.
  connection->ExecSQL("if object_id('qm_bench_digits') is not null drop table qm_bench_digits");
  connection->ExecSQL("if object_id('qm_bench_seed') is not null drop table qm_bench_seed");
  connection->ExecSQL("create table qm_bench_digits (d int)");
  connection->ExecSQL("insert into qm_bench_digits values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)");
  connection->ExecSQL("create table qm_bench_seed (k int)");
  // The triple cross join of the ten digits yields the thousand seed values 0 to 999.
  connection->ExecSQL(
      "insert into qm_bench_seed select a.d * 100 + b.d * 10 + c.d from qm_bench_digits a "
      "cross join qm_bench_digits b cross join qm_bench_digits c");
  connection->ExecSQL("if object_id('" + table + "') is not null drop table " + table);
  connection->ExecSQL(
      "create table " + table +
      " (id bigint, n int, name nvarchar(50), amount decimal(18,4), ratio float, created datetime, "
      "flag bit, day smalldatetime, note nvarchar(100), price money)");
  // The id is built from two seed values: a.k=2 and b.k=5 give 2*1000+5+1 = 2006. Over all pairs
  // it runs from 1 to 1000000, and it is cast to bigint before the multiplication.
  std::string id = "(cast(a.k as bigint) * 1000 + b.k + 1)";
  // The where clause keeps ids up to the requested count, so counts above a million still give a
  // million rows.
  connection->ExecSQL(
      "insert into " + table + " select " + id + ", " + id + " % 100000, N'name ' + cast(" + id +
      " as nvarchar(20)), " + id + " * 1.2345, " + id + " / 7.0, dateadd(second, " + id +
      ", cast('2024-01-01' as datetime)), " + id + " % 2, dateadd(day, " + id +
      " % 3000, cast('2024-01-01' as smalldatetime)), N'note for row ' + cast(" + id +
      " as nvarchar(20)), " + id +
      " * 0.0001 from qm_bench_seed a cross join qm_bench_seed b where " + id + " <= " + count);
  connection->ExecSQL("drop table qm_bench_seed");
  connection->ExecSQL("drop table qm_bench_digits");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "read" && argc == 4) return Read(argv[2], argv[3]);
    // read and fill need their exact argument count. load accepts extra arguments, and it is
    // binary only when the fourth argument is exactly "binary".
    if (command == "load" && argc >= 4)
      return Load(argv[2], argv[3], argc > 4 && std::string(argv[4]) == "binary");
    if (command == "fill" && argc == 5) return Fill(argv[2], argv[3], std::atoll(argv[4]));
    std::cerr << "usage: bench_dac read <provider> <table> | load <csv> <table> [binary] | fill "
                 "<provider> <table> <rows>\n";
    return 2;
  } catch (const EUniError& error) {
    std::cerr << "bench_dac: " << error.what() << "\n";
    return 1;
  }
}
