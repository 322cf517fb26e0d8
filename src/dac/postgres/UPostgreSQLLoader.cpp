// COPY FROM STDIN loading.
#include "dac/postgres/UPostgreSQLLoader.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "dac/UDacValueText.h"
#include "dac/UUniError.h"
#include "dac/postgres/UPostgreSQLBinaryCopy.h"
#include "dac/postgres/UPostgreSQLConnection.h"
#include "dac/postgres/UPostgreSQLTypes.h"
#include "platform/UStrings.h"

namespace {

// Rows go out in pieces of this size, small enough that the server stores the first rows of a
// load while the client still reads the next ones.
constexpr size_t kSendSize = 32 * 1024;

// Embedded double quotes are doubled and the name is wrapped, so a column named a"b is written
// "a""b".
std::string QuoteIdent(const std::string& name) {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

}  // namespace

TPostgreSQLLoader::TPostgreSQLLoader(TPostgreSQLConnection& connection,
                                     const TLoaderSettings& settings)
    : FConnection(connection), FBinary(settings.BinaryFormat) {
  ReadColumns(settings);
  // With BinaryWhereExact the format is chosen here. Binary is used only when there is at least
  // one column and every column's type can be encoded exactly; utc is true when the session time
  // zone is one of the four UTC names. ReadColumns ran earlier with FBinary taken from the
  // settings, so this automatic choice never raises there.
  if (settings.BinaryWhereExact && !FBinary) {
    const char* zone = PQparameterStatus(FConnection.Handle(), "TimeZone");
    std::string zoneName = zone ? zone : "";
    bool utc =
        zoneName == "UTC" || zoneName == "Etc/UTC" || zoneName == "GMT" || zoneName == "Etc/GMT";
    FBinary = !FColumns.empty();
    for (const auto& column : FColumns)
      if (!CanEncodeBinaryExactly(column.Type, utc)) FBinary = false;
  }
  std::string columns;
  for (const auto& column : FColumns)
    columns += (columns.empty() ? "" : ", ") + QuoteIdent(column.Name);
  // settings.TableName goes into the statement as given, while the column names are quoted.
  std::string sql = "COPY " + settings.TableName + " (" + columns + ") FROM STDIN";
  if (FBinary) sql += " (FORMAT binary)";
  // COPY takes over the session, so it starts only while no cursor or other load holds it.
  FConnection.CheckIdle();
  TPgResult result(PQexec(FConnection.Handle(), sql.c_str()));
  if (!result || PQresultStatus(result.get()) != PGRES_COPY_IN) {
    EUniError error = FConnection.MakeError(result.get());
    error.Statement = sql;
    throw error;
  }
  // From here until Finish, Abort or a failed send, the connection is marked busy with this
  // loader, and CheckIdle refuses other statements.
  FActive = true;
  FConnection.SetBusy(this);
  if (FBinary) {
    // This is the binary COPY header: the 11-byte signature, then a 32-bit flags field and a
    // 32-bit header-extension length, both zero.
    FBuffer.append("PGCOPY\n\377\r\n\0", 11);
    AppendInt32(FBuffer, 0);
    AppendInt32(FBuffer, 0);
  }
}

TPostgreSQLLoader::~TPostgreSQLLoader() { Abort(); }

void TPostgreSQLLoader::ReadColumns(const TLoaderSettings& settings) {
  FConnection.CheckIdle();
  const char* sql =
      "select a.attname, a.atttypid from pg_attribute a where a.attrelid = $1::regclass and "
      "a.attnum > 0 "
      "and not a.attisdropped order by a.attnum";
  // The table name is passed as parameter $1 and resolved by the server through regclass, so
  // schema prefixes and quoting work as in SQL. Dropped and system columns (attnum not above 0)
  // are left out, and the columns come in table order.
  const char* values[] = {settings.TableName.c_str()};
  TPgResult result(
      PQexecParams(FConnection.Handle(), sql, 1, nullptr, values, nullptr, nullptr, 0));
  if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK)
    throw FConnection.MakeError(result.get());
  std::vector<TColumn> tableColumns;
  for (int row = 0; row < PQntuples(result.get()); ++row)
    tableColumns.push_back(
        {PQgetvalue(result.get(), row, 0),
         static_cast<Oid>(std::strtoul(PQgetvalue(result.get(), row, 1), nullptr, 10))});
  if (settings.Columns.empty()) {
    FColumns = tableColumns;
  } else {
    // Each requested name is matched exactly first, and only then without regard to case. The
    // requested order becomes the COPY column order.
    for (const auto& name : settings.Columns) {
      const TColumn* found = nullptr;
      for (const auto& column : tableColumns)
        if (column.Name == name) found = &column;
      if (!found)
        for (const auto& column : tableColumns)
          if (SameText(column.Name, name)) found = &column;
      if (!found) throw EUniError("Column '" + name + "' not found in table " + settings.TableName);
      FColumns.push_back(*found);
    }
  }
  // This runs only when binary was asked for in the settings. A column type that binary cannot
  // encode fails the load before COPY starts.
  if (FBinary)
    for (const auto& column : FColumns)
      if (!CanEncodeBinary(column.Type))
        throw EUniError("Binary loading cannot encode column '" + column.Name + "' (type oid " +
                        std::to_string(column.Type) + "); load it in text format");
}

