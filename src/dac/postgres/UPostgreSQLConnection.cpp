// The PostgreSQL session: connecting, running statements, transactions.
#include "dac/postgres/UPostgreSQLConnection.h"

#include <cstring>
#include <vector>

#include "dac/UDacValueText.h"
#include "dac/postgres/UPostgreSQLCursor.h"
#include "dac/postgres/UPostgreSQLLoader.h"
#include "dac/postgres/UPostgreSQLMetaData.h"
#include "dac/postgres/UPostgreSQLScriptSplitter.h"
#include "platform/UStrings.h"

namespace {

// Trims the text, then keeps only the part before the first newline. For example, "  ERROR:
// x\nDETAIL: y" gives "ERROR: x".
std::string FirstLine(const std::string& text) {
  std::string line = TrimBlanks(text);
  size_t end = line.find('\n');
  return TrimBlanks(end == std::string::npos ? line : line.substr(0, end));
}

// A value in "-c name=value" of the options string: blanks and backslashes escaped.
std::string OptionValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == ' ' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Parameter values as libpq takes them: text, except binary values of bytea parameters.
struct TPgParamValues {
  std::string Sql;
  // Holds type OIDs, where 0 lets the server infer the type from the statement.
  std::vector<Oid> Types;
  // Owns the converted values that Values points into when a parameter is not kept as text or
  // bytes.
  std::vector<std::string> Texts;
  std::vector<const char*> Values;
  std::vector<int> Lengths;
  std::vector<int> Formats;

  // withSql: also the statement text with $n markers (a prepared statement has it already).
  TPgParamValues(const TParsedSql& sql, const TUniParams& params, bool withSql = true) {
    if (withSql) {
      // Each marker becomes $n for its distinct name, so a repeated name shares one slot. For
      // example, "a = :x or b = :x" becomes "a = $1 or b = $1".
      Sql = sql.TextParts[0];
      for (size_t i = 0; i < sql.ParamRefs.size(); ++i) {
        Sql += "$" + std::to_string(sql.NameIndexOfRef(i) + 1);
        Sql += sql.TextParts[i + 1];
      }
    }
    size_t count = sql.ParamNames.size();
    Types.resize(count);
    Texts.resize(count);
    Values.resize(count);
    Lengths.resize(count);
    Formats.resize(count);
    // Parameters are kept in the order of their names in the statement; looking each one up by
    // name would cost a statement of n parameters n * n / 2 comparisons on every execution.
    bool inOrder = params.Count() == static_cast<int>(count);
    // The fast path needs the same count and every name matching case-insensitively, position by
    // position. Otherwise each name is looked up.
    for (size_t i = 0; inOrder && i < count; ++i)
      inOrder = SameText(params[static_cast<int>(i)].GetName(), sql.ParamNames[i]);
    for (size_t i = 0; i < count; ++i) {
      const TUniParam* param =
          inOrder ? &params[static_cast<int>(i)] : params.FindParam(sql.ParamNames[i]);
      // A name with no matching parameter is sent as NULL with no type.
      Types[i] = param ? TypeOf(*param) : 0;
      // 17 is bytea, the only type sent in binary format. All other types go as text.
      Formats[i] = Types[i] == 17 ? 1 : 0;
      if (param == nullptr || param->IsNull()) {
        Values[i] = nullptr;
        continue;
      }
      // Texts and bytes are handed over where the parameter keeps them: the parameters outlive
      // the call, and a batch of thousands of values is not copied once more.
      if (param->GetKind() == TParamValueKind::Text || param->GetKind() == TParamValueKind::Bytes) {
        // The pointer stays valid only while the parameter keeps its value, and the caller's
        // parameters outlive the send.
        Values[i] = param->GetText().c_str();
        Lengths[i] = static_cast<int>(param->GetText().size());
        continue;
      }
      TValueText text = param->GetKind() == TParamValueKind::Boolean
                            ? TValueText(param->GetBoolean() ? "true" : "false")
                            : param->AsValueText();
      // An empty TValueText gives an empty string, not NULL. Only a null parameter sends NULL.
      Texts[i] = text ? std::move(*text) : std::string();
      Lengths[i] = static_cast<int>(Texts[i].size());
      Values[i] = Texts[i].c_str();
    }
  }

