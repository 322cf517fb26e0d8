// The SQL Server session over db-lib.
#include "dac/sqlserver/USQLServerConnection.h"

#include "dac/sqlserver/USQLServerCursor.h"
#include "dac/sqlserver/USQLServerMetaData.h"
#include "dac/sqlserver/USQLServerScriptSplitter.h"
#include "dac/sqlserver/USQLServerStatements.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"

namespace {

// dbloginfree releases the login record once dbopen has used it or failed.
struct TLoginDeleter {
  void operator()(LOGINREC* login) const { dbloginfree(login); }
};

// Statements are rebuilt with their literals at every execution; the server caches the plans.
class TSQLServerPrepared : public TDacPreparedStatement {
 public:
  // It holds the connection by reference and creates nothing on the server, so each Execute is a
  // full text execution with the parameters inlined.
  TSQLServerPrepared(TSQLServerConnection& connection, TParsedSql sql)
      : FConnection(connection), FSql(std::move(sql)) {}
  std::unique_ptr<TDacCursor> Execute(const TUniParams& params) override {
    return FConnection.ExecuteText(InlineSqlServerParams(FSql, params));
  }

 private:
  TSQLServerConnection& FConnection;
  TParsedSql FSql;
};

}  // namespace

TSQLServerConnection::~TSQLServerConnection() { Close(); }

void TSQLServerConnection::Open(const TDacConnectSettings& settings) {
  // Closing first releases any earlier process, so Open can be called on an open connection.
  Close();
  EnsureDbLibReady();
  std::unique_ptr<LOGINREC, TLoginDeleter> login(dblogin());
  if (!login) throw EUniError("FreeTDS could not allocate a login record");
  bool windows = SameText(TrimBlanks(settings.Options.GetValue("Authentication")), "auWindows");
  // With Windows authentication no user or password goes into the login record.
  if (!windows) {
    DBSETLUSER(login.get(), settings.Username.c_str());
    DBSETLPWD(login.get(), settings.Password.c_str());
  }
  DBSETLAPP(login.get(), "Quillmoor");
  DBSETLCHARSET(login.get(), "UTF-8");
  DBSETLVERSION(login.get(), DBVERSION_74);
  // The largest packet TDS allows (the server answers with the size it grants): a large result
  // arrives in a fifth of the reads the default 4 KB packets take.
  DBSETLPACKET(login.get(), 32767);
  if (!settings.Database.empty()) DBSETLDBNAME(login.get(), settings.Database.c_str());
  // LoginTimeout is in seconds and defaults to 15.
  dbsetlogintime(settings.Options.GetInt("LoginTimeout", 15));
  std::string server = settings.Server.empty() ? "127.0.0.1" : settings.Server;
  server += ":" + std::to_string(settings.Port > 0 ? settings.Port : 1433);

  FMessages.Clear();
  DBPROCESS* dbproc = nullptr;
  {
    // Messages raised during dbopen are gathered into FMessages while the scope lives, so a failed
    // login reports the first error they hold.
    TTdsLoginScope scope(&FMessages);
    dbproc = dbopen(login.get(), server.c_str());
  }
  if (dbproc == nullptr) {
    TTdsMessage message;
    std::string text =
        FMessages.FirstError(message) ? message.Text : "Unable to connect to " + server;
    throw EUniError(text, message.Number);
  }
  FDbProc = dbproc;
  // From here on, the messages of this process are gathered into FMessages for MakeError.
  RegisterDbProcess(dbproc, &FMessages);
  FInTransaction = false;
  FBusyWith = nullptr;
  // If the session settings below fail, the half-opened connection is closed again before the
  // error propagates.
  auto closeOnFailure = OnScopeFailure([this] { Close(); });
  // Without TEXTSIZE the server cuts text, ntext, image and MAX values to 4 KB for db-lib
  // sessions. The ANSI settings are those other client libraries use (db-lib's defaults differ):
  // double quotes name objects, and a value that does not fit raises an error instead of being
  // cut silently.
  ExecCommand(
      "SET TEXTSIZE 2147483647; SET QUOTED_IDENTIFIER ON; SET ANSI_NULLS ON; SET ANSI_PADDING ON; "
      "SET ANSI_WARNINGS ON; SET CONCAT_NULL_YIELDS_NULL ON; SET ARITHABORT ON");
}

void TSQLServerConnection::Close() {
  if (FDbProc != nullptr) {
    // The process leaves the message registry before dbclose releases it.
    UnregisterDbProcess(FDbProc);
    dbclose(FDbProc);
    FDbProc = nullptr;
  }
  FBusyWith = nullptr;
  FInTransaction = false;
  // The cached version belongs to this session and is queried again after the next Open.
  FVersionFull.clear();
}

bool TSQLServerConnection::IsConnected() const { return FDbProc != nullptr && !dbdead(FDbProc); }

