// Batch execution.
#include "Executor.h"

#include <chrono>
#include <thread>

#include <strings.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "DefinitionText.h"
#include "ExecutorSupport.h"
#include "SqlFunctions.h"
#include "Storage.h"
#include "TsqlParser.h"
#include "TsqlTranslator.h"

namespace tds {
namespace {

// Guards gSessionDatabases, which every session thread reads and writes; each helper below holds
// it only for its own lookup or change.
std::mutex gSessionsMutex;
// Current database of each live session, keyed by spid. RunUse writes it through
// SetSessionDatabase and ForgetSession removes the entry. DROP DATABASE scans it to refuse a
// database that another session is still using.
std::map<int, std::string> gSessionDatabases;

// Compares names with strcasecmp, so 'Sales' and 'SALES' count as the same database. The caller's
// own spid is skipped because RunDropDatabase checks its own session's database separately through
// state_.Database.
bool DatabaseInUse(const std::string& db, int exceptSpid) {
  std::lock_guard lock(gSessionsMutex);
  for (const auto& [spid, name] : gSessionDatabases)
    if (spid != exceptSpid && strcasecmp(name.c_str(), db.c_str()) == 0) return true;
  return false;
}

// A client that has just closed its connection may still be registered for a moment while its
// session thread winds down; a drop right after it waits briefly for that instead of failing.
bool DatabaseStaysInUse(const std::string& db, int exceptSpid) {
  // Tries at most 150 times with 20 ms between tries, so a drop waits about three seconds at most
  // before reporting the database as in use. DatabaseInUse takes and releases the mutex on each
  // try, so the closing session can remove its entry between tries.
  for (int attempt = 0; attempt < 150; ++attempt) {
    if (!DatabaseInUse(db, exceptSpid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// These empty types are thrown as exceptions to unwind out of nested Run calls. RunWhile catches
// Break and Continue for the innermost loop. ExecuteWithParameters swallows Return, and any Break
// or Continue outside a loop, which ends the batch quietly.
struct BreakSignal {};
struct ContinueSignal {};
struct ReturnSignal {};
// The batch stops here; the error has been reported already.
struct BatchAborted {};

// Errors after which SQL Server stops the whole batch rather than only the statement.
bool AbortsBatch(const SqlError& e) {
  // A failed statement whose number is in this set, or whose severity is 20 or more, ends the
  // whole batch. Any other error ends only its statement, and RunStatements goes on to the next
  // one. For example, 137 (undeclared variable, raised in RunSelect and RunSetVariable) aborts the
  // batch, while 515 from MapConstraintError (severity 16) does not, unless XACT_ABORT is on.
  static const std::set<int> batchLevel = {102,  105,  113,  137,   156,   174, 195,  206,  207,
                                           208,  241,  242,  245,   529,   911, 1205, 2715, 4104,
                                           4121, 8114, 8169, 40000, 40001, 134, 2812, 3902, 3903};
  return batchLevel.count(e.Number) > 0 || e.Severity >= 20;
}

// Gives the COLLATE suffix that CreateStorageTable appends to a column declaration. Character
// types other than xml, and uniqueidentifier, get QMCI. Date and time types get QMDT. Every other
// type gets an empty string.
std::string Collation(const SqlType& t) {
  if (t.IsCharacter() && t.Id != TypeId::Xml) return " COLLATE QMCI";
  if (t.Id == TypeId::UniqueIdentifier) return " COLLATE QMCI";
  if (t.IsDateTime()) return " COLLATE QMDT";
  return {};
}

// Writes the lowest `digits` nibbles of v in uppercase, most significant first and zero-padded.
// Higher bits are dropped. For example, Hex(0x2A, 4) gives "002A" and Hex(0x12345, 4) gives
// "2345".
std::string Hex(uint64_t v, int digits) {
  static const char* h = "0123456789ABCDEF";
  std::string s;
  for (int k = digits - 1; k >= 0; --k) s.push_back(h[(v >> (4 * k)) & 0xF]);
  return s;
}

}  // namespace

// Overwrites any earlier entry for the spid, so the map always holds the session's latest USE.
void SetSessionDatabase(int spid, const std::string& db) {
  std::lock_guard lock(gSessionsMutex);
  gSessionDatabases[spid] = db;
}

// Once the entry is erased, DatabaseInUse no longer counts this session against DROP DATABASE.
void ForgetSession(int spid) {
  std::lock_guard lock(gSessionsMutex);
  gSessionDatabases.erase(spid);
}

// state_ and sink_ are held by reference and must outlive the Executor. The catalog is built on
// the session's SQLite handle, so catalog reads and writes share the session's transaction.
Executor::Executor(SessionState& state, ResultSink& sink) : state_(state), sink_(sink), catalog_(state.Db) {}

// Rolls back any SQLite transaction still open before resetting the counters, so no uncommitted
// work carries into the next use of the connection. Setting rowCountLimit_ to 0 means no row
// limit. Clearing bulkTable_ means a later bulk load needs a fresh INSERT BULK first.
void Executor::ResetSession() {
  if (!sqlite3_get_autocommit(state_.Db)) sqlite3_exec(state_.Db, "ROLLBACK", nullptr, nullptr, nullptr);
  state_.TranCount = 0;
  state_.Variables.clear();
  state_.IdentityInsertObject = 0;
  state_.NoCount = false;
  state_.QuotedIdentifier = true;
  state_.DateFormat = DateOrder::MDY;
  state_.TextSize = state_.DefaultTextSize;
  fmtOnly_ = false;
  rowCountLimit_ = 0;
  bulkTable_.clear();
}

// A plain batch is a parameterised one with an empty parameter list.
void Executor::ExecuteBatch(const std::string& sql) {
  std::vector<Parameter> none;
  ExecuteWithParameters(sql, none);
}

// Parses the whole batch before running any of it. A parse error is reported at the line
// ParseBatch leaves in errorLine, followed by an error done, and no statement runs. depth_ counts
// nested calls, because EXEC of dynamic SQL and sp_executesql come back in here recursively. Only
// the outermost call sends the final done.
void Executor::ExecuteWithParameters(const std::string& sql, std::vector<Parameter>& params) {
  SetThreadDateOrder(state_.DateFormat);
  int errorLine = 1;
  std::vector<StatementPtr> statements;
  try {
    statements = ParseBatch(sql, errorLine, state_.QuotedIdentifier);
  } catch (const SqlError& e) {
    sink_.Error(e, errorLine);
    sink_.Done(kDoneError, kCmdNone, 0);
    return;
  }
  // The caller's variables are moved aside, so the nested batch starts with only its parameters in
  // scope. They are put back on both the normal path and the exception path.
  auto saved = std::move(state_.Variables);
  state_.Variables.clear();
  // Each parameter becomes a variable holding its declared type and its incoming value.
  for (const auto& p : params) state_.Variables[p.Name] = VariableSlot{p.Type, p.Current};
  ++depth_;
  try {
    // BatchAborted means the error was already reported. A stray Return, Break or Continue simply
    // ends the batch. Any other exception, such as BatchCancelled, restores state and is rethrown
    // below.
    RunStatements(statements);
  } catch (const BatchAborted&) {
  } catch (const ReturnSignal&) {
  } catch (const BreakSignal&) {
  } catch (const ContinueSignal&) {
  } catch (...) {
    --depth_;
    // Copies each parameter's final value back before the outer variables return, so assignments
    // made inside the batch reach the caller's Parameter list. This runs on the rethrow path too.
    for (auto& p : params) p.Current = state_.Variables[p.Name].Current;
    state_.Variables = std::move(saved);
    throw;
  }
  --depth_;
  for (auto& p : params) p.Current = state_.Variables[p.Name].Current;
  state_.Variables = std::move(saved);
  // Nested batches leave the final done to the outermost call, so the client sees exactly one for
  // its request.
  if (depth_ == 0) sink_.Done(kDoneFinal, kCmdNone, 0);
}

// Runs statements in order and records each one's line in line_ for messages sent while it runs. A
// success clears LastError. A SqlError is reported, transaction state is brought back in step with
// SQLite, an error done is sent, and then either the next statement runs or BatchAborted unwinds
// the batch.
void Executor::RunStatements(const std::vector<StatementPtr>& statements) {
  for (const auto& s : statements) {
    line_ = s->Line;
    try {
      Run(*s);
      state_.LastError = 0;
    } catch (const SqlError& e) {
      // A statement the client cancelled stops where it is, without an error of its own.
      if (e.Number == kInterruptedError && sink_.Cancelled()) throw BatchCancelled{};
      // LastError keeps the number of the failed statement until the next statement succeeds.
      state_.LastError = e.Number;
      sink_.Error(e, s->Line);
      // SQLite has a transaction open although no BEGIN TRAN was counted.
      if (!sqlite3_get_autocommit(state_.Db) && state_.TranCount == 0) {
        // A statement failure must not leave a half-done implicit transaction behind.
        sqlite3_exec(state_.Db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      // The failure has already ended SQLite's transaction while the session still counted one
      // open. The counter is reset and the client is told of the rollback, so @@TRANCOUNT stays in
      // step with storage.
      if (state_.TranCount > 0 && sqlite3_get_autocommit(state_.Db)) {
        state_.TranCount = 0;
        sink_.Environment(EnvChange::RollbackTransaction, "", "");
      }
      if (state_.XactAbort && state_.TranCount > 0) {
        // XACT_ABORT: any error ends the transaction as well as the batch.
        if (!sqlite3_get_autocommit(state_.Db)) sqlite3_exec(state_.Db, "ROLLBACK", nullptr, nullptr, nullptr);
        state_.TranCount = 0;
        sink_.Environment(EnvChange::RollbackTransaction, "", "");
      }
      // The error done carries the more bit because either the batch's final done or further
      // statements still follow.
      sink_.Done(kDoneError | kDoneMore, kCmdNone, 0);
      // BatchAborted is caught in ExecuteWithParameters, which skips every remaining statement of
      // this batch.
      if (AbortsBatch(e) || state_.XactAbort) throw BatchAborted{};
    }
    // Cancellation is also checked between statements, so a long batch stops at the next statement
    // boundary.
    if (sink_.Cancelled()) throw BatchCancelled{};
  }
}

// Builds the done status for a finished statement. The more bit is always set. The count bit is
// set only when a count is wanted and NOCOUNT is off. The in-transaction bit is set while
// TranCount is above zero. For example, an INSERT of 3 rows under NOCOUNT ON inside BEGIN TRAN
// sends more plus in-transaction, with the count 3 but without the count bit.
void Executor::Done(uint16_t command, int64_t count, bool withCount) {
  uint16_t status = kDoneMore;
  if (withCount && !state_.NoCount) status |= kDoneCount;
  if (state_.TranCount > 0) status |= kDoneInTransaction;
  sink_.Done(status, command, count);
}

// Dispatches on the statement kind. Each static_cast relies on the parser building the matching
// statement class for that kind. Break and Continue do no work and only throw their signal.
void Executor::Run(const Statement& s) {
  using K = Statement::Kind;
  switch (s.K) {
    case K::Select: RunSelect(static_cast<const SelectStatement&>(s)); break;
    case K::Insert: RunInsert(static_cast<const InsertStatement&>(s)); break;
    case K::Update: RunUpdate(static_cast<const UpdateStatement&>(s)); break;
    case K::Delete: RunDelete(static_cast<const DeleteStatement&>(s)); break;
    case K::Truncate: RunTruncate(static_cast<const TableStatement&>(s)); break;
    case K::CreateTable: RunCreateTable(static_cast<const CreateTableStatement&>(s)); break;
    case K::DropTable: RunDropTable(static_cast<const TableStatement&>(s), false); break;
    case K::DropView: RunDropTable(static_cast<const TableStatement&>(s), true); break;
    case K::CreateIndex: RunCreateIndex(static_cast<const CreateIndexStatement&>(s)); break;
    case K::DropIndex: RunDropIndex(static_cast<const TableStatement&>(s)); break;
    case K::AlterTable: RunAlterTable(static_cast<const AlterTableStatement&>(s)); break;
    case K::CreateView: RunCreateView(static_cast<const CreateViewStatement&>(s)); break;
    case K::CreateSchema: RunSchema(static_cast<const NameStatement&>(s), true); break;
    case K::DropSchema: RunSchema(static_cast<const NameStatement&>(s), false); break;
    case K::CreateDatabase: RunCreateDatabase(static_cast<const NameStatement&>(s)); break;
    case K::DropDatabase: RunDropDatabase(static_cast<const NameStatement&>(s)); break;
    case K::Use: RunUse(static_cast<const NameStatement&>(s)); break;
    case K::SetOption: RunSetOption(static_cast<const SetOptionStatement&>(s)); break;
    case K::SetIdentityInsert: RunIdentityInsert(static_cast<const TableStatement&>(s)); break;
    case K::Declare: RunDeclare(static_cast<const DeclareStatement&>(s)); break;
    case K::SetVariable: RunSetVariable(static_cast<const SetVariableStatement&>(s)); break;
    case K::If: RunIf(static_cast<const IfStatement&>(s)); break;
    case K::While: RunWhile(static_cast<const IfStatement&>(s)); break;
    case K::Block: RunStatements(static_cast<const BlockStatement&>(s).Body); break;
    case K::BeginTran:
    case K::Commit:
    case K::Rollback: RunTransaction(s); break;
    case K::Print:
    case K::RaiseError:
    case K::Return: RunMessage(static_cast<const MessageStatement&>(s)); break;
    case K::Exec: RunExec(static_cast<const ExecStatement&>(s)); break;
    case K::Break: throw BreakSignal{};
    case K::Continue: throw ContinueSignal{};
    // INSERT BULK only resolves the target and remembers its database, schema and name. BulkInsert
    // resolves it again when the rows arrive, so the table must still exist then.
    case K::InsertBulk: {
      Translator tr(state_, catalog_);
      TableInfo t = tr.RequireTable(static_cast<const InsertBulkStatement&>(s).Table);
      bulkTable_ = {t.Db, t.Schema, t.Name};
      Done(kCmdNone, 0, false);
      break;
    }
    case K::CreateModule: RunCreateModule(static_cast<const ModuleStatement&>(s)); break;
    case K::DropObjects: RunDropObjects(static_cast<const DropObjectsStatement&>(s)); break;
    case K::CreateType: RunCreateType(static_cast<const CreateTypeStatement&>(s)); break;
    // Statements parsed as Ignored still get a done, so the client sees one reply per statement.
    case K::Ignored: Done(kCmdNone, 0, false); break;
  }
}

// ------------------------------------------------------------------ queries

void Executor::BindVariables(sqlite3_stmt* stmt) {
  // SQLite reports each named parameter with its prefix character, and it is looked up under that
  // exact name. Nameless parameters and names with no declared variable are left unbound, which
  // SQLite treats as NULL.
  int n = sqlite3_bind_parameter_count(stmt);
  for (int k = 1; k <= n; ++k) {
    const char* name = sqlite3_bind_parameter_name(stmt, k);
    if (!name) continue;
    auto it = state_.Variables.find(name);
    if (it != state_.Variables.end()) BindValue(stmt, k, it->second.Current);
  }
}

// Takes the write lock first for any statement that is not read-only, then binds variables and
// runs the statement to the end. sqlite3_changes64 gives the rows changed by the last INSERT,
// UPDATE or DELETE. For a WITH ... INSERT it is the number of rows inserted.
int64_t Executor::Exec(const std::string& sql) {
  SqliteStatement st(state_.Db, sql);
  if (!sqlite3_stmt_readonly(st.Get())) TakeWriteLockInUserTransaction(state_.Db);
  BindVariables(st.Get());
  st.Run();
  return sqlite3_changes64(state_.Db);
}

// sqlite3_exec runs every semicolon-separated statement in the string but binds no parameters, so
// variables cannot be used here. A message beginning with "QMERR|" goes through ThrowSqliteError.
// Any other failure becomes 40001, which is in the batch-aborting list.
void Executor::ExecMany(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(state_.Db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : "";
    sqlite3_free(err);
    if (msg.rfind("QMERR|", 0) == 0) ThrowSqliteError(state_.Db, rc);
    throw SqlError(40001, "Storage error: " + msg);
  }
}

// Runs in one of two modes. With assignTo, rows feed variables and no result is sent. Otherwise a
// result set is sent. useHints applies only when the translator typed every column and the counts
// agree. For example, 3 hints against 4 columns ignores all of them.
int64_t Executor::RunQuery(const std::string& sql, const std::vector<std::optional<SqlType>>& hints, bool hintsComplete,
                           const std::vector<std::string>* assignTo) {
  SqliteStatement st(state_.Db, sql);
  sqlite3_stmt* stmt = st.Get();
  BindVariables(stmt);
  int n = sqlite3_column_count(stmt);
  bool useHints = hintsComplete && int(hints.size()) == n;
  // Each row overwrites the assigned variables, so the last row wins. Columns with an empty target
  // name are skipped. Zero rows leave every variable unchanged and set RowCount to 0.
  if (assignTo) {
    int64_t rows = 0;
    while (st.Step()) {
      ++rows;
      for (int k = 0; k < n && k < int(assignTo->size()); ++k) {
        if ((*assignTo)[k].empty()) continue;
        auto& slot = state_.Variables.at((*assignTo)[k]);
        slot.Current = ConvertToType(ColumnValue(stmt, k), slot.Type);
      }
      if (rowCountLimit_ && rows >= rowCountLimit_) break;
    }
    state_.RowCount = rows;
    return rows;
  }
  // The first row is stepped before the column metadata is built, so a column with no declared
  // type can take its type from that row's value. With FMTONLY on, nothing is stepped: only the
  // columns go out, followed by zero rows.
  bool hasRow = fmtOnly_ ? false : st.Step();
  std::vector<ResultColumn> cols(n);
  for (int k = 0; k < n; ++k) {
    ResultColumn& c = cols[k];
    const char* name = sqlite3_column_name(stmt, k);
    c.Name = name ? name : "";
    std::optional<SqlType> type;
    if (const char* decl = sqlite3_column_decltype(stmt, k)) type = ParseStorageDeclaration(decl);
    if (!type && useHints && hints[k]) type = hints[k];
    // Types are chosen in order: storage declaration, then translator hint, then the first value's
    // storage class. For example, an untyped 5000000000 falls outside the int32 range and becomes
    // BigInt. A NULL value, or no row at all, gives Int.
    if (!type) {
      switch (hasRow ? sqlite3_column_type(stmt, k) : SQLITE_NULL) {
        case SQLITE_INTEGER: {
          int64_t v = sqlite3_column_int64(stmt, k);
          type = SqlType{v >= INT32_MIN && v <= INT32_MAX ? TypeId::Int : TypeId::BigInt};
          break;
        }
        case SQLITE_FLOAT: type = SqlType{TypeId::Float}; break;
        case SQLITE_TEXT: type = SqlType{TypeId::NVarChar, kMaxLength}; break;
        case SQLITE_BLOB: type = SqlType{TypeId::VarBinary, kMaxLength}; break;
        default: type = SqlType{TypeId::Int}; break;
      }
    }
    c.Type = *type;
    const char* table = sqlite3_column_table_name(stmt, k);
    const char* origin = sqlite3_column_origin_name(stmt, k);
    // Table and origin names exist only for columns read straight from a table, not for computed
    // ones. Nullability then comes from SQLite's column metadata. Identity comes from the catalog
    // row matched by storage name, and is checked only for integer and exact numeric types.
    if (table && origin) {
      int notNull = 0, primaryKey = 0, autoinc = 0;
      if (sqlite3_table_column_metadata(state_.Db, sqlite3_column_database_name(stmt, k), table, origin, nullptr,
                                        nullptr, &notNull, &primaryKey, &autoinc) == SQLITE_OK)
        c.Nullable = !notNull;
      if (c.Type.IsInteger() || c.Type.IsExactNumeric()) {
        SqliteStatement identity(state_.Db,
                                 "SELECT c.is_identity FROM qm_objects o JOIN qm_columns c ON c.object_id = "
                                 "o.object_id WHERE o.storage_name = ? AND c.name = ?");
        identity.Bind(1, std::string(table)).Bind(2, std::string(origin));
        c.Identity = identity.Step() && identity.Int(0) != 0;
      }
    }
  }
  sink_.BeginRows(cols);
  int64_t rows = 0;
  while (hasRow) {
    sink_.Row(stmt);
    ++rows;
    // (rows & 127) is zero at every multiple of 128, so cancellation is checked every 128 rows
    // instead of on every row.
    if ((rows & 127) == 0 && sink_.Cancelled()) throw BatchCancelled{};
    // SET ROWCOUNT n stops after n rows are sent. The remaining rows are never stepped.
    if (rowCountLimit_ && rows >= rowCountLimit_) break;
    hasRow = st.Step();
  }
  state_.RowCount = rows;
  Done(kCmdSelect, rows, true);
  return rows;
}

// Assignments are looked for only in the first query spec, and only when it is not nested
// (NestedIndex[0] < 0). Mixing assigned and plain items fails with 141. For example, SELECT @a =
// x, y gives assign = {"@a", ""}, which is rejected.
void Executor::RunSelect(const SelectStatement& s) {
  Translator tr(state_, catalog_);
  // SELECT @v = expr assigns instead of returning rows.
  std::vector<std::string> assign;
  bool assigning = false;
  if (!s.Query->Specs.empty() && s.Query->NestedIndex[0] < 0) {
    for (const auto& item : s.Query->Specs[0].Items) {
      assign.push_back(item.AssignTo);
      if (!item.AssignTo.empty()) {
        assigning = true;
        if (!state_.Variables.count(item.AssignTo))
          throw SqlError(137, "Must declare the scalar variable \"" + item.AssignTo + "\".", 15, 2);
      }
    }
    if (assigning && std::any_of(assign.begin(), assign.end(), [](const std::string& a) { return a.empty(); }))
      throw SqlError(
          141,
          "A SELECT statement that assigns a value to a variable must not be combined with data-retrieval operations.",
          15);
  }
  // SELECT ... INTO is diverted before translation, because SelectInto must first let the
  // translator accept the INTO.
  if (!s.Query->Specs.empty() && s.Query->NestedIndex[0] < 0 && !s.Query->Specs[0].Into.empty()) {
    SelectInto(s, tr);
    return;
  }
  TranslatedQuery q = tr.TranslateSelect(*s.Query);
  if (assigning) {
    RunQuery(q.Sql, q.Types, q.TypesComplete, &assign);
    return;
  }
  RunQuery(q.Sql, q.Types, q.TypesComplete);
}

// Creates a new table from a query's result. The same checks as CREATE TABLE come first: the
// schema must exist (2760) and the name must be free (2714). AllowInto lets the translator accept
// the INTO clause.
void Executor::SelectInto(const SelectStatement& s, Translator& tr) {
  const auto& into = s.Query->Specs[0].Into;
  ResolvedName n = tr.Resolve(into);
  if (!catalog_.SchemaExists(n.Db, n.Schema))
    throw SqlError(2760, "The specified schema name \"" + n.Schema +
                             "\" either does not exist or you do not have permission to use it.");
  if (catalog_.ObjectNameTaken(n.Db, n.Schema, n.Name))
    throw SqlError(2714, "There is already an object named '" + into.back() + "' in the database.");
  tr.AllowInto = true;
  TranslatedQuery q = tr.TranslateSelect(*s.Query);
  // The new table's columns take the result's types; a column whose type only the data tells
  // takes it from the first row.
  std::vector<ColumnInfo> columns;
  {
    // The probe runs the query once to learn column names and types, and is finalised at the end
    // of this block, before the table is created. The query then runs a second time for the insert
    // below.
    SqliteStatement probe(state_.Db, q.Sql);
    BindVariables(probe.Get());
    int count = sqlite3_column_count(probe.Get());
    bool useHints = q.TypesComplete && int(q.Types.size()) == count;
    bool hasRow = probe.Step();
    for (int k = 0; k < count; ++k) {
      ColumnInfo c;
      c.ColumnId = k + 1;
      c.Name = sqlite3_column_name(probe.Get(), k);
      if (c.Name.empty())
        throw SqlError(
            1038,
            "An object or column name is missing or empty. For SELECT INTO statements, verify each column has a name.",
            15);
      for (const auto& other : columns)
        if (Same(other.Name, c.Name))
          throw SqlError(2705, "Column names in each table must be unique. Column name '" + c.Name + "' in table '" +
                                   into.back() + "' is specified more than once.");
      // Unlike RunQuery, an integer first value always gives Int here, whatever its magnitude.
      std::optional<SqlType> t;
      if (const char* decl = sqlite3_column_decltype(probe.Get(), k)) t = ParseStorageDeclaration(decl);
      if (!t && useHints) t = q.Types[k];
      if (!t) {
        switch (hasRow ? sqlite3_column_type(probe.Get(), k) : SQLITE_NULL) {
          case SQLITE_INTEGER: t = SqlType{TypeId::Int}; break;
          case SQLITE_FLOAT: t = SqlType{TypeId::Float}; break;
          case SQLITE_BLOB: t = SqlType{TypeId::VarBinary, kMaxLength}; break;
          case SQLITE_TEXT: t = SqlType{TypeId::NVarChar, kMaxLength}; break;
          default: t = SqlType{TypeId::Int}; break;
        }
      }
      c.Type = *t;
      // A copied rowversion column becomes binary(8), because the new table generates no
      // rowversion values of its own.
      if (c.Type.Id == TypeId::Timestamp) c.Type = SqlType{TypeId::Binary, 8};
      columns.push_back(std::move(c));
    }
  }
  // The storage table, the catalog entry and the copied rows are all created inside this one
  // Savepoint, which is committed only after the insert succeeds.
  Savepoint sp(state_.Db);
  std::string storage = n.Db + "." + n.Schema + "." + n.Name;
  CreateStorageTable(storage, columns);
  int64_t id = catalog_.AddTable(n.Db, n.Schema, n.Name, storage, false, columns, "");
  TableInfo table = *catalog_.FindTableById(id);
  std::string names, values, list;
  // Source columns are renamed positionally qm_c0, qm_c1, …, so the user's result names cannot
  // clash in the CTE. Each value passes through the new column's conversion. For example, SELECT
  // id, name INTO t2 FROM t1 becomes WITH qm_source(qm_c0, qm_c1) AS (...) INSERT INTO "db.dbo.t2"
  // ("id", "name") SELECT qm_conv(qm_c0, ...), qm_conv(qm_c1, ...) FROM qm_source.
  for (size_t k = 0; k < columns.size(); ++k) {
    std::string col = "qm_c" + std::to_string(k);
    names += (k ? ", " : "") + col;
    values += (k ? ", " : "") + AssignSql(table.Columns[k], table, col);
    list += (k ? ", " : "") + Q(columns[k].Name);
  }
  int64_t rows = Exec("WITH qm_source(" + names + ") AS (" + q.Sql + ") INSERT INTO " + Q(storage) + " (" + list +
                      ") SELECT " + values + " FROM qm_source");
  sp.Commit();
  state_.RowCount = rows;
  Done(kCmdSelect, rows, true);
}

// Evaluates one scalar expression by translating it and selecting it through SQLite with the
// session's variables bound. If no row comes back, the result is NULL.
Value Executor::Evaluate(const Expr& e) {
  Translator tr(state_, catalog_);
  SqliteStatement st(state_.Db, "SELECT " + tr.TranslateExpr(e));
  BindVariables(st.Get());
  if (!st.Step()) return Value::Null();
  return ColumnValue(st.Get(), 0);
}

// The CASE turns an unknown (NULL) condition into 0, so IF or WHILE on NULL takes the false
// branch. For example, IF @x > 1 with @x NULL runs the ELSE branch.
bool Executor::Condition(const Expr& e) {
  Translator tr(state_, catalog_);
  SqliteStatement st(state_.Db, "SELECT CASE WHEN " + tr.TranslateExpr(e) + " THEN 1 ELSE 0 END");
  BindVariables(st.Get());
  return st.Step() && st.Int(0) == 1;
}

// ------------------------------------------------------------------ DML

std::string Executor::AssignSql(const ColumnInfo& c, const TableInfo& table, const std::string& valueSql) {
  // Wraps a value in qm_conv, passing the column's type declaration and a "table '…', column '…'"
  // label built from the table's full name and the column name. Every value written by INSERT,
  // UPDATE, SELECT INTO, column rebuilds and bulk loads goes through this.
  std::string target = "table '" + table.FullName() + "', column '" + c.Name + "'";
  return "qm_conv(" + valueSql + ", " + T(TypeDeclaration(c.Type)) + ", " + T(target) + ")";
}

// The stored default text is parsed and translated again on each use, then converted to the
// column's type. A column with no default yields the literal NULL.
std::string Executor::DefaultExpressionSql(const ColumnInfo& c, const TableInfo& table) {
  if (c.DefaultDefinition.empty()) return "NULL";
  ExprPtr e = ParseExpression(c.DefaultDefinition);
  Translator tr(state_, catalog_);
  return AssignSql(c, table, tr.TranslateExpr(*e));
}

// Turns SQLite constraint failures into SQL Server errors, and throws on every path. For NOT NULL,
// the text after the last '.' in the message is taken as the column name. Any message that is
// neither NOT NULL nor UNIQUE is rethrown as it came.
void Executor::MapConstraintError(const SqlError& e, const TableInfo& table, const char* verb) {
  std::string msg = e.what();
  if (msg.find("NOT NULL constraint failed") != std::string::npos) {
    std::string column = msg.substr(msg.rfind('.') + 1);
    throw SqlError(515,
                   "Cannot insert the value NULL into column '" + column + "', table '" + table.FullName() +
                       "'; column does not allow nulls. " + verb + " fails.",
                   16, 2);
  }
  if (msg.find("UNIQUE constraint failed") != std::string::npos) {
    // Find the unique index whose columns the message names.
    std::vector<std::string> cols;
    // The part after ':' is split on commas, and the text after each item's last '.' is kept. For
    // example, "UNIQUE constraint failed: t.a, t.b" gives {"a", "b"}.
    size_t p = msg.find(':');
    std::string list = p == std::string::npos ? "" : msg.substr(p + 1);
    size_t start = 0;
    while (start < list.size()) {
      size_t comma = list.find(',', start);
      std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      cols.push_back(item.substr(item.rfind('.') + 1));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // An index matches when it is unique, has the same number of key columns, and contains every
    // named column, in any order. Keys {b, a} therefore match {"a", "b"}.
    for (const auto& idx : catalog_.Indexes(table.ObjectId)) {
      if (!idx.Unique || idx.KeyColumnIds.size() != cols.size()) continue;
      bool match = true;
      for (size_t k = 0; k < cols.size(); ++k) {
        const ColumnInfo* c = table.FindColumn(cols[k]);
        if (!c || std::find(idx.KeyColumnIds.begin(), idx.KeyColumnIds.end(), c->ColumnId) == idx.KeyColumnIds.end())
          match = false;
      }
      if (!match) continue;
      std::string object = table.Schema + "." + table.Name;
      // An index backing a PRIMARY KEY or UNIQUE constraint reports 2627 with the constraint name.
      // A plain unique index reports 2601. When no index matches, a generic 2627 without a name is
      // raised below.
      if (idx.PrimaryKey || idx.UniqueConstraint)
        throw SqlError(2627,
                       std::string("Violation of ") + (idx.PrimaryKey ? "PRIMARY KEY" : "UNIQUE KEY") +
                           " constraint '" + idx.Name + "'. Cannot insert duplicate key in object '" + object + "'.",
                       14, 1);
      throw SqlError(2601,
                     "Cannot insert duplicate key row in object '" + object + "' with unique index '" + idx.Name + "'.",
                     14, 1);
    }
    throw SqlError(2627,
                   "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object '" + table.Schema + "." +
                       table.Name + "'.",
                   14, 1);
  }
  throw e;
}

// Builds one SQL INSERT with explicitly targeted columns first and generated columns ("extras")
// after them. With a column list, each named column is checked for existing, for duplicates (264),
// for being rowversion (273), and for being identity without IDENTITY_INSERT (544).
void Executor::RunInsert(const InsertStatement& s) {
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(s.Table);
  if (table.IsView) throw NotSupported("INSERT into a view");
  if (s.ExecSource) throw NotSupported("INSERT ... EXEC");
  bool identityInsert = state_.IdentityInsertObject == table.ObjectId;
  std::vector<const ColumnInfo*> targets;
  if (!s.Columns.empty()) {
    for (const auto& name : s.Columns) {
      const ColumnInfo* c = table.FindColumn(name);
      if (!c) throw InvalidColumn(name);
      for (const auto* t : targets)
        if (t == c)
          throw SqlError(264,
                         "The column name '" + c->Name +
                             "' is specified more than once in the SET clause or column list of an INSERT. A column "
                             "cannot be assigned more than one value in the same clause. Modify the clause to make "
                             "sure that a column is updated only once. If this statement updates or inserts columns "
                             "into a view, column aliasing can conceal the duplication in your code.");
      if (c->Type.Id == TypeId::Timestamp)
        throw SqlError(273,
                       "Cannot insert an explicit value into a timestamp column. Use INSERT with a column list to "
                       "exclude the timestamp column, or insert a DEFAULT into the timestamp column.");
      if (c->Identity && !identityInsert)
        throw SqlError(544, "Cannot insert explicit value for identity column in table '" + table.Name +
                                "' when IDENTITY_INSERT is set to OFF.");
      targets.push_back(c);
    }
  } else {
    // Without a column list, the targets are every column except identity and rowversion ones, in
    // table order. VALUES rows must then supply exactly those.
    bool hasIdentity = false;
    for (const auto& c : table.Columns) {
      if (c.Identity) {
        hasIdentity = true;
        continue;
      }
      if (c.Type.Id == TypeId::Timestamp) continue;
      targets.push_back(&c);
    }
    // With IDENTITY_INSERT on, the identity value can only come through a column list, so a
    // list-less insert into a table with an identity column fails with 8101. DEFAULT VALUES is
    // exempt.
    if (identityInsert && hasIdentity && !s.DefaultValues)
      throw SqlError(8101, "An explicit value for the identity column in table '" + table.FullName() +
                               "' can only be specified when a column list is used and IDENTITY_INSERT is ON.");
  }
  // Columns the statement does not name: identity, rowversion and defaults.
  std::vector<std::pair<const ColumnInfo*, std::string>> extras;
  // Every untargeted column gets the next identity, a new rowversion, or its default. A column
  // with none of these is left out of the statement, so storage gives it NULL. Leaving the
  // identity column out while IDENTITY_INSERT is on fails with 545.
  for (const auto& c : table.Columns) {
    if (std::find(targets.begin(), targets.end(), &c) != targets.end()) continue;
    if (c.Identity) {
      if (identityInsert)
        throw SqlError(545, "Explicit value must be specified for identity column in table '" + table.Name +
                                "' either when IDENTITY_INSERT is set to ON or when a replication user is inserting "
                                "into a NOT FOR REPLICATION identity column.");
      extras.emplace_back(&c, "qm_identity_next(" + std::to_string(table.ObjectId) + ")");
    } else if (c.Type.Id == TypeId::Timestamp) {
      extras.emplace_back(&c, "qm_rowversion()");
    } else if (!c.DefaultDefinition.empty()) {
      extras.emplace_back(&c, DefaultExpressionSql(c, table));
    }
  }
  // The column list holds the targets followed by the extras. Every VALUES row and the SELECT list
  // below keep that same order.
  std::string columnList;
  for (const auto* c : targets) columnList += (columnList.empty() ? "" : ", ") + Q(c->Name);
  for (const auto& [c, sql] : extras) columnList += (columnList.empty() ? "" : ", ") + Q(c->Name);
  // Only targets go through valueFor. An identity column is a target only under IDENTITY_INSERT,
  // and its explicit value is wrapped in qm_identity_seen with the table's object id.
  auto valueFor = [&](const ColumnInfo& c, const std::string& sql) {
    std::string v = AssignSql(c, table, sql);
    if (c.Identity) v = "qm_identity_seen(" + std::to_string(table.ObjectId) + ", " + v + ")";
    return v;
  };
  std::string sql;
  // With no generated columns, SQLite's own DEFAULT VALUES is used. Otherwise only the generated
  // columns are listed and given their expressions.
  if (s.DefaultValues) {
    if (extras.empty()) sql = "INSERT INTO " + Q(table.StorageName) + " DEFAULT VALUES";
    else {
      sql = "INSERT INTO " + Q(table.StorageName) + " (" + columnList + ") VALUES (";
      for (size_t k = 0; k < extras.size(); ++k) sql += (k ? ", " : "") + extras[k].second;
      sql += ")";
    }
  } else if (!s.Rows.empty()) {
    // More than 1000 row constructors fail with 10738 before any SQL is built. Each row must then
    // have exactly as many values as targets: more values gives 110, fewer gives 109.
    if (s.Rows.size() > 1000)
      throw SqlError(10738,
                     "The number of row value expressions in the INSERT statement exceeds the maximum allowed number "
                     "of 1000 row values.",
                     15);
    sql.reserve(s.Rows.size() * 64);
    sql = "INSERT INTO " + Q(table.StorageName) + " (" + columnList + ") VALUES ";
    for (size_t r = 0; r < s.Rows.size(); ++r) {
      const auto& row = s.Rows[r];
      if (row.size() > targets.size())
        throw SqlError(
            110,
            "There are fewer columns in the INSERT statement than values specified in the VALUES clause. The number of "
            "values in the VALUES clause must match the number of columns specified in the INSERT statement.",
            15);
      if (row.size() < targets.size())
        throw SqlError(
            109,
            "There are more columns in the INSERT statement than values specified in the VALUES clause. The number of "
            "values in the VALUES clause must match the number of columns specified in the INSERT statement.",
            15);
      sql += r ? ", (" : "(";
      for (size_t k = 0; k < row.size(); ++k) {
        if (k) sql += ", ";
        const ColumnInfo& c = *targets[k];
        // The DEFAULT keyword inserts the column's default, or NULL when it has none. The identity
        // column refuses it with 339.
        if (row[k]->K == Expr::Kind::Default) {
          if (c.Identity) throw SqlError(339, "DEFAULT or NULL are not allowed as explicit identity values.");
          sql += c.DefaultDefinition.empty() ? "NULL" : DefaultExpressionSql(c, table);
        } else {
          sql += valueFor(c, tr.TranslateExpr(*row[k]));
        }
      }
      for (const auto& [c, extra] : extras) sql += ", " + extra;
      sql += ")";
    }
  } else {
    // INSERT ... SELECT. The probe only prepares the source query, without stepping it, to count
    // its columns against the targets. Fewer columns gives 120, more gives 121.
    std::string ctes = tr.TranslateCtes(s.With);
    TranslatedQuery q = tr.TranslateSelect(*s.Query);
    int count;
    {
      SqliteStatement probe(state_.Db, ctes + q.Sql);
      count = sqlite3_column_count(probe.Get());
    }
    if (count != int(targets.size()))
      throw SqlError(count < int(targets.size()) ? 120 : 121,
                     count < int(targets.size())
                         ? "The select list for the INSERT statement contains fewer items than the insert list. The "
                           "number of SELECT values must match the number of INSERT columns."
                         : "The select list for the INSERT statement contains more items than the insert list. The "
                           "number of SELECT values must match the number of INSERT columns.",
                     15);
    std::string names, values;
    for (int k = 0; k < count; ++k) {
      std::string col = "qm_c" + std::to_string(k);
      names += (k ? ", " : "") + col;
      values += (k ? ", " : "") + valueFor(*targets[k], col);
    }
    for (const auto& [c, extra] : extras) values += (values.empty() ? "" : ", ") + extra;
    // The statement itself starts WITH qm_source, so the user's CTEs are moved inside a subquery.
    // For example, WITH c AS (...) SELECT ... becomes WITH qm_source(...) AS (SELECT * FROM (WITH
    // c AS (...) SELECT ...)) INSERT ...
    std::string source = ctes.empty() ? q.Sql : "SELECT * FROM (" + ctes + q.Sql + ")";
    sql = "WITH qm_source(" + names + ") AS (" + source + ") INSERT INTO " + Q(table.StorageName) + " (" + columnList +
          ") SELECT " + values + " FROM qm_source";
  }
  int64_t n;
  // MapConstraintError always throws, so n is always set when execution reaches the RowCount
  // update.
  try {
    n = Exec(sql);
  } catch (const SqlError& e) {
    MapConstraintError(e, table, "INSERT");
  }
  state_.RowCount = n;
  Done(kCmdInsert, n, true);
}

namespace {
// Finds the FROM item an UPDATE or DELETE names as its target (T-SQL's UPDATE alias ... FROM).
const TableRef* FindTarget(const TableRef& r, const std::string& name) {
  // Searches joins depth first, left side before right. A named table matches by its alias, or by
  // the last part of its name when it has no alias. Derived tables and other kinds never match.
  if (r.K == TableRef::Kind::Join) {
    if (auto* x = FindTarget(*r.Left, name)) return x;
    return FindTarget(*r.Right, name);
  }
  if (r.K != TableRef::Kind::Named) return nullptr;
  std::string alias = r.HasAlias ? r.Alias : r.Name.back();
  return Same(alias, name) ? &r : nullptr;
}
}  // namespace

// Supports UPDATE with or without FROM. The target is looked for in FROM only when the UPDATE
// names a single-part table or alias. With FROM, the storage table is aliased qm_target and joined
// to its FROM copy by rowid, using SQLite's UPDATE ... FROM.
void Executor::RunUpdate(const UpdateStatement& s) {
  Translator tr(state_, catalog_);
  if (s.Top && !s.From.empty()) throw NotSupported("UPDATE TOP with FROM");
  std::string ctes = tr.TranslateCtes(s.With);
  const TableRef* target = nullptr;
  if (!s.From.empty() && s.Table.size() == 1)
    for (const auto& r : s.From)
      if ((target = FindTarget(*r, s.Table[0]))) break;
  TableInfo table = tr.RequireTable(target ? target->Name : s.Table);
  if (table.IsView) throw NotSupported("UPDATE of a view");
  std::string alias = target ? (target->HasAlias ? target->Alias : target->Name.back()) : table.Name;
  std::string sql =
      ctes + "UPDATE " + Q(table.StorageName) + (s.From.empty() ? " AS " + Q(alias) : " AS qm_target") + " SET ";
  std::string from;
  if (!s.From.empty()) {
    // PushFrame starts an empty name scope that the FROM list fills in. Without FROM, the target
    // under its alias is the only table in scope.
    tr.PushFrame();
    from = tr.TranslateFromList(s.From);
  } else {
    tr.PushTable(table, alias);
  }
  bool first = true;
  // Each SET target must be a real column of the table. Identity columns fail with 8102 and
  // rowversion columns with 272.
  for (size_t k = 0; k < s.Sets.size(); ++k) {
    const auto& [targetParts, value] = s.Sets[k];
    if (targetParts.size() == 1 && targetParts[0][0] == '@') throw NotSupported("SET @variable in UPDATE");
    const ColumnInfo* c = table.FindColumn(targetParts.back());
    if (!c) throw InvalidColumn(targetParts.back());
    if (c->Identity) throw SqlError(8102, "Cannot update identity column '" + c->Name + "'.");
    if (c->Type.Id == TypeId::Timestamp) throw SqlError(272, "Cannot update a timestamp column.");
    std::string v;
    if (value->K == Expr::Kind::Default) v = c->DefaultDefinition.empty() ? "NULL" : DefaultExpressionSql(*c, table);
    else {
      v = tr.TranslateExpr(*value);
      const std::string& op = s.SetOperators[k];
      // Compound operators use their first character. += on a character column becomes ||, other
      // += becomes qm_add, /= becomes qm_div, and the rest are written inline. For example, SET
      // qty -= 2 gives ("t"."qty" - 2), which is then converted to the column's type.
      if (op != "=") {
        std::string current = s.From.empty() ? Q(alias) + "." + Q(c->Name) : "qm_target." + Q(c->Name);
        std::string o = op.substr(0, 1);
        if (o == "+")
          v = c->Type.IsCharacter() ? "(" + current + " || " + v + ")" : "qm_add(" + current + ", " + v + ")";
        else if (o == "/") v = "qm_div(" + current + ", " + v + ")";
        else v = "(" + current + " " + o + " " + v + ")";
      }
      v = AssignSql(*c, table, v);
    }
    sql += (first ? "" : ", ") + Q(c->Name) + " = " + v;
    first = false;
  }
  // Every rowversion column is refreshed on each updated row, whatever the SET list names.
  for (const auto& c : table.Columns)
    if (c.Type.Id == TypeId::Timestamp) sql += ", " + Q(c.Name) + " = qm_rowversion()";
  std::string where = s.Where ? tr.TranslateExpr(*s.Where) : std::string();
  if (!s.From.empty()) {
    sql += " FROM " + from;
    // For example, UPDATE t SET a = 1 FROM t JOIN u ON ... produces ... AS qm_target SET ... FROM
    // <from list> WHERE qm_target.rowid = "t".rowid AND (<where>).
    std::string link = target ? "qm_target.rowid = " + Q(alias) + ".rowid" : std::string();
    if (!target) throw NotSupported("UPDATE ... FROM without the target table in FROM");
    sql += " WHERE " + link + (where.empty() ? "" : " AND (" + where + ")");
  } else if (s.Top || rowCountLimit_) {
    // TOP (n) or SET ROWCOUNT n: any n matching rows, as SQL Server picks them.
    std::string limit = s.Top ? tr.TranslateExpr(*s.Top) : std::to_string(rowCountLimit_);
    // The limit is applied by choosing rowids in a subquery, so TOP or ROWCOUNT caps the rows
    // updated, in whatever order SQLite returns them.
    sql += " WHERE rowid IN (SELECT rowid FROM " + Q(table.StorageName) + " AS " + Q(alias) +
           (where.empty() ? "" : " WHERE " + where) + " LIMIT (" + limit + "))";
  } else if (!where.empty()) {
    sql += " WHERE " + where;
  }
  int64_t n;
  try {
    n = Exec(sql);
  } catch (const SqlError& e) {
    MapConstraintError(e, table, "UPDATE");
  }
  state_.RowCount = n;
  Done(kCmdUpdate, n, true);
}

// Every form deletes by rowid or by a direct WHERE. With FROM, rows are chosen by selecting the
// alias's rowid from the translated FROM list, with SET ROWCOUNT as a LIMIT inside that subquery.
// DELETE TOP together with FROM is refused at the start. Constraint failures here are not passed
// through MapConstraintError.
void Executor::RunDelete(const DeleteStatement& s) {
  Translator tr(state_, catalog_);
  if (s.Top && !s.From.empty()) throw NotSupported("DELETE TOP with FROM");
  std::string ctes = tr.TranslateCtes(s.With);
  const TableRef* target = nullptr;
  if (!s.From.empty() && s.Table.size() == 1)
    for (const auto& r : s.From)
      if ((target = FindTarget(*r, s.Table[0]))) break;
  TableInfo table = tr.RequireTable(target ? target->Name : s.Table);
  if (table.IsView) throw NotSupported("DELETE from a view");
  std::string sql;
  if (!s.From.empty()) {
    std::string alias = target ? (target->HasAlias ? target->Alias : target->Name.back()) : table.Name;
    tr.PushFrame();
    std::string from = tr.TranslateFromList(s.From);
    // When FROM does not name the target, the target is cross-joined in under its own table name.
    // The alias chosen above is then that same name.
    if (!target) {
      // DELETE t FROM u ...: the target is joined implicitly.
      tr.PushTable(table, table.Name);
      from = Q(table.StorageName) + " AS " + Q(table.Name) + ", " + from;
    }
    std::string where = s.Where ? tr.TranslateExpr(*s.Where) : std::string();
    sql = ctes + "DELETE FROM " + Q(table.StorageName) + " WHERE rowid IN (SELECT " + Q(alias) + ".rowid FROM " + from +
          (where.empty() ? "" : " WHERE " + where) +
          (rowCountLimit_ ? " LIMIT " + std::to_string(rowCountLimit_) : std::string()) + ")";
  } else {
    tr.PushTable(table, table.Name);
    sql = ctes + "DELETE FROM " + Q(table.StorageName) + " AS " + Q(table.Name);
    std::string where = s.Where ? tr.TranslateExpr(*s.Where) : std::string();
    if (s.Top || rowCountLimit_)
      sql += " WHERE rowid IN (SELECT rowid FROM " + Q(table.StorageName) + " AS " + Q(table.Name) +
             (where.empty() ? "" : " WHERE " + where) + " LIMIT (" +
             (s.Top ? tr.TranslateExpr(*s.Top) : std::to_string(rowCountLimit_)) + "))";
    else if (!where.empty()) sql += " WHERE " + where;
  }
  int64_t n = Exec(sql);
  state_.RowCount = n;
  Done(kCmdDelete, n, true);
}

// Only foreign keys from other tables block TRUNCATE (4712). A table that references itself can be
// truncated. Rows are deleted inside a Savepoint, and IdentityRegistry::Reset is called for the
// table only after that Savepoint commits.
void Executor::RunTruncate(const TableStatement& s) {
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(s.Names[0]);
  if (table.IsView) throw InvalidObject(table.Name);
  for (const auto& fk : catalog_.ForeignKeysReferencing(table.ObjectId))
    if (fk.ParentObjectId != table.ObjectId)
      throw SqlError(4712, "Cannot truncate table '" + table.Schema + "." + table.Name +
                               "' because it is being referenced by a FOREIGN KEY constraint.");
  Savepoint sp(state_.Db);
  Exec("DELETE FROM " + Q(table.StorageName));
  sp.Commit();
  IdentityRegistry::Reset(table.ObjectId);
  state_.RowCount = 0;
  Done(kCmdDelete, 0, false);
}

// ------------------------------------------------------------------ DDL

std::string Executor::NewConstraintName(const char* prefix, const std::string& table, const std::string& column) {
  // thread_local gives each session thread its own generator, seeded once from random_device, so
  // no locking is needed.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string name = std::string(prefix) + "__" + table.substr(0, 9) + "__";
  if (!column.empty()) name += column.substr(0, 5) + "__" + Hex(rng(), 8);
  else name += Hex(rng(), 16);
  return name;
}

// Declares only column names, storage types, collations and NOT NULL. Keys, checks and indexes are
// added afterwards through the catalog and triggers.
void Executor::CreateStorageTable(const std::string& storageName, const std::vector<ColumnInfo>& columns) {
  std::string sql = "CREATE TABLE " + Q(storageName) + " (";
  for (size_t k = 0; k < columns.size(); ++k) {
    const ColumnInfo& c = columns[k];
    sql += (k ? ", " : "") + Q(c.Name) + " " + StorageDeclaration(c.Type) + Collation(c.Type);
    if (!c.Nullable) sql += " NOT NULL";
  }
  sql += ")";
  ExecMany(sql);
}

// Validates the definition, then creates the storage and every constraint inside one Savepoint.
// Primary key columns are collected, lowercased, before the column loop, so a key column becomes
// NOT NULL. An explicit NULL on a key column fails with 8111.
void Executor::RunCreateTable(const CreateTableStatement& s) {
  Translator tr(state_, catalog_);
  ResolvedName n = tr.Resolve(s.Name);
  if (!catalog_.SchemaExists(n.Db, n.Schema))
    throw SqlError(2760, "The specified schema name \"" + n.Schema +
                             "\" either does not exist or you do not have permission to use it.");
  if (catalog_.ObjectNameTaken(n.Db, n.Schema, n.Name))
    throw SqlError(2714, "There is already an object named '" + s.Name.back() + "' in the database.");
  std::vector<ColumnInfo> columns;
  std::set<std::string> primaryColumns;
  for (const auto& c : s.Constraints)
    if (c.K == ConstraintDef::Kind::PrimaryKey)
      for (const auto& [col, desc] : c.Columns) primaryColumns.insert(ToLower(col));
  int identities = 0;
  for (const auto& d : s.Columns) {
    for (const auto& c : columns)
      if (Same(c.Name, d.Name))
        throw SqlError(2705, "Column names in each table must be unique. Column name '" + d.Name + "' in table '" +
                                 s.Name.back() + "' is specified more than once.");
    ColumnInfo c = ColumnOf(d, int(columns.size()) + 1);
    // An identity column must be an integer type other than bit, or decimal or numeric with scale
    // 0. It is forced NOT NULL. More than one identity column is rejected with 2744 after the
    // loop.
    if (c.Identity) {
      ++identities;
      bool integral = c.Type.IsInteger() && c.Type.Id != TypeId::Bit;
      bool exact = (c.Type.Id == TypeId::Decimal || c.Type.Id == TypeId::Numeric) && c.Type.Scale == 0;
      if (!integral && !exact)
        throw SqlError(2749, "Identity column '" + c.Name +
                                 "' must be of data type int, bigint, smallint, tinyint, or decimal or numeric with a "
                                 "scale of 0, and constrained to be nonnullable.");
      c.Nullable = false;
    }
    if (primaryColumns.count(ToLower(c.Name))) {
      if (d.NullSpecified && d.Nullable)
        throw SqlError(8111,
                       "Cannot define PRIMARY KEY constraint on nullable column in table '" + s.Name.back() + "'.");
      c.Nullable = false;
    }
    // A rowversion column without an explicit NULL or NOT NULL becomes NOT NULL.
    if (c.Type.Id == TypeId::Timestamp && d.NullSpecified == false) c.Nullable = false;
    columns.push_back(std::move(c));
  }
  if (identities > 1)
    throw SqlError(2744, "Multiple identity columns specified for table '" + s.Name.back() +
                             "'. Only one identity column per table is allowed.");
  Savepoint sp(state_.Db);
  std::string storage = n.Db + "." + n.Schema + "." + n.Name;
  CreateStorageTable(storage, columns);
  int64_t id = catalog_.AddTable(n.Db, n.Schema, n.Name, storage, false, columns, "");
  TableInfo table = *catalog_.FindTableById(id);
  // Each default becomes a "D" constraint object. It gets a generated DF__ name when none was
  // given, and fails with 2714 when its name is already taken in the schema.
  for (const auto& d : s.Columns) {
    if (d.DefaultText.empty()) continue;
    const ColumnInfo* c = table.FindColumn(d.Name);
    std::string name = d.DefaultName.empty() ? NewConstraintName("DF", n.Name, d.Name) : d.DefaultName;
    if (catalog_.ObjectNameTaken(n.Db, n.Schema, name))
      throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
    int64_t cid = catalog_.AddConstraintObject(table, name, "D");
    catalog_.SetDefault(table, c->ColumnId, name, d.DefaultText, cid);
  }
  // Clustered primary keys first so index ids follow SQL Server's numbering.
  for (const auto& c : s.Constraints)
    if (c.K == ConstraintDef::Kind::PrimaryKey) AddKeyConstraint(table, c, true);
  for (const auto& c : s.Constraints)
    if (c.K == ConstraintDef::Kind::Unique) AddKeyConstraint(table, c, false);
  for (const auto& c : s.Constraints)
    if (c.K == ConstraintDef::Kind::ForeignKey) AddForeignKey(table, c, true);
  for (const auto& c : s.Constraints)
    if (c.K == ConstraintDef::Kind::Check) AddCheckConstraint(table, c, true);
  sp.Commit();
  // Identity seeds are registered only after the Savepoint commits, so a failed CREATE TABLE
  // registers nothing.
  for (const auto& c : columns)
    if (c.Identity) IdentityRegistry::Register(id, c.Seed, c.Increment);
  Done(kCmdCreate, 0, false);
}

// Drops the foreign keys this table owns before its storage, then removes the catalog object. It
// returns its argument, so callers get the table's information after the drop.
TableInfo Executor::DropTableStorage(const TableInfo& t) {
  for (const auto& fk : catalog_.ForeignKeysOf(t.ObjectId)) DropForeignKey(fk);
  ExecMany(std::string(t.IsView ? "DROP VIEW " : "DROP TABLE ") + Q(t.StorageName));
  catalog_.DropObject(t.ObjectId);
  return t;
}

// A kind mismatch counts as missing: DROP TABLE on a view fails with 3701 unless IF EXISTS is
// given. Each name is dropped in its own Savepoint, so names dropped earlier stay dropped when a
// later one fails.
void Executor::RunDropTable(const TableStatement& s, bool view) {
  Translator tr(state_, catalog_);
  for (const auto& name : s.Names) {
    ResolvedName n = tr.Resolve(name);
    auto t = catalog_.FindTable(n.Db, n.Schema, n.Name);
    if (!t || t->IsView != view) {
      if (s.IfExists) continue;
      throw SqlError(3701,
                     std::string("Cannot drop the ") + (view ? "view" : "table") + " '" + name.back() +
                         "', because it does not exist or you do not have permission.",
                     11, 5);
    }
    // A foreign key from another table blocks the drop with 3726. A self-reference does not.
    for (const auto& fk : catalog_.ForeignKeysReferencing(t->ObjectId))
      if (fk.ParentObjectId != t->ObjectId)
        throw SqlError(3726, "Could not drop object '" + t->Schema + "." + t->Name +
                                 "' because it is referenced by a FOREIGN KEY constraint.");
    Savepoint sp(state_.Db);
    DropTableStorage(*t);
    sp.Commit();
    // A dropped table can no longer hold the session's IDENTITY_INSERT setting.
    if (state_.IdentityInsertObject == t->ObjectId) state_.IdentityInsertObject = 0;
  }
  Done(kCmdDrop, 0, false);
}

// A clustered index always gets id 1. A nonclustered one gets one more than the highest existing
// id, and at least 2. For example, with indexes 1 and 2 present, a new nonclustered index becomes
// 3. Both kinds are ordinary SQLite indexes named <table storage>.<index name>.
void Executor::RunCreateIndex(const CreateIndexStatement& s) {
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(s.Table);
  if (table.IsView) throw NotSupported("indexed views");
  if (catalog_.FindIndex(table.ObjectId, s.Name))
    throw SqlError(1913, "The operation failed because an index or statistics with name '" + s.Name +
                             "' already exists on table '" + table.Schema + "." + table.Name + "'.");
  auto indexes = catalog_.Indexes(table.ObjectId);
  bool hasClustered = std::any_of(indexes.begin(), indexes.end(), [](const IndexInfo& i) { return i.IndexId == 1; });
  if (s.Clustered && hasClustered)
    throw SqlError(1902, "Cannot create more than one clustered index on table '" + table.Schema + "." + table.Name +
                             "'. Drop the existing clustered index before creating another.");
  std::vector<std::pair<int, bool>> keys;
  std::vector<int> included;
  std::string cols;
  for (const auto& [name, desc] : s.Columns) {
    const ColumnInfo* c = table.FindColumn(name);
    if (!c) throw SqlError(1911, "Column name '" + name + "' does not exist in the target table or view.");
    keys.emplace_back(c->ColumnId, desc);
    cols += (cols.empty() ? "" : ", ") + Q(c->Name) + (desc ? " DESC" : "");
  }
  // INCLUDE columns are checked and recorded in the catalog only. The SQLite index is built on the
  // key columns alone.
  for (const auto& name : s.Include) {
    const ColumnInfo* c = table.FindColumn(name);
    if (!c) throw SqlError(1911, "Column name '" + name + "' does not exist in the target table or view.");
    included.push_back(c->ColumnId);
  }
  IndexInfo idx;
  idx.ObjectId = table.ObjectId;
  idx.Name = s.Name;
  idx.Unique = s.Unique;
  idx.IndexId = s.Clustered ? 1 : 2;
  if (!s.Clustered)
    for (const auto& i : indexes) idx.IndexId = std::max(idx.IndexId, i.IndexId + 1);
  idx.StorageName = table.StorageName + "." + s.Name;
  std::string where;
  // The filter text is checked, normalised with CheckDefinitionText and stored. ConditionSql then
  // turns it into the WHERE clause of an SQLite partial index.
  if (s.Filter) {
    // A filtered index: SQLite's partial index keeps it, and its uniqueness, to the rows it covers.
    if (s.Clustered) throw SqlError(10927, "Filtered clustered indexes are not supported.", 16);
    RequireScalarCondition(*s.Filter);
    for (const auto& name : ReferencedColumns(*s.Filter))
      if (!table.FindColumn(name)) throw InvalidColumn(name);
    idx.FilterDefinition = CheckDefinitionText(*s.Filter);
    where = " WHERE " + ConditionSql(table, idx.FilterDefinition, "");
  }
  Savepoint sp(state_.Db);
  try {
    ExecMany(std::string("CREATE ") + (s.Unique ? "UNIQUE " : "") + "INDEX " + Q(idx.StorageName) + " ON " +
             Q(table.StorageName) + " (" + cols + ")" + where);
  } catch (const SqlError& e) {
    // Existing duplicate keys make the unique index build fail, which is reported as 1505 naming
    // the table and the index.
    if (std::string(e.what()).find("UNIQUE constraint failed") != std::string::npos)
      throw SqlError(
          1505, "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object name '" +
                    table.Schema + "." + table.Name + "' and the index name '" + s.Name + "'.");
    throw;
  }
  catalog_.AddIndex(table, idx, keys, included, s.Clustered, 0);
  sp.Commit();
  Done(kCmdCreate, 0, false);
}

// A missing index fails with 3701 unless IF EXISTS is given, in which case only a done is sent.
// Indexes that back PRIMARY KEY or UNIQUE constraints fail with 3723, because only dropping the
// constraint may remove them.
void Executor::RunDropIndex(const TableStatement& s) {
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(s.Names[0]);
  auto idx = catalog_.FindIndex(table.ObjectId, s.IndexName);
  if (!idx) {
    if (s.IfExists) {
      Done(kCmdDrop, 0, false);
      return;
    }
    throw SqlError(3701,
                   "Cannot drop the index '" + table.Schema + "." + table.Name + "." + s.IndexName +
                       "', because it does not exist or you do not have permission.",
                   11, 7);
  }
  if (idx->PrimaryKey || idx->UniqueConstraint)
    throw SqlError(3723, "An explicit DROP INDEX is not allowed on index '" + table.Schema + "." + table.Name + "." +
                             idx->Name + "'. It is being used for " + (idx->PrimaryKey ? "PRIMARY KEY" : "UNIQUE KEY") +
                             " constraint enforcement.");
  Savepoint sp(state_.Db);
  ExecMany("DROP INDEX IF EXISTS " + Q(idx->StorageName));
  catalog_.DropIndex(table.ObjectId, idx->IndexId);
  sp.Commit();
  Done(kCmdDrop, 0, false);
}

// Rebuilds the storage table to match the catalog's current column list.
void Executor::RebuildStorage(const TableInfo& table) {
  // The SQLite table takes the catalog's column list; data is converted to the new types.
  std::string temp = table.StorageName + ".rebuild";
  CreateStorageTable(temp, table.Columns);
  std::string names, values;
  // Only columns present in both the old storage and the catalog are copied, matched
  // case-insensitively. A dropped column is no longer in the catalog and is not copied. A new
  // column is not in the old storage and starts NULL. Each copied value goes through AssignSql, so
  // an ALTER COLUMN from int to varchar(10) copies qm_conv("a", …).
  SqliteStatement info(state_.Db, "SELECT name FROM pragma_table_info(" + T(table.StorageName) + ")");
  std::set<std::string> existing;
  while (info.Step()) existing.insert(ToLower(info.Text(0)));
  for (const auto& c : table.Columns) {
    if (!existing.count(ToLower(c.Name))) continue;
    names += (names.empty() ? "" : ", ") + Q(c.Name);
    values += (values.empty() ? "" : ", ") + AssignSql(c, table, Q(c.Name));
  }
  try {
    if (!names.empty())
      Exec("INSERT INTO " + Q(temp) + " (" + names + ") SELECT " + values + " FROM " + Q(table.StorageName));
  } catch (const SqlError& e) {
    MapConstraintError(e, table, "ALTER TABLE");
  }
  // Triggers and views of other tables name this one; with the legacy rule SQLite renames the new
  // storage into the old name without checking them against the moment it has none.
  ExecMany("PRAGMA legacy_alter_table = ON; DROP TABLE " + Q(table.StorageName) + "; ALTER TABLE " + Q(temp) +
           " RENAME TO " + Q(table.StorageName) + "; PRAGMA legacy_alter_table = OFF");
  // Indexes are rebuilt from the catalog, with key columns in key_ordinal order and DESC kept.
  // Filtered indexes get their WHERE clause derived again from the stored definition.
  for (const auto& i : catalog_.Indexes(table.ObjectId)) {
    std::string cols;
    SqliteStatement c(state_.Db,
                      "SELECT c.name, ic.is_descending_key FROM qm_index_columns ic JOIN qm_columns c ON "
                      "c.object_id = ic.object_id AND c.column_id = ic.column_id WHERE ic.object_id = ? AND "
                      "ic.index_id = ? AND ic.is_included_column = 0 ORDER BY ic.key_ordinal");
    c.Bind(1, table.ObjectId).Bind(2, int64_t(i.IndexId));
    while (c.Step()) cols += (cols.empty() ? "" : ", ") + Q(c.Text(0)) + (c.Int(1) ? " DESC" : "");
    std::string where =
        i.FilterDefinition.empty() ? std::string() : " WHERE " + ConditionSql(table, i.FilterDefinition, "");
    ExecMany(std::string("CREATE ") + (i.Unique ? "UNIQUE " : "") + "INDEX " + Q(i.StorageName) + " ON " +
             Q(table.StorageName) + " (" + cols + ")" + where);
  }
  // Dropping the old storage dropped the triggers that enforce keys and checks.
  RestoreTriggers(table);
}

// Every ALTER TABLE action runs inside one Savepoint, committed only after the action succeeds.
// TableInfo is a snapshot, so the table is re-read from the catalog after each change before the
// next step uses it.
void Executor::RunAlterTable(const AlterTableStatement& s) {
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(s.Table);
  if (table.IsView) throw InvalidObject(table.Name);
  using A = AlterTableStatement::Action;
  Savepoint sp(state_.Db);
  switch (s.A) {
    case A::AddConstraint:
      for (const auto& c : s.Constraints) {
        switch (c.K) {
          case ConstraintDef::Kind::PrimaryKey: AddKeyConstraint(table, c, true); break;
          case ConstraintDef::Kind::Unique: AddKeyConstraint(table, c, false); break;
          case ConstraintDef::Kind::ForeignKey: AddForeignKey(table, c, !s.NoCheck); break;
          case ConstraintDef::Kind::Default: {
            const ColumnInfo* col = table.FindColumn(c.ForColumn);
            if (!col) throw InvalidColumn(c.ForColumn);
            // A column can hold only one default: a second one fails with 1781.
            if (!col->DefaultDefinition.empty()) throw SqlError(1781, "Column already has a DEFAULT bound to it.");
            std::string name = c.Name.empty() ? NewConstraintName("DF", table.Name, col->Name) : c.Name;
            if (catalog_.ObjectNameTaken(table.Db, table.Schema, name))
              throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
            int64_t cid = catalog_.AddConstraintObject(table, name, "D");
            catalog_.SetDefault(table, col->ColumnId, name, c.DefaultText, cid);
            break;
          }
          case ConstraintDef::Kind::Check: AddCheckConstraint(table, c, !s.NoCheck); break;
        }
        table = *catalog_.FindTableById(table.ObjectId);
      }
      break;
    case A::DropConstraint:
      for (const auto& name : s.Names) {
        auto found = catalog_.FindConstraint(table, name);
        if (!found) {
          if (s.IfExists) continue;
          throw SqlError(3728, "'" + name + "' is not a constraint.");
        }
        const auto& [type, id] = *found;
        if (type == "PK" || type == "UQ") {
          auto idx = catalog_.FindIndex(table.ObjectId, name);
          // Any foreign key that references this table blocks dropping its PRIMARY KEY. The first
          // one found is named in error 3725.
          if (type == "PK")
            for (const auto& fk : catalog_.ForeignKeysReferencing(table.ObjectId))
              throw SqlError(3725, "The constraint '" + name + "' is being referenced by table '" +
                                       catalog_.FindTableById(fk.ParentObjectId)->Name + "', foreign key constraint '" +
                                       fk.Name + "'.");
          if (idx) {
            ExecMany("DROP INDEX IF EXISTS " + Q(idx->StorageName));
            catalog_.DropIndex(table.ObjectId, idx->IndexId);
          }
          // A PK or UQ constraint is removed as its SQLite index, its catalog index row and its
          // qm_objects row. A default is removed by clearing it from every column that names it.
          ExecMany("DELETE FROM qm_objects WHERE object_id = " + std::to_string(id));
        } else if (type == "D") {
          for (const auto& c : table.Columns)
            if (Same(c.DefaultName, name)) catalog_.SetDefault(table, c.ColumnId, "", "", 0);
          ExecMany("DELETE FROM qm_objects WHERE object_id = " + std::to_string(id));
        } else if (type == "F") {
          if (auto fk = catalog_.ForeignKeyById(id)) DropForeignKey(*fk);
        } else if (type == "C") {
          // A check is enforced by triggers, which are dropped before the check's catalog entry.
          for (const auto& c : catalog_.ChecksOf(table.ObjectId))
            if (c.ObjectId == id) DropCheckTriggers(table, c);
          catalog_.DropCheck(id);
        } else {
          ExecMany("DELETE FROM qm_objects WHERE object_id = " + std::to_string(id));
        }
      }
      break;
    case A::AddColumns: {
      int64_t rows = 0;
      {
        // The row count decides whether a NOT NULL column without a default may be added. Such a
        // column is allowed only while the table is empty (4901).
        SqliteStatement cnt(state_.Db, "SELECT count(*) FROM " + Q(table.StorageName));
        cnt.Step();
        rows = cnt.Int(0);
      }
      int next = 0;
      // New column ids continue from the highest existing id, so ids freed by dropped columns are
      // not reused. For example, ids 1, 2 and 4 make the next column 5.
      for (const auto& c : table.Columns) next = std::max(next, c.ColumnId);
      std::vector<ColumnInfo> added;
      for (const auto& d : s.Columns) {
        if (table.FindColumn(d.Name))
          throw SqlError(2705, "Column names in each table must be unique. Column name '" + d.Name + "' in table '" +
                                   table.Name + "' is specified more than once.");
        ColumnInfo c = ColumnOf(d, ++next);
        // An identity column is always NOT NULL.
        c.Nullable = c.Nullable && !d.Identity;
        bool rowVersion = c.Type.Id == TypeId::Timestamp;
        if (!c.Nullable && d.DefaultText.empty() && !d.Identity && !rowVersion && rows > 0)
          throw SqlError(4901,
                         "ALTER TABLE only allows columns to be added that can contain nulls, or have a DEFAULT "
                         "definition specified, or the column being added is an identity or timestamp column, or "
                         "alternatively if none of the previous conditions are satisfied the table must be empty to "
                         "allow addition of this column. Column '" +
                             d.Name + "' cannot be added to non-empty table '" + table.Name +
                             "' because it does not satisfy these conditions.");
        added.push_back(c);
      }
      // The catalog is updated before defaults and identity seeds are attached, because they need
      // the new columns' ids.
      catalog_.AddColumns(table, added);
      table = *catalog_.FindTableById(table.ObjectId);
      for (const auto& d : s.Columns) {
        const ColumnInfo* c = table.FindColumn(d.Name);
        if (!d.DefaultText.empty()) {
          std::string name = d.DefaultName.empty() ? NewConstraintName("DF", table.Name, d.Name) : d.DefaultName;
          int64_t cid = catalog_.AddConstraintObject(table, name, "D");
          catalog_.SetDefault(table, c->ColumnId, name, d.DefaultText, cid);
        }
        if (c->Identity) IdentityRegistry::Register(table.ObjectId, c->Seed, c->Increment);
      }
      table = *catalog_.FindTableById(table.ObjectId);
      RebuildStorage(table);
      // Existing rows get the default of a NOT NULL column, and identity values.
      for (const auto& d : s.Columns) {
        const ColumnInfo* c = table.FindColumn(d.Name);
        if (c->Identity)
          Exec("UPDATE " + Q(table.StorageName) + " SET " + Q(c->Name) + " = qm_identity_next(" +
               std::to_string(table.ObjectId) + ")");
        else if (!c->DefaultDefinition.empty() && !c->Nullable)
          Exec("UPDATE " + Q(table.StorageName) + " SET " + Q(c->Name) + " = " + DefaultExpressionSql(*c, table));
      }
      // Constraints written with the new columns.
      for (const auto& c : s.Constraints) {
        switch (c.K) {
          case ConstraintDef::Kind::PrimaryKey: AddKeyConstraint(table, c, true); break;
          case ConstraintDef::Kind::Unique: AddKeyConstraint(table, c, false); break;
          case ConstraintDef::Kind::ForeignKey: AddForeignKey(table, c, !s.NoCheck); break;
          case ConstraintDef::Kind::Check: AddCheckConstraint(table, c, !s.NoCheck); break;
          case ConstraintDef::Kind::Default: break;
        }
        table = *catalog_.FindTableById(table.ObjectId);
      }
      break;
    }
    case A::DropColumn:
      for (const auto& name : s.Names) {
        const ColumnInfo* c = table.FindColumn(name);
        if (!c) {
          if (s.IfExists) continue;
          throw SqlError(4924, "ALTER TABLE DROP COLUMN failed because column '" + name +
                                   "' does not exist in table '" + table.Name + "'.");
        }
        // A column still used elsewhere, or still bound to a default (5074), cannot be dropped.
        // Storage is rebuilt once for each dropped column.
        RequireColumnUnused(table, *c);
        if (!c->DefaultName.empty())
          throw SqlError(5074, "The object '" + c->DefaultName + "' is dependent on column '" + c->Name + "'.");
        catalog_.DropColumn(table, c->Name);
        table = *catalog_.FindTableById(table.ObjectId);
        RebuildStorage(table);
      }
      break;
    case A::AlterColumn: {
      const ColumnDef& d = s.Columns[0];
      const ColumnInfo* c = table.FindColumn(d.Name);
      if (!c)
        throw SqlError(4924, "ALTER TABLE ALTER COLUMN failed because column '" + d.Name +
                                 "' does not exist in table '" + table.Name + "'.");
      // A column named by any check constraint cannot change type, and fails with 5074 naming the
      // check.
      for (const auto& check : catalog_.ChecksOf(table.ObjectId)) {
        ExprPtr e = ParseExpression(check.Definition);
        for (const auto& name : ReferencedColumns(*e))
          if (Same(name, c->Name))
            throw SqlError(5074, "The object '" + check.Name + "' is dependent on column '" + c->Name + "'.");
      }
      // Identity, default and collation-independent settings are kept from the old column, while
      // the type, alias and user type come from the new declaration. Without an explicit NULL or
      // NOT NULL the column becomes nullable, but an identity column stays NOT NULL.
      ColumnInfo changed = *c;
      ColumnInfo declared = ColumnOf(d, c->ColumnId);
      changed.Type = declared.Type;
      changed.TypeAlias = declared.TypeAlias;
      changed.UserTypeId = declared.UserTypeId;
      changed.Nullable = d.NullSpecified ? d.Nullable : true;
      if (c->Identity) changed.Nullable = false;
      catalog_.ChangeColumn(table, changed);
      table = *catalog_.FindTableById(table.ObjectId);
      RebuildStorage(table);
      break;
    }
    case A::EnableConstraints:
    case A::DisableConstraints: SetConstraintsEnabled(table, s); break;
    case A::Ignore: break;
  }
  sp.Commit();
  Done(kCmdNone, 0, false);
}

// CREATE VIEW and CREATE OR ALTER VIEW. An existing object under the name is an error unless OR
// ALTER is given. The query is translated before the Savepoint, so a bad query fails before the
// old view is dropped.
void Executor::RunCreateView(const CreateViewStatement& s) {
  Translator tr(state_, catalog_);
  ResolvedName n = tr.Resolve(s.Name);
  if (!catalog_.SchemaExists(n.Db, n.Schema))
    throw SqlError(2760, "The specified schema name \"" + n.Schema +
                             "\" either does not exist or you do not have permission to use it.");
  auto existing = catalog_.FindTable(n.Db, n.Schema, n.Name);
  if (existing && !s.OrAlter)
    throw SqlError(2714, "There is already an object named '" + n.Name + "' in the database.");
  if (!existing && catalog_.ObjectNameTaken(n.Db, n.Schema, n.Name))
    throw SqlError(2714, "There is already an object named '" + n.Name + "' in the database.");
  TranslatedQuery q = tr.TranslateSelect(*s.Query);
  Savepoint sp(state_.Db);
  if (existing) DropTableStorage(*existing);
  std::string storage = n.Db + "." + n.Schema + "." + n.Name;
  std::string cols;
  for (size_t k = 0; k < s.Columns.size(); ++k) cols += (k ? ", " : "") + Q(s.Columns[k]);
  // The explicit column list, when given, becomes SQLite's view column names.
  ExecMany("CREATE VIEW " + Q(storage) + (cols.empty() ? "" : "(" + cols + ")") + " AS " + q.Sql);
  std::vector<ColumnInfo> columns;
  {
    // The new view is probed with SELECT * to read its column names and types. A column whose type
    // neither SQLite nor the translator knows becomes nvarchar(4000). A column with no name fails
    // with 4511.
    SqliteStatement probe(state_.Db, "SELECT * FROM " + Q(storage));
    int count = sqlite3_column_count(probe.Get());
    bool useHints = q.TypesComplete && int(q.Types.size()) == count;
    for (int k = 0; k < count; ++k) {
      ColumnInfo c;
      c.ColumnId = k + 1;
      c.Name = sqlite3_column_name(probe.Get(), k);
      std::optional<SqlType> t;
      if (const char* decl = sqlite3_column_decltype(probe.Get(), k)) t = ParseStorageDeclaration(decl);
      if (!t && useHints) t = q.Types[k];
      c.Type = t.value_or(SqlType{TypeId::NVarChar, 4000});
      if (c.Name.empty())
        throw SqlError(4511, "Create View or Function failed because no column name was specified for column " +
                                 std::to_string(k + 1) + ".");
      columns.push_back(c);
    }
  }
  // The catalog keeps the original source text along with the probed columns.
  catalog_.AddTable(n.Db, n.Schema, n.Name, storage, true, columns, s.SourceText);
  sp.Commit();
  Done(kCmdCreate, 0, false);
}

void Executor::RunSchema(const NameStatement& s, bool create) {
  const std::string& name = s.Names[0];
  // The check and the change in one write transaction: a read left open by the check would have
  // to be upgraded, which fails at once when another connection wrote in between.
  Savepoint sp(state_.Db);
  // Creating an existing schema fails with 2714. Dropping a missing one fails with 3701 unless IF
  // EXISTS is given. A schema that still holds objects cannot be dropped (3729).
  if (create) {
    if (catalog_.SchemaExists(state_.Database, name))
      throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
    catalog_.CreateSchema(state_.Database, name);
  } else {
    if (!catalog_.SchemaExists(state_.Database, name)) {
      if (!s.IfExists)
        throw SqlError(
            3701, "Cannot drop the schema '" + name + "', because it does not exist or you do not have permission.", 11,
            1);
    } else {
      if (catalog_.SchemaHasObjects(state_.Database, name))
        throw SqlError(3729, "Cannot drop schema '" + name + "' because it is being referenced by an object.");
      catalog_.DropSchema(state_.Database, name);
    }
  }
  sp.Commit();
  Done(create ? kCmdCreate : kCmdDrop, 0, false);
}

void Executor::RunCreateDatabase(const NameStatement& s) {
  const std::string& name = s.Names[0];
  // DatabaseName returns the stored spelling of a name when that database exists, so it doubles as
  // the existence check.
  if (catalog_.DatabaseName(name))
    throw SqlError(1801, "Database '" + name + "' already exists. Choose a different database name.");
  Savepoint sp(state_.Db);
  catalog_.CreateDatabase(name);
  sp.Commit();
  Done(kCmdCreate, 0, false);
}

// Each database is dropped in its own Savepoint. The four system databases are refused with 3708.
// A database that this session or another session is using fails with 3702, after up to about
// three seconds of waiting on other sessions.
void Executor::RunDropDatabase(const NameStatement& s) {
  for (const auto& name : s.Names) {
    auto canonical = catalog_.DatabaseName(name);
    if (!canonical) {
      if (s.IfExists) continue;
      throw SqlError(
          3701, "Cannot drop the database '" + name + "', because it does not exist or you do not have permission.", 11,
          1);
    }
    if (Same(*canonical, "master") || Same(*canonical, "tempdb") || Same(*canonical, "model") ||
        Same(*canonical, "msdb"))
      throw SqlError(3708, "Cannot drop the database '" + *canonical + "' because it is a system database.");
    if (Same(state_.Database, *canonical) || DatabaseStaysInUse(*canonical, state_.Spid))
      throw SqlError(3702, "Cannot drop database \"" + *canonical + "\" because it is currently in use.");
    Savepoint sp(state_.Db);
    // Every table and view of the database loses its storage before the database's catalog entry
    // goes.
    for (const auto& t : catalog_.TablesOfDatabase(*canonical)) DropTableStorage(t);
    catalog_.DropDatabase(*canonical);
    sp.Commit();
  }
  Done(kCmdDrop, 0, false);
}

// Switches the session's database to the stored spelling of the name. The shared session map is
// updated, and the client gets an environment change with the new and old names and then message
// 5701.
void Executor::RunUse(const NameStatement& s) {
  auto canonical = catalog_.DatabaseName(s.Names[0]);
  // USE DEFAULT, as old install scripts write it: the login's default database (master here).
  if (!canonical && Same(s.Names[0], "default")) canonical = catalog_.DatabaseName("master");
  if (!canonical)
    throw SqlError(911, "Database '" + s.Names[0] + "' does not exist. Make sure that the name is entered correctly.",
                   16, 1);
  std::string old = state_.Database;
  state_.Database = *canonical;
  SetSessionDatabase(state_.Spid, state_.Database);
  sink_.Environment(EnvChange::Database, state_.Database, old);
  sink_.Info(5701, "Changed database context to '" + state_.Database + "'.", line_, 0, 1);
  Done(kCmdNone, 0, false);
}

void Executor::RunSetOption(const SetOptionStatement& s) {
  // The value is compared with the lowercase text "on", so any other value turns the named flags
  // off.
  bool on = s.Value == "on";
  for (const auto& o : s.Options) {
    if (o == "nocount") state_.NoCount = on;
    else if (o == "quoted_identifier") state_.QuotedIdentifier = on;
    else if (o == "xact_abort") state_.XactAbort = on;
    else if (o == "fmtonly") fmtOnly_ = on;
    else if (o == "textsize") {
      long long v = std::atoll(s.Value.c_str());
      // A negative TEXTSIZE means 2147483647 and 0 means 4096. For example, SET TEXTSIZE -1 stores
      // 2147483647.
      state_.TextSize = v < 0 ? 2147483647 : v == 0 ? 4096 : v;
    } else if (o == "rowcount") {
      // A ROWCOUNT of 0 removes the limit, since every check of rowCountLimit_ treats 0 as none.
      rowCountLimit_ = std::atoll(s.Value.c_str());
    } else if (o == "language") {
      state_.Language = s.Value;
      // british selects DMY, and us_english or english selects MDY. Any other language is stored
      // but leaves the date order unchanged.
      if (Same(s.Value, "british")) state_.DateFormat = DateOrder::DMY;
      else if (Same(s.Value, "us_english") || Same(s.Value, "english")) state_.DateFormat = DateOrder::MDY;
      SetThreadDateOrder(state_.DateFormat);
    } else if (o == "dateformat") {
      auto order = ParseDateOrder(s.Value);
      if (!order) throw SqlError(2741, "SET DATEFORMAT date order '" + s.Value + "' is invalid.");
      state_.DateFormat = *order;
      SetThreadDateOrder(state_.DateFormat);
    }
    // Other options (ANSI_*, ARITHABORT, LOCK_TIMEOUT, STATISTICS ...) are accepted.
  }
  // SET leaves @@ROWCOUNT at 0.
  state_.RowCount = 0;
}

// A table without an identity column fails with 8106. Turning it ON while another table holds it
// fails with 8107, unless that table no longer exists, in which case this table takes over.
// Turning it OFF for a table that is not ON does nothing.
void Executor::RunIdentityInsert(const TableStatement& s) {
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(s.Names[0]);
  bool hasIdentity =
      std::any_of(table.Columns.begin(), table.Columns.end(), [](const ColumnInfo& c) { return c.Identity; });
  if (!hasIdentity)
    throw SqlError(8106,
                   "Table '" + table.Name + "' does not have the identity property. Cannot perform SET operation.");
  if (s.On) {
    if (state_.IdentityInsertObject && state_.IdentityInsertObject != table.ObjectId) {
      auto other = catalog_.FindTableById(state_.IdentityInsertObject);
      if (other)
        throw SqlError(8107, "IDENTITY_INSERT is already ON for table '" + other->FullName() +
                                 "'. Cannot perform SET operation for table '" + table.Name + "'.");
    }
    state_.IdentityInsertObject = table.ObjectId;
  } else if (state_.IdentityInsertObject == table.ObjectId) {
    state_.IdentityInsertObject = 0;
  }
}

void Executor::RunDeclare(const DeclareStatement& s) {
  for (const auto& v : s.Variables) {
    // Redeclaring a name fails with 134, which ends the batch.
    if (state_.Variables.count(v.Name))
      throw SqlError(
          134,
          "The variable name '" + v.Name +
              "' has already been declared. Variable names must be unique within a query batch or stored procedure.",
          15);
    SqlType type = DeclaredType(v.Type, v.TypeAlias);
    // The variable exists, holding NULL, before its initialiser is evaluated. Later variables in
    // the same DECLARE can therefore use it: DECLARE @a int = 1, @b int = @a + 1 gives @b = 2.
    state_.Variables[v.Name] = VariableSlot{type, Value::Null()};
    if (v.Init) state_.Variables[v.Name].Current = ConvertToType(Evaluate(*v.Init), type);
  }
}

void Executor::RunSetVariable(const SetVariableStatement& s) {
  auto it = state_.Variables.find(s.Name);
  if (it == state_.Variables.end()) throw SqlError(137, "Must declare the scalar variable \"" + s.Name + "\".", 15, 2);
  Value v = Evaluate(*s.Value);
  // For compound assignment, NULL on either side gives NULL. += on a character variable
  // concatenates the texts. Any other operator is computed by SQLite as ?1 op ?2. For example, @n
  // int = 7 with SET @n /= 2 runs SELECT 7 / 2 and gets 3.
  if (s.Operator != "=") {
    Value cur = it->second.Current;
    if (cur.IsNull() || v.IsNull()) v = Value::Null();
    else if (s.Operator == "+=" && it->second.Type.IsCharacter()) v = Value::String(ValueText(cur) + ValueText(v));
    else {
      SqliteStatement st(state_.Db, "SELECT ?1 " + s.Operator.substr(0, 1) + " ?2");
      st.BindValue(1, cur).BindValue(2, v);
      st.Step();
      v = ColumnValue(st.Get(), 0);
    }
  }
  it->second.Current = ConvertToType(v, it->second.Type);
}

void Executor::RunIf(const IfStatement& s) {
  // Condition treats NULL as false, so a NULL test runs the ELSE branch when one is present.
  if (Condition(*s.Condition)) Run(*s.Then);
  else if (s.Else) Run(*s.Else);
}

void Executor::RunWhile(const IfStatement& s) {
  // The condition is tested before every round, including the first. Once the counter passes ten
  // million, the loop fails with 40000, which ends the batch.
  for (int guard = 0; Condition(*s.Condition); ++guard) {
    if (guard > 10000000) throw SqlError(40000, "The TDS test server stopped a WHILE loop after ten million rounds.");
    // Break and Continue are caught only by the innermost loop. A signal raised outside any loop
    // reaches ExecuteWithParameters instead.
    try {
      Run(*s.Then);
    } catch (const BreakSignal&) {
      break;
    } catch (const ContinueSignal&) {
      continue;
    }
    // Cancellation is checked after every round, so an endless loop stops when the client cancels.
    if (sink_.Cancelled()) throw BatchCancelled{};
  }
}

void Executor::RunTransaction(const Statement& s) {
  using K = Statement::Kind;
  // Only the outermost BEGIN opens an SQLite transaction, first committing one that was opened
  // implicitly. Nested BEGINs only raise the counter.
  if (s.K == K::BeginTran) {
    if (state_.TranCount == 0) {
      if (!sqlite3_get_autocommit(state_.Db)) ExecMany("COMMIT");
      ExecMany("BEGIN");
      sink_.Environment(EnvChange::BeginTransaction, "", "");
    }
    ++state_.TranCount;
  } else if (s.K == K::Commit) {
    if (state_.TranCount == 0)
      throw SqlError(3902, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    // COMMIT only lowers the counter until it reaches zero, and then commits for real. For
    // example, BEGIN, BEGIN, COMMIT leaves TranCount at 1 with the transaction still open.
    if (--state_.TranCount == 0) {
      ExecMany("COMMIT");
      sink_.Environment(EnvChange::CommitTransaction, "", "");
    }
  } else {
    if (state_.TranCount == 0)
      throw SqlError(3903, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    // ROLLBACK at any depth undoes everything and sets the counter straight to zero.
    state_.TranCount = 0;
    if (!sqlite3_get_autocommit(state_.Db)) ExecMany("ROLLBACK");
    sink_.Environment(EnvChange::RollbackTransaction, "", "");
  }
  Done(kCmdNone, 0, false);
}

void Executor::RunMessage(const MessageStatement& s) {
  // RETURN unwinds to ExecuteWithParameters, which ends the current batch quietly.
  if (s.K == Statement::Kind::Return) throw ReturnSignal{};
  if (s.K == Statement::Kind::Print) {
    sink_.Info(0, ValueText(Evaluate(*s.Args[0])), line_, 0, 1);
    return;
  }
  if (s.IsThrow) {
    if (s.Args.empty())
      throw SqlError(10704, "To rethrow an error, a THROW statement must be used inside a CATCH block.");
    // THROW always reports severity 16, using the given number, message and state.
    Value number = Evaluate(*s.Args[0]), message = Evaluate(*s.Args[1]), state = Evaluate(*s.Args[2]);
    throw SqlError(int(ConvertToType(number, SqlType{TypeId::Int}).I), ValueText(message), 16,
                   int(ConvertToType(state, SqlType{TypeId::Int}).I));
  }
  // RAISERROR (message, severity, state, arguments...)
  Value first = Evaluate(*s.Args[0]);
  int severity = s.Args.size() > 1 ? int(ConvertToType(Evaluate(*s.Args[1]), SqlType{TypeId::Int}).I) : 16;
  int state = s.Args.size() > 2 ? int(ConvertToType(Evaluate(*s.Args[2]), SqlType{TypeId::Int}).I) : 1;
  std::string format = first.K == Value::Kind::Int ? "Error " + std::to_string(first.I) : ValueText(first);
  std::string text;
  size_t arg = 3;
  // A % followed by flag, width or precision characters and then one of s, d, i, u, x, X or o
  // takes the next argument as plain text, with no width or formatting applied. A missing argument
  // gives "(null)", and %% gives a single %. For example, 'Row %d of %s' with 5 and 'T' gives "Row
  // 5 of T".
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      size_t j = i + 1;
      while (j < format.size() && std::string("-+ #0123456789.lhI").find(format[j]) != std::string::npos) ++j;
      if (j < format.size() && std::string("sdiuxXo").find(format[j]) != std::string::npos) {
        text += arg < s.Args.size() ? ValueText(Evaluate(*s.Args[arg++])) : "(null)";
        i = j;
        continue;
      }
      if (format[i + 1] == '%') {
        text += '%';
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  int number = first.K == Value::Kind::Int ? int(first.I) : 50000;
  // Severity 10 or below is sent as an informational message.
  if (severity <= 10) {
    sink_.Info(number, text, line_, severity, state);
    return;
  }
  // RAISERROR reports an error but the batch goes on, as in SQL Server.
  sink_.Error(SqlError(number, text, severity, state), line_);
  // Nothing is thrown, so RunStatements treats the statement as a success and resets LastError to
  // 0.
  sink_.Done(kDoneError | kDoneMore, kCmdNone, 0);
}

void Executor::RunExec(const ExecStatement& s) {
  // EXEC of a string runs it as a nested batch with no parameters and its own variable scope.
  if (s.DynamicSql) {
    std::string sql = ValueText(Evaluate(*s.DynamicSql));
    std::vector<Parameter> none;
    ExecuteWithParameters(sql, none);
    return;
  }
  std::string proc = ToLower(s.Procedure.back());
  if (proc == "sp_executesql") {
    if (s.Args.empty())
      throw SqlError(201,
                     "Procedure or function 'sp_executesql' expects parameter '@statement', which was not supplied.");
    // The first argument is the statement text and the second holds the parameter declarations.
    // Values are taken by position: argument k+2 fills declared parameter k, whatever name the
    // caller wrote. A parameter given no value keeps a default-constructed Current.
    std::string sql = ValueText(Evaluate(*s.Args[0].second));
    std::vector<Parameter> params;
    if (s.Args.size() > 1) {
      std::string decl = ValueText(Evaluate(*s.Args[1].second));
      std::vector<Variable> declared = ParseParameterDeclarations(decl);
      for (size_t k = 0; k < declared.size(); ++k) {
        Parameter p;
        p.Name = declared[k].Name;
        p.Type = declared[k].Type;
        if (k + 2 < s.Args.size()) p.Current = ConvertToType(Evaluate(*s.Args[k + 2].second), p.Type);
        params.push_back(std::move(p));
      }
    }
    ExecuteWithParameters(sql, params);
    return;
  }
  // Lists the columns of the named object from qm_columns in column_id order. The hints fix every
  // result column's type, because the CASE columns have no declared type.
  if (proc == "sp_tablecollations_100" || proc == "sp_tablecollations_90" || proc == "sp_tablecollations") {
    std::string name = s.Args.empty() ? "" : ValueText(Evaluate(*s.Args[0].second));
    int64_t id = ResolveObjectId(state_, name, "");
    std::string sql =
        "SELECT column_id AS colid, name, CASE WHEN collation_name IS NULL THEN NULL ELSE X'0904D00034' END AS "
        "tds_collation_28, "
        "CASE WHEN collation_name IS NULL THEN NULL ELSE X'0904D00034' END AS tds_collation_90, "
        "CASE WHEN collation_name IS NULL THEN NULL ELSE X'0904D00034' END AS tds_collation_100, "
        "collation_name AS collation_28, collation_name AS collation_90, collation_name AS collation_100 "
        "FROM qm_columns WHERE object_id = " +
        std::to_string(id) + " ORDER BY column_id";
    std::vector<std::optional<SqlType>> hints = {SqlType{TypeId::Int},           SqlType{TypeId::NVarChar, 128},
                                                 SqlType{TypeId::Binary, 5},     SqlType{TypeId::Binary, 5},
                                                 SqlType{TypeId::Binary, 5},     SqlType{TypeId::NVarChar, 128},
                                                 SqlType{TypeId::NVarChar, 128}, SqlType{TypeId::NVarChar, 128}};
    RunQuery(sql, hints, true);
    return;
  }
  // Other system procedures are tried first. sp_databases and user procedures are handled only
  // when RunSystemProcedure does not take the name.
  if (RunSystemProcedure(proc, s)) return;
  if (proc == "sp_databases") {
    RunQuery("SELECT name AS DATABASE_NAME, 0 AS DATABASE_SIZE, NULL AS REMARKS FROM qm_databases ORDER BY name",
             {SqlType{TypeId::NVarChar, 128}, SqlType{TypeId::Int}, SqlType{TypeId::VarChar, 254}}, true);
    return;
  }
  {
    Translator tr(state_, catalog_);
    ResolvedName n = tr.Resolve(s.Procedure);
    // A stored procedure found in the catalog is reported as unsupported. Any other name fails
    // with 2812.
    if (auto m = catalog_.FindModule(n.Db, n.Schema, n.Name); m && m->Type == "P")
      throw NotSupported("running stored procedures (" + m->Schema + "." + m->Name + ")");
  }
  throw SqlError(2812, "Could not find stored procedure '" + s.Procedure.back() + "'.", 16, 62);
}

// Loads rows into the table named by the last INSERT BULK, using one prepared statement that is
// reset for each row. Parameters are numbered by the column's position in the client's list, ?k+1,
// so a skipped rowversion column leaves a gap but the bindings stay aligned with each row's
// values.
int64_t Executor::BulkInsert(const std::vector<std::string>& columnNames, const std::vector<std::vector<Value>>& rows) {
  SetThreadDateOrder(state_.DateFormat);
  Translator tr(state_, catalog_);
  TableInfo table = tr.RequireTable(bulkTable_);
  std::vector<const ColumnInfo*> targets;
  for (const auto& n : columnNames) {
    const ColumnInfo* c = table.FindColumn(n);
    if (!c) throw InvalidColumn(n);
    targets.push_back(c);
  }
  std::string names, values;
  for (size_t k = 0; k < targets.size(); ++k) {
    const ColumnInfo& c = *targets[k];
    if (c.Type.Id == TypeId::Timestamp) continue;
    names += (names.empty() ? "" : ", ") + Q(c.Name);
    std::string v = AssignSql(c, table, "?" + std::to_string(k + 1));
    // A NULL sent for the identity column is replaced with the next identity value.
    if (c.Identity) v = "coalesce(" + v + ", qm_identity_next(" + std::to_string(table.ObjectId) + "))";
    values += (values.empty() ? "" : ", ") + v;
  }
  // Columns the client did not send get an identity value or their default. A rowversion column is
  // always generated here, even when the client sent it.
  for (const auto& c : table.Columns) {
    if (std::find(targets.begin(), targets.end(), &c) != targets.end() && c.Type.Id != TypeId::Timestamp) continue;
    if (c.Type.Id == TypeId::Timestamp) {
      names += ", " + Q(c.Name);
      values += ", qm_rowversion()";
    } else if (c.Identity) {
      names += ", " + Q(c.Name);
      values += ", qm_identity_next(" + std::to_string(table.ObjectId) + ")";
    } else if (!c.DefaultDefinition.empty()) {
      names += ", " + Q(c.Name);
      values += ", " + DefaultExpressionSql(c, table);
    }
  }
  Savepoint sp(state_.Db);
  SqliteStatement ins(state_.Db, "INSERT INTO " + Q(table.StorageName) + " (" + names + ") VALUES (" + values + ")");
  int64_t n = 0;
  try {
    for (const auto& row : rows) {
      sqlite3_reset(ins.Get());
      // Values beyond the client's column list are ignored.
      for (size_t k = 0; k < row.size() && k < targets.size(); ++k) BindValue(ins.Get(), int(k + 1), row[k]);
      ins.Run();
      ++n;
    }
  } catch (const SqlError& e) {
    // MapConstraintError always throws, so a failing row stops the load before the Savepoint
    // commits. The rows counted so far are not returned.
    MapConstraintError(e, table, "INSERT");
  }
  sp.Commit();
  return n;
}

}  // namespace tds