  // Integer and float data types get int8 (20) or float8 (701) only when the value really is of
  // that kind, or null. Otherwise the type is 0, and the server reads the text by the statement's
  // context. Boolean always gets 16.
  static Oid TypeOf(const TUniParam& param) {
    switch (param.GetDataType()) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftLargeint:
      case ftAutoInc:
      case ftShortint:
      case ftByte:
      case ftLongWord:
        return param.GetKind() == TParamValueKind::Integer || param.IsNull() ? 20 : 0;
      case ftFloat:
      case ftSingle:
      case ftExtended:
        return param.GetKind() == TParamValueKind::Float || param.IsNull() ? 701 : 0;
      case ftBoolean:
        return 16;
      case ftBlob:
      case ftBytes:
      case ftVarBytes:
      case ftGraphic:
      case ftOraBlob:
        return param.GetKind() == TParamValueKind::Bytes || param.IsNull() ? 17 : 0;
      default:
        return 0;  // the server infers the type from the statement
    }
  }
};

// Ties a server-side prepared statement name to its connection. The weak token expires when the
// connection closes or reopens, so a statement outliving its session never touches the new one.
class TPostgreSQLPrepared : public TDacPreparedStatement {
 public:
  TPostgreSQLPrepared(TPostgreSQLConnection& connection, std::string name, TParsedSql sql)
      : FConnection(connection),
        FAlive(connection.AliveToken()),
        FName(std::move(name)),
        FSql(std::move(sql)) {}

  ~TPostgreSQLPrepared() override {
    // An expired token means Close has already dropped the session and every statement prepared on
    // it.
    if (FAlive.expired() || FConnection.Handle() == nullptr) return;
    try {
      FConnection.CheckIdle();
      // Failures are swallowed because a destructor must not throw.
      FConnection.ExecCommand("DEALLOCATE " + FName);
    } catch (const EUniError&) {  // a busy or broken session drops its statements itself
    }
  }

  std::unique_ptr<TDacCursor> Execute(const TUniParams& params) override {
    if (FAlive.expired()) throw EUniError("Prepared statement belongs to a closed connection");
    FConnection.CheckIdle();
    // Without the text: the types were fixed at PQprepare, so only the values are rebuilt on each
    // execution.
    TPgParamValues values(FSql, params, false);
    int ok = PQsendQueryPrepared(FConnection.Handle(), FName.c_str(),
                                 static_cast<int>(values.Values.size()), values.Values.data(),
                                 values.Lengths.data(), values.Formats.data(), 0);
    return FConnection.StartCursor(ok != 0);
  }

 private:
  TPostgreSQLConnection& FConnection;
  std::weak_ptr<int> FAlive;
  std::string FName;
  TParsedSql FSql;
};

}  // namespace

TPostgreSQLConnection::TPostgreSQLConnection() = default;

TPostgreSQLConnection::~TPostgreSQLConnection() { Close(); }

