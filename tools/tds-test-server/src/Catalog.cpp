// Catalog tables and catalog views.
#include "Catalog.h"

#include <strings.h>
#include <atomic>
#include <map>
#include <mutex>

#include "SqlError.h"
#include "Storage.h"

namespace tds {
namespace {

// This counter is shared by every Catalog in the process. NewObjectId steps it by 16 per call, so
// the first id handed out is 245575016 and the next is 245575032.
std::atomic<int64_t> gNextObjectId{245575000};

// These are the SQLite tables that hold the catalog rows. Each column declares its SQLite storage
// word first and then a server type text, so the declared type carries both. The QMCI and QMDT
// collations must be known to the connection before these statements run. IF NOT EXISTS lets
// Initialize run on a file that already has the tables.
const char* kCatalogSchema = R"SQL(
CREATE TABLE IF NOT EXISTS qm_databases(
  name TEXT nvarchar(128) COLLATE QMCI, database_id INTEGER int, create_date TEXT datetime COLLATE QMDT,
  compatibility_level INTEGER tinyint, collation_name TEXT nvarchar(128) COLLATE QMCI,
  state_desc TEXT nvarchar(60) COLLATE QMCI);
CREATE TABLE IF NOT EXISTS qm_schemas(
  db TEXT nvarchar(128) COLLATE QMCI, name TEXT nvarchar(128) COLLATE QMCI, schema_id INTEGER int,
  principal_id INTEGER int, owner TEXT nvarchar(128) COLLATE QMCI);
CREATE TABLE IF NOT EXISTS qm_objects(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, name TEXT nvarchar(128) COLLATE QMCI,
  schema_name TEXT nvarchar(128) COLLATE QMCI, schema_id INTEGER int, parent_object_id INTEGER int,
  type TEXT char(2) COLLATE QMCI, type_desc TEXT nvarchar(60) COLLATE QMCI,
  create_date TEXT datetime COLLATE QMDT, modify_date TEXT datetime COLLATE QMDT,
  storage_name TEXT nvarchar(400), definition TEXT nvarchar(-1), table_type TEXT varchar(10) COLLATE QMCI);
CREATE INDEX IF NOT EXISTS qm_objects_name ON qm_objects(db, schema_name, name);
CREATE INDEX IF NOT EXISTS qm_objects_id ON qm_objects(object_id);
CREATE TABLE IF NOT EXISTS qm_columns(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, column_id INTEGER int,
  schema_name TEXT nvarchar(128) COLLATE QMCI, table_name TEXT nvarchar(128) COLLATE QMCI,
  name TEXT nvarchar(128) COLLATE QMCI, type_decl TEXT varchar(64), data_type TEXT nvarchar(128) COLLATE QMCI,
  system_type_id INTEGER tinyint, user_type_id INTEGER int, max_length INTEGER smallint,
  precision INTEGER tinyint, scale INTEGER tinyint, is_nullable INTEGER bit, is_nullable_text TEXT varchar(3) COLLATE QMCI,
  is_identity INTEGER bit, seed_value INTEGER bigint, increment_value INTEGER bigint,
  default_object_id INTEGER int, default_name TEXT nvarchar(128) COLLATE QMCI, column_default TEXT nvarchar(4000),
  char_max_len INTEGER int, char_octet_len INTEGER int, numeric_precision INTEGER tinyint,
  numeric_precision_radix INTEGER smallint, numeric_scale INTEGER int, datetime_precision INTEGER smallint,
  collation_name TEXT nvarchar(128) COLLATE QMCI, character_set_name TEXT nvarchar(128) COLLATE QMCI,
  is_rowguidcol INTEGER bit, type_alias TEXT nvarchar(128) COLLATE QMCI);
CREATE INDEX IF NOT EXISTS qm_columns_id ON qm_columns(object_id, column_id);
CREATE INDEX IF NOT EXISTS qm_columns_name ON qm_columns(db, schema_name, table_name);
CREATE TABLE IF NOT EXISTS qm_indexes(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, index_id INTEGER int, name TEXT nvarchar(128) COLLATE QMCI,
  type INTEGER tinyint, type_desc TEXT nvarchar(60) COLLATE QMCI, is_unique INTEGER bit, is_primary_key INTEGER bit,
  is_unique_constraint INTEGER bit, constraint_object_id INTEGER int, storage_name TEXT nvarchar(400),
  filter_definition TEXT nvarchar(-1));
CREATE INDEX IF NOT EXISTS qm_indexes_id ON qm_indexes(object_id);
CREATE TABLE IF NOT EXISTS qm_index_columns(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, index_id INTEGER int, index_column_id INTEGER int,
  column_id INTEGER int, key_ordinal INTEGER tinyint, is_descending_key INTEGER bit, is_included_column INTEGER bit);
CREATE INDEX IF NOT EXISTS qm_index_columns_id ON qm_index_columns(object_id, index_id);
CREATE TABLE IF NOT EXISTS qm_foreign_keys(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, name TEXT nvarchar(128) COLLATE QMCI,
  parent_object_id INTEGER int, referenced_object_id INTEGER int, delete_action INTEGER tinyint,
  delete_action_desc TEXT nvarchar(60), update_action INTEGER tinyint, update_action_desc TEXT nvarchar(60),
  key_index_id INTEGER int, is_disabled INTEGER bit, is_not_trusted INTEGER bit);
CREATE TABLE IF NOT EXISTS qm_fk_columns(
  db TEXT nvarchar(128) COLLATE QMCI, constraint_object_id INTEGER int, constraint_column_id INTEGER int,
  parent_object_id INTEGER int, parent_column_id INTEGER int, referenced_object_id INTEGER int,
  referenced_column_id INTEGER int);
CREATE TABLE IF NOT EXISTS qm_types(
  name TEXT nvarchar(128) COLLATE QMCI, system_type_id INTEGER tinyint, user_type_id INTEGER int,
  schema_id INTEGER int, max_length INTEGER smallint, precision INTEGER tinyint, scale INTEGER tinyint,
  collation_name TEXT nvarchar(128), is_nullable INTEGER bit, is_user_defined INTEGER bit,
  is_assembly_type INTEGER bit, db TEXT nvarchar(128) COLLATE QMCI, type_decl TEXT varchar(64));
CREATE TABLE IF NOT EXISTS qm_check_constraints(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, parent_object_id INTEGER int,
  parent_column_id INTEGER int, definition TEXT nvarchar(-1), is_disabled INTEGER bit, is_not_trusted INTEGER bit,
  is_system_named INTEGER bit);
CREATE TABLE IF NOT EXISTS qm_modules(
  db TEXT nvarchar(128) COLLATE QMCI, object_id INTEGER int, uses_quoted_identifier INTEGER bit,
  is_instead_of_trigger INTEGER bit, trigger_events TEXT varchar(40), return_type TEXT varchar(64));
)SQL";

// This array is paired by index with kSystemSchemaIds: CreateDatabase reads both arrays with the
// same k. Both must keep the same length and order.
const char* kSystemSchemas[] = {"dbo",
                                "guest",
                                "INFORMATION_SCHEMA",
                                "sys",
                                "db_owner",
                                "db_accessadmin",
                                "db_securityadmin",
                                "db_ddladmin",
                                "db_backupoperator",
                                "db_datareader",
                                "db_datawriter",
                                "db_denydatareader",
                                "db_denydatawriter"};
const int kSystemSchemaIds[] = {1, 2, 3, 4, 16384, 16385, 16386, 16387, 16389, 16390, 16391, 16392, 16393};

// Returns the current UTC time, with the milliseconds always written as .000. The formatted text
// fits well within the 32-byte buffer.
std::string Now() {
  time_t t = time(nullptr);
  struct tm tmv;
  gmtime_r(&t, &tmv);
  char buf[32];
  strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S.000", &tmv);
  return buf;
}

// sqlite3_exec runs every statement in the text, which lets the whole schema script go through in
// one call. The SQLite message is copied before sqlite3_free releases it, and the failure is
// raised as SqlError 40001.
void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown";
    sqlite3_free(err);
    throw SqlError(40001, "Catalog error: " + msg);
  }
}