std::vector<std::string> TPostgreSQLLoader::ColumnNames() const {
  std::vector<std::string> names;
  for (const auto& column : FColumns) names.push_back(column.Name);
  return names;
}

void TPostgreSQLLoader::AppendTextValue(const TLoaderValue& value, Oid type) {
  if (value.IsNull) {
    FBuffer.append("\\N");
    return;
  }
  // A bytea gets the hex form \x with its backslash doubled, because COPY text reads a backslash
  // as an escape. Bytes 01 FF go out as two backslashes, x, then the hex digits.
  if (value.IsBytes && type == pgoid::Bytea) {
    FBuffer.append("\\\\x");
    AppendHex(FBuffer, value.Data);
    return;
  }
  // Runs without a character to escape go in one piece.
  const std::string& data = value.Data;
  size_t start = 0;
  // Backslash, tab, newline and carriage return are the only characters escaped, since unescaped
  // they would end a field or row. A value a<TAB>b is written a\tb.
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c != '\\' && c != '\t' && c != '\n' && c != '\r') continue;
    FBuffer.append(data, start, i - start);
    FBuffer.push_back('\\');
    FBuffer.push_back(c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r');
    start = i + 1;
  }
  FBuffer.append(data, start, std::string::npos);
}

void TPostgreSQLLoader::AppendBinaryRow(const std::vector<TLoaderValue>& values) {
  // Each binary row starts with a 16-bit field count.
  AppendInt16(FBuffer, static_cast<int>(FColumns.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].IsNull) {
      AppendInt32(FBuffer, -1);
      continue;
    }
    // The 4-byte length is written as a placeholder and filled in afterwards, big-endian, with the
    // number of bytes AppendBinaryValue wrote. For example, 8 bytes become 00 00 00 08.
    size_t lengthAt = FBuffer.size();
    AppendInt32(FBuffer, 0);
    AppendBinaryValue(FBuffer, FColumns[i].Type, values[i].Data, values[i].IsBytes,
                      FColumns[i].Name);
    std::uint32_t length = static_cast<std::uint32_t>(FBuffer.size() - lengthAt - 4);
    for (int b = 0; b < 4; ++b)
      FBuffer[lengthAt + b] = static_cast<char>((length >> (24 - 8 * b)) & 0xff);
  }
}

void TPostgreSQLLoader::WriteRow(const std::vector<TLoaderValue>& values) {
  if (!FActive) throw std::logic_error("The load has ended");
  // A row of the wrong width is refused before any of it is buffered.
  if (values.size() != FColumns.size())
    throw EUniError("Loader row has " + std::to_string(values.size()) + " values for " +
                    std::to_string(FColumns.size()) + " columns");
  if (FBinary) {
    // A value that fails leaves nothing of its row behind.
    size_t rowStart = FBuffer.size();
    try {
      AppendBinaryRow(values);
    } catch (...) {
      FBuffer.resize(rowStart);
      throw;
    }
  } else {
    // A text row is its values separated by tabs and ended by a newline.
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) FBuffer.push_back('\t');
      AppendTextValue(values[i], FColumns[i].Type);
    }
    FBuffer.push_back('\n');
  }
  // Buffered rows go out once they reach kSendSize; a smaller remainder waits for Finish.
  if (FBuffer.size() >= kSendSize) Send(false);
}

void TPostgreSQLLoader::Send(bool force) {
  if (FBuffer.empty() && !force) return;
  // A failed PQputCopyData ends the load and frees the connection before raising, so the
  // destructor's Abort then does nothing.
  if (!FBuffer.empty() &&
      PQputCopyData(FConnection.Handle(), FBuffer.data(), static_cast<int>(FBuffer.size())) != 1) {
    FActive = false;
    FConnection.ReleaseBusy(this);
    throw FConnection.MakeError(nullptr);
  }
  FBuffer.clear();
}

long long TPostgreSQLLoader::Finish() {
  if (!FActive) throw std::logic_error("The load has ended");
  // The 16-bit -1 is the binary trailer that ends the data.
  if (FBinary) AppendInt16(FBuffer, -1);
  Send(true);
  PGconn* conn = FConnection.Handle();
  // The load counts as ended and the connection as free before the COPY is closed, so a failure
  // below leaves neither active.
  FActive = false;
  FConnection.ReleaseBusy(this);
  if (PQputCopyEnd(conn, nullptr) != 1) throw FConnection.MakeError(nullptr);
  long long rows = 0;
  std::optional<EUniError> error;
  // Every result is read until null. The row count comes from the COMMAND_OK result, and the first
  // error among the others is raised.
  while (TPgResult result{PQgetResult(conn)}) {
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
      rows = std::atoll(PQcmdTuples(result.get()));
    else if (!error)
      error = FConnection.MakeError(result.get());
  }
  if (error) throw *error;
  if (PQstatus(conn) == CONNECTION_BAD) throw FConnection.MakeError(nullptr);
  return rows;
}

void TPostgreSQLLoader::Abort() {
  // Abort is called from the destructor; after Finish or a failed send it does nothing.
  if (!FActive) return;
  FActive = false;
  FConnection.ReleaseBusy(this);
  PGconn* conn = FConnection.Handle();
  if (conn == nullptr) return;
  // Ending the copy with an error message makes the server fail the COPY, so no row of this load
  // is kept. The results are then drained so the session can run its next statement.
  PQputCopyEnd(conn, "load aborted by the client");
  while (TPgResult result{PQgetResult(conn)}) {
  }
}