void TPostgreSQLConnection::Open(const TDacConnectSettings& settings) {
  // Closing first drops any previous session and expires the statements prepared on it.
  Close();
  // Defaults to port 5432 and a login timeout of 15 seconds, which becomes libpq's
  // connect_timeout.
  std::string port = std::to_string(settings.Port > 0 ? settings.Port : 5432);
  std::string timeout = std::to_string(settings.Options.GetInt("LoginTimeout", 15));
  // standard_conforming_strings: a backslash in a literal the program writes is a backslash,
  // whatever the server's or the database's own setting says.
  std::string options =
      "-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=3 -c bytea_output=hex "
      "-c standard_conforming_strings=on";
  std::string timeZone = TrimBlanks(settings.Options.GetValue("TimeZone"));
  // Added only when the setting is non-blank, so the server's own zone applies otherwise.
  if (!timeZone.empty()) options += " -c TimeZone=" + OptionValue(timeZone);
  std::vector<std::pair<const char*, std::string>> pairs = {
      {"host", settings.Server.empty() ? "localhost" : settings.Server},
      {"port", port},
      {"client_encoding", "UTF8"},
      {"application_name", "Quillmoor"},
      {"connect_timeout", timeout},
      {"options", options},
  };
  // Empty settings are left out so that libpq falls back to its usual defaults.
  if (!settings.Database.empty()) pairs.push_back({"dbname", settings.Database});
  if (!settings.Username.empty()) pairs.push_back({"user", settings.Username});
  if (!settings.Password.empty()) pairs.push_back({"password", settings.Password});
  std::vector<const char*> keys, values;
  for (const auto& pair : pairs) {
    keys.push_back(pair.first);
    values.push_back(pair.second.c_str());
  }
  // PQconnectdbParams expects both arrays to end with null. The 0 passed below keeps dbname from
  // being read as a connection string.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  TPgConn conn(PQconnectdbParams(keys.data(), values.data(), 0));
  // PQconnectdbParams returns null only when it cannot allocate the connection object.
  if (!conn) throw EUniError("Out of memory while connecting to PostgreSQL");
  if (PQstatus(conn.get()) != CONNECTION_OK)
    throw EUniError(TrimBlanks(PQerrorMessage(conn.get())));
  // Server notices ("table does not exist, skipping") are not errors and must not reach stderr.
  PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  // FConn is set only after success, so a failed Open leaves the connection closed.
  FConn = std::move(conn);
  FUseUnicode = settings.Options.GetBool("UseUnicode", false);
  // A fresh token, so statements prepared on an earlier session stay expired.
  FAlive = std::make_shared<int>(0);
  FBusyWith = nullptr;
}

void TPostgreSQLConnection::Close() {
  // The token is released before the handle, so prepared statements destroyed later skip
  // DEALLOCATE.
  FAlive.reset();
  FBusyWith = nullptr;
  FConn.reset();
}

bool TPostgreSQLConnection::IsConnected() const {
  return FConn && PQstatus(FConn.get()) == CONNECTION_OK;
}

std::string TPostgreSQLConnection::ServerVersion() {
  const char* version = FConn ? PQparameterStatus(FConn.get(), "server_version") : nullptr;
  // Keeps the text before the first space, dropping any suffix the server appends to its version.
  return version ? TextBefore(version, " ") : "";
}

std::string TPostgreSQLConnection::ServerVersionFull() {
  const char* version = FConn ? PQparameterStatus(FConn.get(), "server_version") : nullptr;
  return version ? std::string("PostgreSQL ") + version : "";
}

void TPostgreSQLConnection::CheckIdle() const {
  if (!FConn) throw EUniError("Connection is not open");
  // A broken session reports through MakeError, with the connection-lost flag set from PQstatus.
  if (PQstatus(FConn.get()) != CONNECTION_OK) throw MakeError(nullptr);
  // A non-null FBusyWith means a cursor is still reading its result. libpq can carry only one
  // query at a time.
  if (FBusyWith != nullptr)
    throw EUniError(
        "The connection is still reading the result of another statement; read that result to its "
        "end "
        "or close it first");
}

// The message comes from the result's primary field, else the first line of its message, else the
// connection's message, else a fixed text. A lost connection gets a prefix and the lost flag.
EUniError TPostgreSQLConnection::MakeError(const PGresult* result, bool connectionLost) const {
  PGconn* conn = FConn.get();
  bool lost = connectionLost || conn == nullptr || PQstatus(conn) == CONNECTION_BAD;
  std::string message;
  std::string sqlState;
  if (result != nullptr) {
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    message = primary ? primary : FirstLine(PQresultErrorMessage(result));
    sqlState = state ? state : "";
  }
  if (message.empty() && conn != nullptr) message = FirstLine(PQerrorMessage(conn));
  if (message.empty()) message = "no message from the server";
  if (lost) message = "Lost connection to the PostgreSQL server: " + message;
  return EUniError(message, 0, sqlState, lost);
}