// Identity holds per-object identity state. While HasValue is false, the next value handed out is
// Seed. After that, each value is Current plus Increment.
struct Identity {
  int64_t Seed = 1, Increment = 1, Current = 0;
  bool HasValue = false;
};
// This one mutex guards gIdentities for the whole process, and every IdentityRegistry function
// takes it before touching the map.
std::mutex gIdentityMutex;
std::map<int64_t, Identity> gIdentities;

}  // namespace

// Wraps the name in double quotes and doubles any double quote inside it, so a"b becomes "a""b".
// The result can be pasted into SQLite SQL as an identifier.
std::string QuoteSqliteName(const std::string& name) {
  std::string s = "\"";
  for (char c : name) {
    s.push_back(c);
    if (c == '"') s.push_back('"');
  }
  return s + "\"";
}

// Wraps the text in single quotes and doubles any single quote inside it, so it's becomes 'it''s'.
// The result is a SQLite string literal.
std::string QuoteSqliteText(const std::string& text) {
  std::string s = "'";
  for (char c : text) {
    s.push_back(c);
    if (c == '\'') s.push_back('\'');
  }
  return s + "'";
}

// Names are compared with strcasecmp, and the first match in column order wins. The returned
// pointer points into Columns, so it stays valid only while this TableInfo and its Columns vector
// are left unchanged.
const ColumnInfo* TableInfo::FindColumn(const std::string& name) const {
  for (const auto& c : Columns)
    if (strcasecmp(c.Name.c_str(), name.c_str()) == 0) return &c;
  return nullptr;
}

// fetch_add returns the value from before the add, so the + 16 yields the value just reserved.
// Concurrent callers each get a distinct id.
int64_t Catalog::NewObjectId() { return gNextObjectId.fetch_add(16) + 16; }

// Initialize creates the catalog tables and then the four standard databases, each with its system
// schemas. Last come the built-in types, which CreateDatabase does not add.
void Catalog::Initialize(sqlite3* db) {
  Exec(db, kCatalogSchema);
  Catalog c(db);
  for (const char* name : {"master", "tempdb", "model", "msdb"}) c.CreateDatabase(name);
  // System types as sys.types lists them.
  struct T {
    const char* Name;
    const char* Decl;
  };
  // Each Decl is parsed to derive the system type id, length, precision and scale stored for the
  // type. The max-length forms, such as varchar(8000), give each variable type its largest length.
  const T types[] = {{"image", "image"},
                     {"text", "text"},
                     {"uniqueidentifier", "uniqueidentifier"},
                     {"date", "date"},
                     {"time", "time(7)"},
                     {"datetime2", "datetime2(7)"},
                     {"datetimeoffset", "datetimeoffset(7)"},
                     {"tinyint", "tinyint"},
                     {"smallint", "smallint"},
                     {"int", "int"},
                     {"smalldatetime", "smalldatetime"},
                     {"real", "real"},
                     {"money", "money"},
                     {"datetime", "datetime"},
                     {"float", "float"},
                     {"sql_variant", "sql_variant"},
                     {"ntext", "ntext"},
                     {"bit", "bit"},
                     {"decimal", "decimal(38,38)"},
                     {"numeric", "numeric(38,38)"},
                     {"smallmoney", "smallmoney"},
                     {"bigint", "bigint"},
                     {"varbinary", "varbinary(8000)"},
                     {"varchar", "varchar(8000)"},
                     {"binary", "binary(8000)"},
                     {"char", "char(8000)"},
                     {"timestamp", "timestamp"},
                     {"nvarchar", "nvarchar(4000)"},
                     {"nchar", "nchar(4000)"},
                     {"xml", "xml"},
                     {"sysname", "nvarchar(128)"}};
  // The fixed values are schema_id 4, is_nullable 1, is_user_defined 0 and is_assembly_type 0, and
  // db is NULL. System types therefore belong to no database, which keeps them out of DropDatabase
  // and FindAliasType.
  SqliteStatement ins(db, "INSERT INTO qm_types VALUES (?,?,?,4,?,?,?,?,1,0,0,NULL,?)");
  for (const auto& t : types) {
    SqlType st = *ParseSqlTypeText(t.Decl);
    TypeFacts f = FactsOf(st);
    // sysname reuses the system type id of nvarchar but is given its own user type id, 256. Every
    // other built-in type uses the same number for both ids.
    int userTypeId = std::string(t.Name) == "sysname" ? 256 : f.SystemTypeId;
    // The one prepared statement is reused for every type, so it must be reset before its
    // parameters are bound again.
    sqlite3_reset(ins.Get());
    ins.Bind(1, std::string(t.Name)).Bind(2, int64_t(f.SystemTypeId)).Bind(3, int64_t(userTypeId));
    // max types are stored with max_length -1 rather than their byte length.
    ins.Bind(4, int64_t(st.IsMax() ? -1 : f.MaxLength)).Bind(5, int64_t(f.Precision)).Bind(6, int64_t(f.Scale));
    // Only character types other than xml get a collation name; all other types store NULL.
    if (st.IsCharacter() && st.Id != TypeId::Xml) ins.Bind(7, std::string("SQL_Latin1_General_CP1_CI_AS"));
    else ins.BindNull(7);
    ins.Bind(8, std::string(t.Decl));
    ins.Run();
  }
}

