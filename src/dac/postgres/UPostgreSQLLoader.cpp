// COPY FROM STDIN loading.
#include "dac/postgres/UPostgreSQLLoader.h"

#include <cstdlib>
#include <optional>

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

std::string QuoteIdent(const std::string& name) {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

}  // namespace

TPostgreSQLLoader::TPostgreSQLLoader(TPostgreSQLConnection& connection,
                                     const TLoaderSettings& settings)
    : Connection_(connection), Binary_(settings.BinaryFormat) {
  ReadColumns(settings);
  std::string columns;
  for (const auto& column : Columns_)
    columns += (columns.empty() ? "" : ", ") + QuoteIdent(column.Name);
  std::string sql = "COPY " + settings.TableName + " (" + columns + ") FROM STDIN";
  if (Binary_) sql += " (FORMAT binary)";
  Connection_.CheckIdle();
  TPgResult result(PQexec(Connection_.Handle(), sql.c_str()));
  if (!result || PQresultStatus(result.get()) != PGRES_COPY_IN) {
    EUniError error = Connection_.MakeError(result.get());
    error.Statement = sql;
    throw error;
  }
  Active_ = true;
  Connection_.SetBusy(this);
  if (Binary_) {
    Buffer_.append("PGCOPY\n\377\r\n\0", 11);
    AppendInt32(Buffer_, 0);
    AppendInt32(Buffer_, 0);
  }
}

TPostgreSQLLoader::~TPostgreSQLLoader() { Abort(); }

void TPostgreSQLLoader::ReadColumns(const TLoaderSettings& settings) {
  Connection_.CheckIdle();
  const char* sql =
      "select a.attname, a.atttypid from pg_attribute a where a.attrelid = $1::regclass and "
      "a.attnum > 0 "
      "and not a.attisdropped order by a.attnum";
  const char* values[] = {settings.TableName.c_str()};
  TPgResult result(
      PQexecParams(Connection_.Handle(), sql, 1, nullptr, values, nullptr, nullptr, 0));
  if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK)
    throw Connection_.MakeError(result.get());
  std::vector<TColumn> tableColumns;
  for (int row = 0; row < PQntuples(result.get()); ++row)
    tableColumns.push_back(
        {PQgetvalue(result.get(), row, 0),
         static_cast<Oid>(std::strtoul(PQgetvalue(result.get(), row, 1), nullptr, 10))});
  if (settings.Columns.empty()) {
    Columns_ = tableColumns;
  } else {
    for (const auto& name : settings.Columns) {
      const TColumn* found = nullptr;
      for (const auto& column : tableColumns)
        if (column.Name == name) found = &column;
      if (!found)
        for (const auto& column : tableColumns)
          if (SameText(column.Name, name)) found = &column;
      if (!found) throw EUniError("Column '" + name + "' not found in table " + settings.TableName);
      Columns_.push_back(*found);
    }
  }
  if (Binary_)
    for (const auto& column : Columns_)
      if (!CanEncodeBinary(column.Type))
        throw EUniError("Binary loading cannot encode column '" + column.Name + "' (type oid " +
                        std::to_string(column.Type) + "); load it in text format");
}

std::vector<std::string> TPostgreSQLLoader::ColumnNames() const {
  std::vector<std::string> names;
  for (const auto& column : Columns_) names.push_back(column.Name);
  return names;
}

void TPostgreSQLLoader::AppendTextValue(const TLoaderValue& value, Oid type) {
  if (value.IsNull) {
    Buffer_.append("\\N");
    return;
  }
  if (value.IsBytes && type == pgoid::Bytea) {
    Buffer_.append("\\\\x");
    Buffer_.append(HexEncode(value.Data));
    return;
  }
  for (char c : value.Data) {
    switch (c) {
      case '\\':
        Buffer_.append("\\\\");
        break;
      case '\t':
        Buffer_.append("\\t");
        break;
      case '\n':
        Buffer_.append("\\n");
        break;
      case '\r':
        Buffer_.append("\\r");
        break;
      default:
        Buffer_.push_back(c);
    }
  }
}

void TPostgreSQLLoader::WriteRow(const std::vector<TLoaderValue>& values) {
  if (!Active_) throw EUniError("The load has ended");
  if (values.size() != Columns_.size())
    throw EUniError("Loader row has " + std::to_string(values.size()) + " values for " +
                    std::to_string(Columns_.size()) + " columns");
  if (Binary_) {
    AppendInt16(Buffer_, static_cast<int>(Columns_.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i].IsNull) {
        AppendInt32(Buffer_, -1);
        continue;
      }
      size_t lengthAt = Buffer_.size();
      AppendInt32(Buffer_, 0);
      AppendBinaryValue(Buffer_, Columns_[i].Type, values[i].Data, values[i].IsBytes,
                        Columns_[i].Name);
      std::string length;
      AppendInt32(length, static_cast<int>(Buffer_.size() - lengthAt - 4));
      Buffer_.replace(lengthAt, 4, length);
    }
  } else {
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) Buffer_.push_back('\t');
      AppendTextValue(values[i], Columns_[i].Type);
    }
    Buffer_.push_back('\n');
  }
  if (Buffer_.size() >= kSendSize) Send(false);
}

void TPostgreSQLLoader::Send(bool force) {
  if (Buffer_.empty() && !force) return;
  if (!Buffer_.empty() &&
      PQputCopyData(Connection_.Handle(), Buffer_.data(), static_cast<int>(Buffer_.size())) != 1) {
    Active_ = false;
    Connection_.ReleaseBusy(this);
    throw Connection_.MakeError(nullptr);
  }
  Buffer_.clear();
}

long long TPostgreSQLLoader::Finish() {
  if (!Active_) throw EUniError("The load has ended");
  if (Binary_) AppendInt16(Buffer_, -1);
  Send(true);
  PGconn* conn = Connection_.Handle();
  Active_ = false;
  Connection_.ReleaseBusy(this);
  if (PQputCopyEnd(conn, nullptr) != 1) throw Connection_.MakeError(nullptr);
  long long rows = 0;
  std::optional<EUniError> error;
  while (TPgResult result{PQgetResult(conn)}) {
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
      rows = std::atoll(PQcmdTuples(result.get()));
    else if (!error)
      error = Connection_.MakeError(result.get());
  }
  if (error) throw *error;
  if (PQstatus(conn) == CONNECTION_BAD) throw Connection_.MakeError(nullptr);
  return rows;
}

void TPostgreSQLLoader::Abort() {
  if (!Active_) return;
  Active_ = false;
  Connection_.ReleaseBusy(this);
  PGconn* conn = Connection_.Handle();
  if (conn == nullptr) return;
  PQputCopyEnd(conn, "load aborted by the client");
  while (TPgResult result{PQgetResult(conn)}) {
  }
}