void TSQLServerConnection::CheckIdle() const {
  if (FDbProc == nullptr) throw EUniError("Connection is not open");
  // A dead process is reported with the lost-connection flag set.
  if (dbdead(FDbProc))
    throw EUniError("Lost connection to the SQL Server: the connection is closed", 0, {}, true);
  // A statement is refused while a cursor still reads an earlier result.
  if (FBusyWith != nullptr)
    throw EUniError(
        "The connection is still reading the result of another statement; read that result to its "
        "end "
        "or close it first");
}

EUniError TSQLServerConnection::MakeError(const std::string& fallback) const {
  TTdsMessage message;
  // The first error message gathered since the last Clear wins; fallback is used only when none
  // was gathered.
  bool known = FMessages.FirstError(message);
  std::string text = known ? message.Text : fallback;
  // A missing or dead process turns the error into a lost-connection error.
  if (FDbProc == nullptr || dbdead(FDbProc)) {
    if (known && message.FromServer) text = message.Text;
    return EUniError("Lost connection to the SQL Server: " + text, known ? message.Number : 0, {},
                     true);
  }
  return EUniError(text, known ? message.Number : 0);
}

std::unique_ptr<TDacCursor> TSQLServerConnection::ExecuteText(const std::string& sql) {
  CheckIdle();
  // Messages are cleared per statement, so MakeError reports only this statement's messages.
  FMessages.Clear();
  if (dbcmd(FDbProc, sql.c_str()) == FAIL) throw MakeError("the statement could not be queued");
  if (dbsqlexec(FDbProc) == FAIL) {
    // The error is built first; dbcancel then discards pending results so the process can take the
    // next command, and it is skipped when the process is dead.
    EUniError error = MakeError("the statement failed");
    if (!dbdead(FDbProc)) dbcancel(FDbProc);
    throw error;
  }
  return std::make_unique<TSQLServerCursor>(*this);
}

void TSQLServerConnection::ExecCommand(const std::string& sql) {
  auto cursor = ExecuteText(sql);
  TDacRow row;
  // Reading every result set to its end is what frees the connection for the next statement; a
  // statement without a result set needs no fetch.
  while (cursor->HasResultSet() && cursor->Fetch(row)) {
  }
}

std::string TSQLServerConnection::ServerVersionFull() {
  // The version is queried once per session, and only while connected and idle, so asking for it
  // never disturbs a read in progress.
  if (FVersionFull.empty() && IsConnected() && FBusyWith == nullptr) {
    try {
      auto cursor = ExecuteText("select @@version");
      TDacRow row;
      if (cursor->HasResultSet() && cursor->Fetch(row) && !row.IsNull(0))
        FVersionFull = std::string(row.Value(0));
      // The remaining rows are drained so the connection ends idle. On an error the version stays
      // empty and is queried again on the next call.
      while (cursor->Fetch(row)) {
      }
    } catch (const EUniError&) {
    }
  }
  return FVersionFull;
}

std::string TSQLServerConnection::ServerVersion() {
  // "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) ..." gives "15.0.2000.5".
  std::string full = ServerVersionFull();
  size_t dash = full.find(" - ");
  // Text without " - " yields its first line, trimmed.
  if (dash == std::string::npos) return TrimBlanks(TextBefore(full, "\n"));
  std::string rest = TrimBlanks(full.substr(dash + 3));
  // The version ends at the first blank after the dash.
  size_t end = rest.find_first_of(" \t\r\n");
  return end == std::string::npos ? rest : rest.substr(0, end);
}

void TSQLServerConnection::StartTransaction() {
  ExecCommand("BEGIN TRANSACTION");
  // The flag is set only once BEGIN succeeded, and Commit clears it only after COMMIT succeeded.
  FInTransaction = true;
}

void TSQLServerConnection::Commit() {
  ExecCommand("COMMIT TRANSACTION");
  FInTransaction = false;
}

void TSQLServerConnection::Rollback() {
  // The flag is cleared before the statement, so it is false even when the rollback fails. The
  // @@TRANCOUNT guard lets Rollback run with no transaction open without an error.
  FInTransaction = false;
  ExecCommand("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
}

std::unique_ptr<TDacCursor> TSQLServerConnection::Execute(const TParsedSql& sql,
                                                          const TUniParams& params) {
  return ExecuteText(InlineSqlServerParams(sql, params));
}

std::unique_ptr<TDacPreparedStatement> TSQLServerConnection::Prepare(const TParsedSql& sql,
                                                                     const TUniParams&) {
  // The parameters given to Prepare are not used; the values come with each Execute.
  CheckIdle();
  return std::make_unique<TSQLServerPrepared>(*this, sql);
}

std::string TSQLServerConnection::MakeCountSql(const std::string& sql) const {
  return MakeSqlServerCountSql(sql);
}

std::vector<TScriptStatement> TSQLServerConnection::SplitScript(const std::string& text) const {
  return SplitSQLServerScript(text);
}

std::string TSQLServerConnection::MetaDataSql(const std::string& kind,
                                              const TSpecificOptions& restrictions) {
  return SQLServerMetaDataSql(kind, restrictions);
}

std::unique_ptr<TDacLoader> TSQLServerConnection::CreateLoader(const TLoaderSettings&) {
  // Loading on this provider always raises.
  throw EUniError("The SQL Server provider has no bulk loader");
}