// Returns the name as it is stored in qm_databases rather than as passed in, or nullopt when no
// row matches.
std::optional<std::string> Catalog::DatabaseName(const std::string& name) {
  SqliteStatement q(db_, "SELECT name FROM qm_databases WHERE name = ?");
  q.Bind(1, name);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

// The new id is one above the largest id present, or 1 in an empty table. Initialize's order
// therefore numbers master 1, tempdb 2, model 3 and msdb 4. Every new database then receives all
// thirteen system schemas.
void Catalog::CreateDatabase(const std::string& name) {
  SqliteStatement idq(db_, "SELECT coalesce(max(database_id), 0) + 1 FROM qm_databases");
  idq.Step();
  int64_t id = idq.Int(0);
  SqliteStatement ins(db_, "INSERT INTO qm_databases VALUES (?,?,?,150,'SQL_Latin1_General_CP1_CI_AS','ONLINE')");
  ins.Bind(1, name).Bind(2, id).Bind(3, Now()).Run();
  SqliteStatement s(db_, "INSERT INTO qm_schemas VALUES (?,?,?,?,?)");
  for (size_t k = 0; k < sizeof kSystemSchemas / sizeof kSystemSchemas[0]; ++k) {
    sqlite3_reset(s.Get());
    // In every branch the owner ends up equal to the schema's own name: k 0 and 1 give dbo and
    // guest, which are entries 0 and 1, and every other k uses its own entry.
    std::string owner = k < 4 ? (k == 1 ? "guest" : k == 0 ? "dbo" : kSystemSchemas[k]) : kSystemSchemas[k];
    s.Bind(1, name).Bind(2, std::string(kSystemSchemas[k])).Bind(3, int64_t(kSystemSchemaIds[k]));
    // The principal id computed here equals kSystemSchemaIds[k] in every branch: k 0 to 3 give 1
    // to 4, and the rest copy the id.
    s.Bind(4, int64_t(k == 1 ? 2 : k == 2 ? 3 : k == 3 ? 4 : k == 0 ? 1 : kSystemSchemaIds[k]));
    s.Bind(5, owner).Run();
  }
}

// qm_databases is keyed by name, while every other table is keyed by its db column. Built-in types
// have db NULL, so they survive the second loop.
void Catalog::DropDatabase(const std::string& name) {
  for (const char* table : {"qm_databases"}) {
    SqliteStatement d(db_, std::string("DELETE FROM ") + table + " WHERE name = ?");
    d.Bind(1, name).Run();
  }
  for (const char* table : {"qm_schemas", "qm_objects", "qm_columns", "qm_indexes", "qm_index_columns",
                            "qm_foreign_keys", "qm_fk_columns", "qm_types", "qm_check_constraints", "qm_modules"}) {
    SqliteStatement d(db_, std::string("DELETE FROM ") + table + " WHERE db = ?");
    d.Bind(1, name).Run();
  }
}

bool Catalog::SchemaExists(const std::string& db, const std::string& schema) {
  return SchemaName(db, schema).has_value();
}

std::optional<std::string> Catalog::SchemaName(const std::string& db, const std::string& schema) {
  SqliteStatement q(db_, "SELECT name FROM qm_schemas WHERE db = ? AND name = ?");
  q.Bind(1, db).Bind(2, schema);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

// Picks the next id above 4 among the ids below 16384, so the fixed-role range is never used. With
// only the system schemas, max(4, 4) + 1 gives 5. With 5 and 7 present, the result is 8.
void Catalog::CreateSchema(const std::string& db, const std::string& schema) {
  SqliteStatement idq(
      db_, "SELECT max(coalesce(max(schema_id), 4), 4) + 1 FROM qm_schemas WHERE db = ? AND schema_id < 16384");
  idq.Bind(1, db);
  idq.Step();
  SqliteStatement s(db_, "INSERT INTO qm_schemas VALUES (?,?,?,1,'dbo')");
  s.Bind(1, db).Bind(2, schema).Bind(3, idq.Int(0)).Run();
}

// Only the schema row is removed. Objects recorded under that schema are left as they are.
void Catalog::DropSchema(const std::string& db, const std::string& schema) {
  SqliteStatement s(db_, "DELETE FROM qm_schemas WHERE db = ? AND name = ?");
  s.Bind(1, db).Bind(2, schema).Run();
}

bool Catalog::SchemaHasObjects(const std::string& db, const std::string& schema) {
  SqliteStatement q(db_, "SELECT 1 FROM qm_objects WHERE db = ? AND schema_name = ? LIMIT 1");
  q.Bind(1, db).Bind(2, schema);
  return q.Step();
}

// Every object type counts here, including constraints and modules, not only tables and views.
bool Catalog::ObjectNameTaken(const std::string& db, const std::string& schema, const std::string& name) {
  SqliteStatement q(db_, "SELECT 1 FROM qm_objects WHERE db = ? AND schema_name = ? AND name = ?");
  q.Bind(1, db).Bind(2, schema).Bind(3, name);
  return q.Step();
}

// Columns come back in column_id order. A type_decl that does not parse becomes a default SqlType.
// UserTypeId is filled only for columns that carry a type alias.
std::vector<ColumnInfo> Catalog::ColumnsOf(int64_t objectId) {
  std::vector<ColumnInfo> cols;
  SqliteStatement q(
      db_,
      "SELECT column_id, name, type_decl, is_nullable, is_identity, seed_value, increment_value, "
      "column_default, default_name, is_rowguidcol, type_alias, user_type_id, system_type_id FROM qm_columns "
      "WHERE object_id = ? ORDER BY column_id");
  q.Bind(1, objectId);
  while (q.Step()) {
    ColumnInfo c;
    c.ColumnId = int(q.Int(0));
    c.Name = q.Text(1);
    c.Type = ParseSqlTypeText(q.Text(2)).value_or(SqlType{});
    c.Nullable = q.Int(3) != 0;
    c.Identity = q.Int(4) != 0;
    c.Seed = q.Int(5);
    c.Increment = q.Int(6);
    c.DefaultDefinition = q.Text(7);
    c.DefaultName = q.Text(8);
    c.RowGuidCol = q.Int(9) != 0;
    c.TypeAlias = q.Text(10);
    if (!c.TypeAlias.empty()) c.UserTypeId = q.Int(11);
    cols.push_back(std::move(c));
  }
  return cols;
}

// Resolves the name to an object id of type U or V, then builds the full description through
// FindTableById.
std::optional<TableInfo> Catalog::FindTable(const std::string& db, const std::string& schema, const std::string& name) {
  SqliteStatement q(
      db_, "SELECT object_id FROM qm_objects WHERE db = ? AND schema_name = ? AND name = ? AND type IN ('U','V')");
  q.Bind(1, db).Bind(2, schema).Bind(3, name);
  if (!q.Step()) return std::nullopt;
  return FindTableById(q.Int(0));
}

// Builds a TableInfo from the object row and then loads its columns with ColumnsOf. Non-table
// objects, such as constraints and modules, give nullopt.
std::optional<TableInfo> Catalog::FindTableById(int64_t objectId) {
  SqliteStatement q(
      db_,
      "SELECT db, schema_name, name, storage_name, type FROM qm_objects WHERE object_id = ? AND type IN ('U','V')");
  q.Bind(1, objectId);
  if (!q.Step()) return std::nullopt;
  TableInfo t;
  t.Db = q.Text(0);
  t.Schema = q.Text(1);
  t.Name = q.Text(2);
  t.StorageName = q.Text(3);
  // rfind at position 0 is a prefix test, so the padded type "V " counts as a view.
  t.IsView = q.Text(4).rfind("V", 0) == 0;
  t.ObjectId = objectId;
  t.Columns = ColumnsOf(objectId);
  return t;
}

// The k counter binds the 31 placeholders in the order of qm_columns' declared columns. Each
// helper call must therefore keep that order, and adding a column to the table means adding a call
// at the matching place.
void Catalog::InsertColumn(const TableInfo& table, const ColumnInfo& c) {
  TypeFacts f = FactsOf(c.Type);
  SqliteStatement ins(db_,
                      "INSERT INTO qm_columns VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  int k = 1;
  auto text = [&](const std::string& v) {
    ins.Bind(k, v);
    ++k;
  };
  auto num = [&](int64_t v) {
    ins.Bind(k, v);
    ++k;
  };
  auto null = [&] {
    ins.BindNull(k);
    ++k;
  };
  auto opt = [&](const std::optional<int>& v) {
    if (v) num(*v);
    else null();
  };
  text(table.Db);
  num(table.ObjectId);
  num(c.ColumnId);
  text(table.Schema);
  text(table.Name);
  text(c.Name);
  text(TypeDeclaration(c.Type));
  text(TypeName(c.Type));
  num(f.SystemTypeId);
  // A UserTypeId of 0 means the column has no alias, so the system type id is stored in both
  // places.
  num(c.UserTypeId ? c.UserTypeId : f.SystemTypeId);
  num(f.MaxLength);
  num(f.Precision);
  num(f.Scale);
  num(c.Nullable ? 1 : 0);
  text(c.Nullable ? "YES" : "NO");
  num(c.Identity ? 1 : 0);
  // Seed and increment are stored only for identity columns; other columns get two NULLs so the
  // column count stays aligned.
  if (c.Identity) {
    num(c.Seed);
    num(c.Increment);
  } else {
    null();
    null();
  }
  // default_object_id starts at 0, and SetDefault later writes the constraint's object id here.
  num(0);
  if (c.DefaultName.empty()) null();
  else text(c.DefaultName);
  if (c.DefaultDefinition.empty()) null();
  else text(c.DefaultDefinition);
  // Each of these facts is NULL for types that lack it, for example the character lengths of an
  // int.
  opt(f.CharMaxLength);
  opt(f.CharOctetLength);
  opt(f.NumericPrecision);
  opt(f.NumericPrecisionRadix);
  opt(f.NumericScale);
  opt(f.DatetimePrecision);
  bool collated = c.Type.IsCharacter() && c.Type.Id != TypeId::Xml;
  if (collated) text("SQL_Latin1_General_CP1_CI_AS");
  else null();
  // The character set name is UNICODE for Unicode character types and iso_1 for the rest, and NULL
  // when the column has no collation.
  if (collated) text(c.Type.IsUnicode() ? "UNICODE" : "iso_1");
  else null();
  num(c.RowGuidCol ? 1 : 0);
  if (c.TypeAlias.empty()) null();
  else text(c.TypeAlias);
  ins.Run();
}

// Reserves a new object id and records the object with parent 0. The schema_id falls back to 1
// when the schema is not found. The columns are then written. A table, but not a view, also gets a
// heap row with index_id 0, which a later clustered AddIndex removes.
int64_t Catalog::AddTable(const std::string& db, const std::string& schema, const std::string& name,
                          const std::string& storageName, bool isView, const std::vector<ColumnInfo>& columns,
                          const std::string& definition) {
  int64_t id = NewObjectId();
  SqliteStatement sid(db_, "SELECT schema_id FROM qm_schemas WHERE db = ? AND name = ?");
  sid.Bind(1, db).Bind(2, schema);
  int64_t schemaId = sid.Step() ? sid.Int(0) : 1;
  SqliteStatement ins(db_, "INSERT INTO qm_objects VALUES (?,?,?,?,?,0,?,?,?,?,?,?,?)");
  std::string now = Now();
  ins.Bind(1, db).Bind(2, id).Bind(3, name).Bind(4, schema).Bind(5, schemaId);
  // One-letter type codes are padded to two characters, since the type column is char(2).
  ins.Bind(6, std::string(isView ? "V " : "U ")).Bind(7, std::string(isView ? "VIEW" : "USER_TABLE"));
  ins.Bind(8, now).Bind(9, now).Bind(10, storageName);
  if (definition.empty()) ins.BindNull(11);
  else ins.Bind(11, definition);
  ins.Bind(12, std::string(isView ? "VIEW" : "BASE TABLE"));
  ins.Run();
  TableInfo t;
  t.Db = db;
  t.Schema = schema;
  t.Name = name;
  t.ObjectId = id;
  for (const auto& c : columns) InsertColumn(t, c);
  if (!isView) {
    SqliteStatement heap(db_, "INSERT INTO qm_indexes VALUES (?,?,0,NULL,0,'HEAP',0,0,0,NULL,NULL,NULL)");
    heap.Bind(1, db).Bind(2, id).Run();
  }
  return id;
}

// Appends the columns using the ids already set in each ColumnInfo; nothing is renumbered.
void Catalog::AddColumns(const TableInfo& table, const std::vector<ColumnInfo>& columns) {
  for (const auto& c : columns) InsertColumn(table, c);
}

void Catalog::DropColumn(const TableInfo& table, const std::string& column) {
  SqliteStatement d(db_, "DELETE FROM qm_columns WHERE object_id = ? AND name = ?");
  d.Bind(1, table.ObjectId).Bind(2, column).Run();
}

// The old row is deleted by column_id and the new one inserted, so the column keeps its id and its
// position in ColumnsOf.
void Catalog::ChangeColumn(const TableInfo& table, const ColumnInfo& column) {
  SqliteStatement d(db_, "DELETE FROM qm_columns WHERE object_id = ? AND column_id = ?");
  d.Bind(1, table.ObjectId).Bind(2, int64_t(column.ColumnId)).Run();
  InsertColumn(table, column);
}

// The modules statement must run before qm_objects is cleared, because its subquery finds trigger
// modules through their parent_object_id rows there. ?1 binds the one object id to every use in a
// statement. The identity state is forgotten last.
void Catalog::DropObject(int64_t objectId) {
  // The object, its constraint objects, columns, indexes and foreign keys.
  for (const char* sql :
       {"DELETE FROM qm_modules WHERE object_id = ?1 OR object_id IN (SELECT object_id FROM qm_objects WHERE "
        "parent_object_id = ?1)",
        "DELETE FROM qm_check_constraints WHERE parent_object_id = ?1",
        "DELETE FROM qm_objects WHERE object_id = ?1 OR parent_object_id = ?1",
        "DELETE FROM qm_columns WHERE object_id = ?1", "DELETE FROM qm_indexes WHERE object_id = ?1",
        "DELETE FROM qm_index_columns WHERE object_id = ?1", "DELETE FROM qm_foreign_keys WHERE parent_object_id = ?1",
        "DELETE FROM qm_fk_columns WHERE parent_object_id = ?1"}) {
    SqliteStatement d(db_, sql);
    d.Bind(1, objectId).Run();
  }
  IdentityRegistry::Forget(objectId);
}

// Records a constraint as a child object of the table and returns its new id. desc.at throws
// std::out_of_range for a type code outside the five listed. The schema falls back to id 1 as in
// AddTable.
int64_t Catalog::AddConstraintObject(const TableInfo& table, const std::string& name, const std::string& type) {
  int64_t id = NewObjectId();
  static const std::map<std::string, std::string> desc = {{"PK", "PRIMARY_KEY_CONSTRAINT"},
                                                          {"UQ", "UNIQUE_CONSTRAINT"},
                                                          {"F", "FOREIGN_KEY_CONSTRAINT"},
                                                          {"D", "DEFAULT_CONSTRAINT"},
                                                          {"C", "CHECK_CONSTRAINT"}};
  SqliteStatement sid(db_, "SELECT schema_id FROM qm_schemas WHERE db = ? AND name = ?");
  sid.Bind(1, table.Db).Bind(2, table.Schema);
  int64_t schemaId = sid.Step() ? sid.Int(0) : 1;
  SqliteStatement ins(db_, "INSERT INTO qm_objects VALUES (?,?,?,?,?,?,?,?,?,?,NULL,NULL,NULL)");
  std::string now = Now();
  ins.Bind(1, table.Db).Bind(2, id).Bind(3, name).Bind(4, table.Schema).Bind(5, schemaId).Bind(6, table.ObjectId);
  // One-letter codes such as F are padded to "F " to fit the char(2) column; PK and UQ already
  // fill it.
  ins.Bind(7, type.size() == 1 ? type + " " : type).Bind(8, desc.at(type)).Bind(9, now).Bind(10, now).Run();
  return id;
}

// Writes the default onto the column row. An empty definition or name is stored as NULL, and
// constraintId goes to default_object_id.
void Catalog::SetDefault(const TableInfo& table, int columnId, const std::string& name, const std::string& definition,
                         int64_t constraintId) {
  SqliteStatement u(db_,
                    "UPDATE qm_columns SET column_default = ?, default_name = ?, default_object_id = ? "
                    "WHERE object_id = ? AND column_id = ?");
  if (definition.empty()) u.BindNull(1);
  else u.Bind(1, definition);
  if (name.empty()) u.BindNull(2);
  else u.Bind(2, name);
  u.Bind(3, constraintId).Bind(4, table.ObjectId).Bind(5, int64_t(columnId)).Run();
}

// A clustered index replaces the table's heap row, and its type is stored as 1 instead of 2. Key
// columns and included columns share one index_column_id counter, so keys {3,5} with included {7}
// give rows 1, 2 and 3 with key_ordinal 1, 2 and 0.
void Catalog::AddIndex(const TableInfo& table, const IndexInfo& index, const std::vector<std::pair<int, bool>>& keys,
                       const std::vector<int>& included, bool clustered, int64_t constraintId) {
  if (clustered) {
    SqliteStatement d(db_, "DELETE FROM qm_indexes WHERE object_id = ? AND index_id = 0");
    d.Bind(1, table.ObjectId).Run();
  }
  SqliteStatement ins(db_, "INSERT INTO qm_indexes VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
  ins.Bind(1, table.Db).Bind(2, table.ObjectId).Bind(3, int64_t(index.IndexId)).Bind(4, index.Name);
  ins.Bind(5, int64_t(clustered ? 1 : 2)).Bind(6, std::string(clustered ? "CLUSTERED" : "NONCLUSTERED"));
  ins.Bind(7, int64_t(index.Unique)).Bind(8, int64_t(index.PrimaryKey)).Bind(9, int64_t(index.UniqueConstraint));
  if (constraintId) ins.Bind(10, constraintId);
  else ins.BindNull(10);
  ins.Bind(11, index.StorageName);
  if (index.FilterDefinition.empty()) ins.BindNull(12);
  else ins.Bind(12, index.FilterDefinition);
  ins.Run();
  SqliteStatement col(db_, "INSERT INTO qm_index_columns VALUES (?,?,?,?,?,?,?,?)");
  int n = 0;
  for (const auto& [columnId, desc] : keys) {
    sqlite3_reset(col.Get());
    ++n;
    col.Bind(1, table.Db).Bind(2, table.ObjectId).Bind(3, int64_t(index.IndexId)).Bind(4, int64_t(n));
    col.Bind(5, int64_t(columnId)).Bind(6, int64_t(n)).Bind(7, int64_t(desc)).Bind(8, int64_t(0)).Run();
  }
  for (int columnId : included) {
    sqlite3_reset(col.Get());
    ++n;
    col.Bind(1, table.Db).Bind(2, table.ObjectId).Bind(3, int64_t(index.IndexId)).Bind(4, int64_t(n));
    col.Bind(5, int64_t(columnId)).Bind(6, int64_t(0)).Bind(7, int64_t(0)).Bind(8, int64_t(1)).Run();
  }
}

// Lists the indexes in index_id order. The heap row, index_id 0, is skipped. KeyColumnIds holds
// only key columns, in key_ordinal order, and each index costs one extra query.
std::vector<IndexInfo> Catalog::Indexes(int64_t objectId) {
  std::vector<IndexInfo> out;
  SqliteStatement q(db_,
                    "SELECT index_id, name, is_unique, is_primary_key, is_unique_constraint, storage_name, "
                    "filter_definition FROM qm_indexes WHERE object_id = ? AND index_id > 0 ORDER BY index_id");
  q.Bind(1, objectId);
  while (q.Step()) {
    IndexInfo i;
    i.ObjectId = objectId;
    i.IndexId = int(q.Int(0));
    i.Name = q.Text(1);
    i.Unique = q.Int(2) != 0;
    i.PrimaryKey = q.Int(3) != 0;
    i.UniqueConstraint = q.Int(4) != 0;
    i.StorageName = q.Text(5);
    i.FilterDefinition = q.Text(6);
    SqliteStatement c(db_,
                      "SELECT column_id FROM qm_index_columns WHERE object_id = ? AND index_id = ? "
                      "AND is_included_column = 0 ORDER BY key_ordinal");
    c.Bind(1, objectId).Bind(2, int64_t(i.IndexId));
    while (c.Step()) i.KeyColumnIds.push_back(int(c.Int(0)));
    out.push_back(std::move(i));
  }
  return out;
}

// Names are compared case-insensitively, and the first match in index_id order wins. The heap row
// is never found because Indexes skips it.
std::optional<IndexInfo> Catalog::FindIndex(int64_t objectId, const std::string& name) {
  for (auto& i : Indexes(objectId))
    if (strcasecmp(i.Name.c_str(), name.c_str()) == 0) return i;
  return std::nullopt;
}

// Removes the index row and its column rows. If no row with index_id 0 or 1 is left afterwards, a
// heap row is restored using the db of the object. Dropping index 1 on a table therefore brings
// back the heap row.
void Catalog::DropIndex(int64_t objectId, int indexId) {
  for (const char* sql : {"DELETE FROM qm_indexes WHERE object_id = ? AND index_id = ?",
                          "DELETE FROM qm_index_columns WHERE object_id = ? AND index_id = ?"}) {
    SqliteStatement d(db_, sql);
    d.Bind(1, objectId).Bind(2, int64_t(indexId)).Run();
  }
  SqliteStatement clustered(db_, "SELECT 1 FROM qm_indexes WHERE object_id = ? AND index_id <= 1");
  clustered.Bind(1, objectId);
  if (!clustered.Step()) {
    SqliteStatement db(db_, "SELECT db FROM qm_objects WHERE object_id = ?");
    db.Bind(1, objectId);
    if (db.Step()) {
      SqliteStatement heap(db_, "INSERT INTO qm_indexes VALUES (?,?,0,NULL,0,'HEAP',0,0,0,NULL,NULL,NULL)");
      heap.Bind(1, db.Text(0)).Bind(2, objectId).Run();
    }
  }
}

// Looks for a child object of the table with this name and returns its type, with padding spaces
// trimmed ("F " becomes "F"), together with its object id.
std::optional<std::pair<std::string, int64_t>> Catalog::FindConstraint(const TableInfo& table,
                                                                       const std::string& name) {
  SqliteStatement q(db_, "SELECT type, object_id FROM qm_objects WHERE parent_object_id = ? AND name = ?");
  q.Bind(1, table.ObjectId).Bind(2, name);
  if (!q.Step()) return std::nullopt;
  std::string type = q.Text(0);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return std::make_pair(type, q.Int(1));
}

// The delete and update action codes index the names array, and their descriptions are stored from
// it. ParentColumns and ReferencedColumns are paired by position and numbered from 1 in
// constraint_column_id.
void Catalog::AddForeignKey(const ForeignKeyInfo& fk, const std::string& db) {
  static const char* names[] = {"NO_ACTION", "CASCADE", "SET_NULL", "SET_DEFAULT"};
  SqliteStatement ins(db_, "INSERT INTO qm_foreign_keys VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
  ins.Bind(1, db).Bind(2, fk.ObjectId).Bind(3, fk.Name).Bind(4, fk.ParentObjectId).Bind(5, fk.ReferencedObjectId);
  ins.Bind(6, int64_t(fk.DeleteAction)).Bind(7, std::string(names[fk.DeleteAction]));
  ins.Bind(8, int64_t(fk.UpdateAction)).Bind(9, std::string(names[fk.UpdateAction]));
  ins.Bind(10, int64_t(fk.KeyIndexId)).Bind(11, int64_t(fk.Disabled)).Bind(12, int64_t(fk.NotTrusted)).Run();
  SqliteStatement col(db_, "INSERT INTO qm_fk_columns VALUES (?,?,?,?,?,?,?)");
  for (size_t k = 0; k < fk.ParentColumns.size(); ++k) {
    sqlite3_reset(col.Get());
    col.Bind(1, db).Bind(2, fk.ObjectId).Bind(3, int64_t(k + 1)).Bind(4, fk.ParentObjectId);
    col.Bind(5, int64_t(fk.ParentColumns[k]))
        .Bind(6, fk.ReferencedObjectId)
        .Bind(7, int64_t(fk.ReferencedColumns[k]))
        .Run();
  }
}

// Only the two flags of the foreign key row change; its columns stay as they are.
void Catalog::SetForeignKeyState(int64_t objectId, bool disabled, bool notTrusted) {
  SqliteStatement u(db_, "UPDATE qm_foreign_keys SET is_disabled = ?, is_not_trusted = ? WHERE object_id = ?");
  u.Bind(1, int64_t(disabled)).Bind(2, int64_t(notTrusted)).Bind(3, objectId).Run();
}

namespace {
// where must be a single condition with one ? parameter, which receives id. For each key found,
// the column pairs are read by a second query in constraint_column_id order.
std::vector<ForeignKeyInfo> ReadForeignKeys(sqlite3* db, const char* where, int64_t id) {
  std::vector<ForeignKeyInfo> out;
  SqliteStatement q(
      db, std::string("SELECT object_id, name, parent_object_id, referenced_object_id, delete_action, update_action, "
                      "key_index_id, is_disabled, is_not_trusted FROM qm_foreign_keys WHERE ") +
              where);
  q.Bind(1, id);
  while (q.Step()) {
    ForeignKeyInfo f;
    f.ObjectId = q.Int(0);
    f.Name = q.Text(1);
    f.ParentObjectId = q.Int(2);
    f.ReferencedObjectId = q.Int(3);
    f.DeleteAction = int(q.Int(4));
    f.UpdateAction = int(q.Int(5));
    f.KeyIndexId = int(q.Int(6));
    f.Disabled = q.Int(7) != 0;
    f.NotTrusted = q.Int(8) != 0;
    SqliteStatement c(db,
                      "SELECT parent_column_id, referenced_column_id FROM qm_fk_columns WHERE constraint_object_id = ? "
                      "ORDER BY constraint_column_id");
    c.Bind(1, f.ObjectId);
    while (c.Step()) {
      f.ParentColumns.push_back(int(c.Int(0)));
      f.ReferencedColumns.push_back(int(c.Int(1)));
    }
    out.push_back(std::move(f));
  }
  return out;
}
}  // namespace

// Returns the foreign keys that point at this object.
std::vector<ForeignKeyInfo> Catalog::ForeignKeysReferencing(int64_t objectId) {
  return ReadForeignKeys(db_, "referenced_object_id = ?", objectId);
}

// Returns the foreign keys that this object declares.
std::vector<ForeignKeyInfo> Catalog::ForeignKeysOf(int64_t objectId) {
  return ReadForeignKeys(db_, "parent_object_id = ?", objectId);
}

// Because object ids are unique, at most one row is expected, and the first one read is returned.
std::optional<ForeignKeyInfo> Catalog::ForeignKeyById(int64_t objectId) {
  auto found = ReadForeignKeys(db_, "object_id = ?", objectId);
  if (found.empty()) return std::nullopt;
  return found[0];
}

// The check is first registered as a C child object of the table. Its check row then reuses that
// id, and the id is returned.
int64_t Catalog::AddCheck(const TableInfo& table, const CheckInfo& check) {
  int64_t id = AddConstraintObject(table, check.Name, "C");
  SqliteStatement ins(db_, "INSERT INTO qm_check_constraints VALUES (?,?,?,?,?,?,?,?)");
  ins.Bind(1, table.Db).Bind(2, id).Bind(3, table.ObjectId).Bind(4, int64_t(check.ParentColumnId));
  ins.Bind(5, check.Definition).Bind(6, int64_t(check.Disabled)).Bind(7, int64_t(check.NotTrusted));
  ins.Bind(8, int64_t(check.SystemNamed)).Run();
  return id;
}

// The join supplies each check's name from qm_objects. Ordering by object_id gives creation order,
// since NewObjectId only grows.
std::vector<CheckInfo> Catalog::ChecksOf(int64_t tableObjectId) {
  std::vector<CheckInfo> out;
  SqliteStatement q(db_,
                    "SELECT k.object_id, o.name, k.parent_column_id, k.definition, k.is_disabled, k.is_not_trusted, "
                    "k.is_system_named FROM qm_check_constraints k JOIN qm_objects o ON o.object_id = k.object_id "
                    "WHERE k.parent_object_id = ? ORDER BY k.object_id");
  q.Bind(1, tableObjectId);
  while (q.Step()) {
    CheckInfo c;
    c.ObjectId = q.Int(0);
    c.Name = q.Text(1);
    c.ParentObjectId = tableObjectId;
    c.ParentColumnId = int(q.Int(2));
    c.Definition = q.Text(3);
    c.Disabled = q.Int(4) != 0;
    c.NotTrusted = q.Int(5) != 0;
    c.SystemNamed = q.Int(6) != 0;
    out.push_back(std::move(c));
  }
  return out;
}

// Only the two flags of the check row change.
void Catalog::SetCheckState(int64_t objectId, bool disabled, bool notTrusted) {
  SqliteStatement u(db_, "UPDATE qm_check_constraints SET is_disabled = ?, is_not_trusted = ? WHERE object_id = ?");
  u.Bind(1, int64_t(disabled)).Bind(2, int64_t(notTrusted)).Bind(3, objectId).Run();
}

// Removes both the check row and its object row, which share one id.
void Catalog::DropCheck(int64_t objectId) {
  for (const char* sql :
       {"DELETE FROM qm_check_constraints WHERE object_id = ?", "DELETE FROM qm_objects WHERE object_id = ?"}) {
    SqliteStatement d(db_, sql);
    d.Bind(1, objectId).Run();
  }
}

// Finds an alias type by database, schema name and type name. Built-in types have db NULL and
// never match here. The base type is parsed from type_decl, and an unparsable text gives a default
// SqlType.
std::optional<AliasTypeInfo> Catalog::FindAliasType(const std::string& db, const std::string& schema,
                                                    const std::string& name) {
  SqliteStatement q(db_,
                    "SELECT t.name, t.user_type_id, t.type_decl, t.is_nullable, s.name FROM qm_types t "
                    "JOIN qm_schemas s ON s.db = t.db AND s.schema_id = t.schema_id "
                    "WHERE t.db = ? AND s.name = ? AND t.name = ?");
  q.Bind(1, db).Bind(2, schema).Bind(3, name);
  if (!q.Step()) return std::nullopt;
  AliasTypeInfo t;
  t.Db = db;
  t.Name = q.Text(0);
  t.UserTypeId = q.Int(1);
  t.Base = ParseSqlTypeText(q.Text(2)).value_or(SqlType{});
  t.Nullable = q.Int(3) != 0;
  t.Schema = q.Text(4);
  return t;
}

// The alias is stored with is_user_defined 1 and the caller's UserTypeId. Its length, precision,
// scale and collation are taken from the base type, and an unknown schema falls back to id 1.
void Catalog::AddAliasType(const AliasTypeInfo& type) {
  SqliteStatement sid(db_, "SELECT schema_id FROM qm_schemas WHERE db = ? AND name = ?");
  sid.Bind(1, type.Db).Bind(2, type.Schema);
  int64_t schemaId = sid.Step() ? sid.Int(0) : 1;
  TypeFacts f = FactsOf(type.Base);
  SqliteStatement ins(db_, "INSERT INTO qm_types VALUES (?,?,?,?,?,?,?,?,?,1,0,?,?)");
  ins.Bind(1, type.Name).Bind(2, int64_t(f.SystemTypeId)).Bind(3, type.UserTypeId).Bind(4, schemaId);
  ins.Bind(5, int64_t(type.Base.IsMax() ? -1 : f.MaxLength)).Bind(6, int64_t(f.Precision)).Bind(7, int64_t(f.Scale));
  if (type.Base.IsCharacter() && type.Base.Id != TypeId::Xml) ins.Bind(8, std::string("SQL_Latin1_General_CP1_CI_AS"));
  else ins.BindNull(8);
  ins.Bind(9, int64_t(type.Nullable)).Bind(10, type.Db).Bind(11, TypeDeclaration(type.Base)).Run();
}

// The row is matched by user type id within the database; the name is not used.
void Catalog::DropAliasType(const AliasTypeInfo& type) {
  SqliteStatement d(db_, "DELETE FROM qm_types WHERE db = ? AND user_type_id = ?");
  d.Bind(1, type.Db).Bind(2, type.UserTypeId).Run();
}

// Returns "table.column" for one column that still uses the type, or an empty string when none
// does.
std::string Catalog::AliasTypeUser(const AliasTypeInfo& type) {
  SqliteStatement q(db_, "SELECT table_name, name FROM qm_columns WHERE db = ? AND user_type_id = ? LIMIT 1");
  q.Bind(1, type.Db).Bind(2, type.UserTypeId);
  return q.Step() ? q.Text(0) + "." + q.Text(1) : std::string();
}

namespace {
// Any code other than the four listed is described as a trigger.
const char* ModuleTypeDescription(const std::string& type) {
  if (type == "P") return "SQL_STORED_PROCEDURE";
  if (type == "FN") return "SQL_SCALAR_FUNCTION";
  if (type == "IF") return "SQL_INLINE_TABLE_VALUED_FUNCTION";
  if (type == "TF") return "SQL_TABLE_VALUED_FUNCTION";
  return "SQL_TRIGGER";
}
}  // namespace

// Stores the module as an object row that carries the definition, with NULL storage_name and
// table_type, plus a qm_modules row under the same id. Empty events and return type are stored as
// NULL.
int64_t Catalog::AddModule(const ModuleInfo& m) {
  int64_t id = NewObjectId();
  SqliteStatement sid(db_, "SELECT schema_id FROM qm_schemas WHERE db = ? AND name = ?");
  sid.Bind(1, m.Db).Bind(2, m.Schema);
  int64_t schemaId = sid.Step() ? sid.Int(0) : 1;
  std::string now = Now();
  SqliteStatement ins(db_, "INSERT INTO qm_objects VALUES (?,?,?,?,?,?,?,?,?,?,NULL,?,NULL)");
  ins.Bind(1, m.Db).Bind(2, id).Bind(3, m.Name).Bind(4, m.Schema).Bind(5, schemaId).Bind(6, m.ParentObjectId);
  ins.Bind(7, m.Type.size() == 1 ? m.Type + " " : m.Type).Bind(8, std::string(ModuleTypeDescription(m.Type)));
  ins.Bind(9, now).Bind(10, now).Bind(11, m.Definition).Run();
  SqliteStatement mod(db_, "INSERT INTO qm_modules VALUES (?,?,?,?,?,?)");
  mod.Bind(1, m.Db).Bind(2, id).Bind(3, int64_t(m.UsesQuotedIdentifier)).Bind(4, int64_t(m.InsteadOf));
  if (m.Events.empty()) mod.BindNull(5);
  else mod.Bind(5, m.Events);
  if (m.ReturnType.empty()) mod.BindNull(6);
  else mod.Bind(6, m.ReturnType);
  mod.Run();
  return id;
}

// The join returns only objects that have a qm_modules row. The padded type is trimmed back to its
// code, as FindConstraint does.
std::optional<ModuleInfo> Catalog::FindModule(const std::string& db, const std::string& schema,
                                              const std::string& name) {
  SqliteStatement q(db_,
                    "SELECT o.object_id, o.name, o.schema_name, o.type, o.parent_object_id, o.definition, "
                    "m.uses_quoted_identifier, m.is_instead_of_trigger, m.trigger_events, m.return_type "
                    "FROM qm_objects o JOIN qm_modules m ON m.object_id = o.object_id "
                    "WHERE o.db = ? AND o.schema_name = ? AND o.name = ?");
  q.Bind(1, db).Bind(2, schema).Bind(3, name);
  if (!q.Step()) return std::nullopt;
  ModuleInfo m;
  m.Db = db;
  m.ObjectId = q.Int(0);
  m.Name = q.Text(1);
  m.Schema = q.Text(2);
  m.Type = q.Text(3);
  while (!m.Type.empty() && m.Type.back() == ' ') m.Type.pop_back();
  m.ParentObjectId = q.Int(4);
  m.Definition = q.Text(5);
  m.UsesQuotedIdentifier = q.Int(6) != 0;
  m.InsteadOf = q.Int(7) != 0;
  m.Events = q.Text(8);
  m.ReturnType = q.Text(9);
  return m;
}

// Updates the definition, type and options of an existing module, found by its ObjectId.
// create_date stays as it was, and modify_date becomes the current time.
void Catalog::ChangeModule(const ModuleInfo& m) {
  SqliteStatement o(db_,
                    "UPDATE qm_objects SET definition = ?, modify_date = ?, type = ?, type_desc = ? "
                    "WHERE object_id = ?");
  o.Bind(1, m.Definition).Bind(2, Now()).Bind(3, m.Type.size() == 1 ? m.Type + " " : m.Type);
  o.Bind(4, std::string(ModuleTypeDescription(m.Type))).Bind(5, m.ObjectId).Run();
  SqliteStatement u(db_,
                    "UPDATE qm_modules SET uses_quoted_identifier = ?, is_instead_of_trigger = ?, trigger_events = ?, "
                    "return_type = ? WHERE object_id = ?");
  u.Bind(1, int64_t(m.UsesQuotedIdentifier)).Bind(2, int64_t(m.InsteadOf));
  if (m.Events.empty()) u.BindNull(3);
  else u.Bind(3, m.Events);
  if (m.ReturnType.empty()) u.BindNull(4);
  else u.Bind(4, m.ReturnType);
  u.Bind(5, m.ObjectId).Run();
}

// ORDER BY type DESC lists "V " rows before "U " rows, so views come first. All ids are gathered
// before FindTableById runs, so the listing statement has finished when the per-table queries
// start.
std::vector<TableInfo> Catalog::TablesOfDatabase(const std::string& db) {
  std::vector<int64_t> ids;
  SqliteStatement q(db_, "SELECT object_id FROM qm_objects WHERE db = ? AND type IN ('U','V') ORDER BY type DESC");
  q.Bind(1, db);
  while (q.Step()) ids.push_back(q.Int(0));
  std::vector<TableInfo> out;
  for (int64_t id : ids)
    if (auto t = FindTableById(id)) out.push_back(std::move(*t));
  return out;
}

// Returns an empty string when the index row does not exist.
std::string Catalog::StorageNameOfIndex(int64_t objectId, int indexId) {
  SqliteStatement q(db_, "SELECT storage_name FROM qm_indexes WHERE object_id = ? AND index_id = ?");
  q.Bind(1, objectId).Bind(2, int64_t(indexId));
  return q.Step() ? q.Text(0) : std::string();
}

// Registering again overwrites any earlier state, so the next call to Next returns seed.
void IdentityRegistry::Register(int64_t objectId, int64_t seed, int64_t increment) {
  std::lock_guard lock(gIdentityMutex);
  gIdentities[objectId] = Identity{seed, increment, 0, false};
}

// operator[] creates a default Identity with seed 1 and increment 1 for an id never registered.
// With seed 10 and increment 5, calls return 10, 15 and then 20.
int64_t IdentityRegistry::Next(int64_t objectId) {
  std::lock_guard lock(gIdentityMutex);
  auto& i = gIdentities[objectId];
  i.Current = i.HasValue ? i.Current + i.Increment : i.Seed;
  i.HasValue = true;
  return i.Current;
}

// Moves Current only when the value lies beyond it in the direction of Increment, or when nothing
// has been handed out yet. With increment 1 and current 20, 25 is taken but 3 is ignored. Next
// then continues from Current.
void IdentityRegistry::Seen(int64_t objectId, int64_t value) {
  std::lock_guard lock(gIdentityMutex);
  auto& i = gIdentities[objectId];
  bool beyond = i.Increment > 0 ? value > i.Current : value < i.Current;
  if (!i.HasValue || beyond) {
    i.Current = value;
    i.HasValue = true;
  }
}

// Keeps seed and increment but clears the current value, so the next call to Next returns the seed
// again. An unknown id is ignored.
void IdentityRegistry::Reset(int64_t objectId) {
  std::lock_guard lock(gIdentityMutex);
  auto it = gIdentities.find(objectId);
  if (it != gIdentities.end()) it->second.HasValue = false;
}

// Removes all state for the object; a later Next starts again from seed 1 and increment 1.
void IdentityRegistry::Forget(int64_t objectId) {
  std::lock_guard lock(gIdentityMutex);
  gIdentities.erase(objectId);
}

// Reports true once the id has an entry, whether from Register, Next or Seen.
bool IdentityRegistry::Known(int64_t objectId) {
  std::lock_guard lock(gIdentityMutex);
  return gIdentities.count(objectId) > 0;
}

// Returns nullopt both for an unknown id and for one that has no value yet, for example right
// after Register or Reset.
std::optional<int64_t> IdentityRegistry::Current(int64_t objectId) {
  std::lock_guard lock(gIdentityMutex);
  auto it = gIdentities.find(objectId);
  if (it == gIdentities.end() || !it->second.HasValue) return std::nullopt;
  return it->second.Current;
}

}  // namespace tds