void TPostgreSQLConnection::ExecCommand(const std::string& sql) {
  CheckIdle();
  TPgResult result(PQexec(FConn.get(), sql.c_str()));
  // A null result, such as on out of memory, is treated as a fatal error.
  ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw MakeError(result.get());
}

void TPostgreSQLConnection::StartTransaction() { ExecCommand("BEGIN"); }
void TPostgreSQLConnection::Commit() { ExecCommand("COMMIT"); }
void TPostgreSQLConnection::Rollback() { ExecCommand("ROLLBACK"); }

bool TPostgreSQLConnection::InTransaction() {
  if (!IsConnected()) return false;
  PGTransactionStatusType status = PQtransactionStatus(FConn.get());
  // A failed transaction still counts as open, because it needs a ROLLBACK before the session
  // accepts statements again.
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

std::unique_ptr<TDacCursor> TPostgreSQLConnection::StartCursor(bool sent) {
  // A failed send leaves its reason in the connection's message, which MakeError reads.
  if (!sent) throw MakeError(nullptr);
  // Single-row mode must be set right after the send and before any result is read. Rows then
  // reach the cursor one at a time.
  PQsetSingleRowMode(FConn.get());
  return std::make_unique<TPostgreSQLCursor>(*this);
}

std::unique_ptr<TDacCursor> TPostgreSQLConnection::Execute(const TParsedSql& sql,
                                                           const TUniParams& params) {
  CheckIdle();
  // Without parameters the text goes through PQsendQuery unchanged. That form accepts several
  // statements, while PQsendQueryParams accepts only one.
  if (sql.ParamRefs.empty()) return StartCursor(PQsendQuery(FConn.get(), sql.Text.c_str()) != 0);
  TPgParamValues values(sql, params);
  int ok = PQsendQueryParams(FConn.get(), values.Sql.c_str(),
                             static_cast<int>(values.Values.size()), values.Types.data(),
                             values.Values.data(), values.Lengths.data(), values.Formats.data(), 0);
  return StartCursor(ok != 0);
}

std::unique_ptr<TDacPreparedStatement> TPostgreSQLConnection::Prepare(const TParsedSql& sql,
                                                                      const TUniParams& params) {
  CheckIdle();
  // The counter keeps names distinct within the session, so two prepared statements never collide.
  std::string name = "qm_stmt_" + std::to_string(++FPreparedCounter);
  TPgParamValues values(sql, params);
  TPgResult result(PQprepare(FConn.get(), name.c_str(), values.Sql.c_str(),
                             static_cast<int>(values.Types.size()), values.Types.data()));
  if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) throw MakeError(result.get());
  // The parsed statement is kept so that parameter values can be matched by name on every
  // execution.
  return std::make_unique<TPostgreSQLPrepared>(*this, name, sql);
}

std::string TPostgreSQLConnection::MakeCountSql(const std::string& sql) const {
  // The newline before the closing parenthesis keeps a trailing "--" comment in the statement from
  // hiding it.
  return "select count(*) from (" + TrimStatementEnd(sql) + "\n) qm_count";
}

std::vector<TScriptStatement> TPostgreSQLConnection::SplitScript(const std::string& text) const {
  return SplitPostgreSQLScript(text);
}

std::string TPostgreSQLConnection::MetaDataSql(const std::string& kind,
                                               const TSpecificOptions& restrictions) {
  return PostgreSQLMetaDataSql(kind, restrictions);
}

std::unique_ptr<TDacLoader> TPostgreSQLConnection::CreateLoader(const TLoaderSettings& settings) {
  return std::make_unique<TPostgreSQLLoader>(*this, settings);
}
