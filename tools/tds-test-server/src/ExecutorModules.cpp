// Objects that live in the catalog as definitions: procedures, functions and triggers (kept with
// their text and listed, never run: the server says so on its output for each trigger), alias
// types (sp_addtype, CREATE TYPE ... FROM) and the system procedures old install scripts call.
#include <iostream>
#include <mutex>

#include "Executor.h"
#include "ExecutorSupport.h"
#include "SqlFunctions.h"
#include "TsqlParser.h"
#include "TsqlTranslator.h"

namespace tds {
namespace {

// One line on the server's standard output, whole even when sessions write at once.
void ServerNotice(const std::string& line) {
  // The mutex is a function-local static, so it is created once and shared by every session
  // thread. Holding it through the write and the endl keeps two notices from being mixed on one
  // line.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cout << line << std::endl;
}

// Maps the DROP keyword to catalog type codes: "procedure" matches only P and "trigger" matches
// only TR. Any other word matches the three function codes FN, IF and TF.
bool KindMatches(const std::string& word, const std::string& type) {
  if (word == "procedure") return type == "P";
  if (word == "trigger") return type == "TR";
  return type == "FN" || type == "IF" || type == "TF";
}

}  // namespace

// The schema is the second-to-last name part when it is present and not empty, otherwise dbo. The
// lookup always uses the current database, whatever a longer name says. For example,
// {"sales","zip"} finds sales.zip, while {"zip"} and {"","zip"} both find dbo.zip. A type that is
// not found raises error 2715.
AliasTypeInfo Executor::RequireAliasType(const std::vector<std::string>& name) {
  std::string schema = name.size() >= 2 && !name[name.size() - 2].empty() ? name[name.size() - 2] : "dbo";
  if (auto t = catalog_.FindAliasType(state_.Database, schema, name.back())) return *t;
  throw SqlError(2715, "Column, parameter, or variable #1: Cannot find data type " + name.back() + ".", 16, 6);
}

// With no alias, the declared type stands. With an alias, the alias's base type replaces it, so a
// missing alias raises 2715 here.
SqlType Executor::DeclaredType(const SqlType& type, const std::vector<std::string>& alias) {
  return alias.empty() ? type : RequireAliasType(alias).Base;
}

ColumnInfo Executor::ColumnOf(const ColumnDef& d, int columnId) {
  ColumnInfo c;
  c.ColumnId = columnId;
  c.Name = d.Name;
  c.Type = d.Type;
  c.Nullable = d.Nullable;
  c.Identity = d.Identity;
  c.Seed = d.Seed;
  c.Increment = d.Increment;
  c.DefaultDefinition = d.DefaultText;
  c.RowGuidCol = d.RowGuidCol;
  if (!d.TypeAlias.empty()) {
    // A column of an alias type has the base type; the alias decides NULL unless the column says.
    AliasTypeInfo alias = RequireAliasType(d.TypeAlias);
    c.Type = alias.Base;
    c.TypeAlias = alias.Name;
    c.UserTypeId = alias.UserTypeId;
    // An explicit NULL or NOT NULL on the column wins. For example, with an alias created NOT
    // NULL, a column that says nothing is not nullable, but a column declared NULL stays nullable.
    if (!d.NullSpecified) c.Nullable = alias.Nullable;
  }
  return c;
}

// The schema defaults to dbo, as in RequireAliasType. It is then replaced by the spelling the
// catalog returns for it, or the call fails with 2760 when the catalog has no such schema.
void Executor::AddAliasType(const std::vector<std::string>& name, const SqlType& base, bool nullable) {
  AliasTypeInfo t;
  t.Db = state_.Database;
  t.Schema = name.size() >= 2 && !name[name.size() - 2].empty() ? name[name.size() - 2] : "dbo";
  t.Name = name.back();
  t.Base = base;
  t.Nullable = nullable;
  if (auto schema = catalog_.SchemaName(t.Db, t.Schema)) t.Schema = *schema;
  else
    throw SqlError(2760, "The specified schema name \"" + t.Schema +
                             "\" either does not exist or you do not have permission to use it.");
  // A name that parses as a built-in type, such as "int", is refused with the same error 219 as an
  // alias that already exists in this schema.
  if (ParseSqlType(ToLower(t.Name), {}) || catalog_.FindAliasType(t.Db, t.Schema, t.Name))
    throw SqlError(219, "The type '" + t.Name + "' already exists, or you do not have permission to create it.");
  // The savepoint takes the write lock before the max() read. Two sessions therefore cannot both
  // read the same highest id and insert duplicate user_type_id values.
  Savepoint sp(state_.Db);
  // Ids are counted per database and start above 256. With no alias types yet, max(256, 0) + 1
  // gives 257. If the highest id is 300, the next one is 301.
  SqliteStatement next(state_.Db, "SELECT max(256, coalesce(max(user_type_id), 0)) + 1 FROM qm_types WHERE db = ?");
  next.Bind(1, t.Db);
  next.Step();
  t.UserTypeId = next.Int(0);
  catalog_.AddAliasType(t);
  sp.Commit();
}

// The name resolves with the same dbo default as RequireAliasType. ifExists turns a missing type
// into a silent no-op instead of error 218.
void Executor::DropAliasType(const std::vector<std::string>& name, bool ifExists) {
  std::string schema = name.size() >= 2 && !name[name.size() - 2].empty() ? name[name.size() - 2] : "dbo";
  auto t = catalog_.FindAliasType(state_.Database, schema, name.back());
  if (!t) {
    if (ifExists) return;
    throw SqlError(218, "Cannot find the type '" + name.back() +
                            "', because it does not exist or you do not have "
                            "permission.");
  }
  // An empty string means nothing refers to the type. Otherwise only the text before the first dot
  // of the returned name goes into message 3732, and the drop is refused.
  std::string user = catalog_.AliasTypeUser(*t);
  if (!user.empty())
    throw SqlError(3732, "Cannot drop type '" + t->Name + "' because it is being referenced by object '" +
                             user.substr(0, user.find('.')) +
                             "'. There may be other objects that reference this type.");
  Savepoint sp(state_.Db);
  catalog_.DropAliasType(*t);
  sp.Commit();
}

// CREATE TYPE ... FROM goes through the same AddAliasType path as sp_addtype, then reports one
// DONE with the create command and no row count.
void Executor::RunCreateType(const CreateTypeStatement& s) {
  AddAliasType(s.Name, s.Base, s.Nullable);
  Done(kCmdCreate, 0, false);
}

void Executor::RunCreateModule(const ModuleStatement& s) {
  using Object = ModuleStatement::Object;
  Translator tr(state_, catalog_);
  // Resolve gives database, schema and name from the statement's name. For a trigger, the target
  // table's database and schema then override these.
  ResolvedName n = tr.Resolve(s.Name);
  std::optional<TableInfo> table;
  if (s.What == Object::Trigger) {
    table = tr.RequireTable(s.Table);
    // Only a name that spells out a schema is checked against the table's schema. For example,
    // CREATE TRIGGER audit.t ON dbo.orders fails with 2103, while CREATE TRIGGER t ON sales.orders
    // is stored as sales.t.
    if (s.Name.size() >= 2 && !Same(n.Schema, table->Schema))
      throw SqlError(2103, "Cannot create trigger '" + s.Name.back() +
                               "' because its schema is different from the schema of the target table or view.");
    n.Db = table->Db;
    n.Schema = table->Schema;
  }
  if (!catalog_.SchemaExists(n.Db, n.Schema))
    throw SqlError(2760, "The specified schema name \"" + n.Schema +
                             "\" either does not exist or you do not have permission to use it.");
  ModuleInfo m;
  m.Db = n.Db;
  m.Schema = n.Schema;
  m.Name = n.Name;
  // These are the same codes KindMatches compares against. For a function, the parser supplies the
  // code in FunctionType.
  m.Type = s.What == Object::Procedure ? "P" : s.What == Object::Trigger ? "TR" : s.FunctionType;
  m.ParentObjectId = table ? table->ObjectId : 0;
  m.Definition = s.Text;
  m.UsesQuotedIdentifier = s.QuotedIdentifier;
  m.InsteadOf = s.InsteadOf;
  m.Events = s.Events;
  // An alias return type is stored as its base type's declaration text. A missing alias fails
  // here, before anything is written.
  if (s.ReturnType) m.ReturnType = TypeDeclaration(DeclaredType(*s.ReturnType, s.ReturnAlias));
  auto existing = catalog_.FindModule(n.Db, n.Schema, n.Name);
  // ALTER always alters and requires the module to exist (InvalidObject otherwise). CREATE OR
  // ALTER alters only when a module of that name exists and otherwise creates it. Plain CREATE
  // takes the name check below.
  bool alter = s.Alter || (s.OrAlter && existing);
  if (alter) {
    if (!existing) throw InvalidObject(s.Name.back());
    // Altering across kinds is refused with 2010. For example, ALTER PROCEDURE on a function
    // fails, and so does CREATE OR ALTER FUNCTION where a procedure of that name exists.
    if (existing->Type != m.Type)
      throw SqlError(2010,
                     "Cannot perform alter on '" + existing->Name + "' because it is an incompatible object type.");
    // The altered module keeps its object id, so ChangeModule updates the existing entry rather
    // than adding a new one.
    m.ObjectId = existing->ObjectId;
  } else if (catalog_.ObjectNameTaken(n.Db, n.Schema, n.Name)) {
    throw SqlError(2714, "There is already an object named '" + n.Name + "' in the database.");
  }
  Savepoint sp(state_.Db);
  if (alter) catalog_.ChangeModule(m);
  else m.ObjectId = catalog_.AddModule(m);
  sp.Commit();
  // Nobody should take the stand-in's silence for a trigger that ran.
  if (!alter && s.What == Object::Trigger)
    ServerNotice("trigger " + m.Schema + "." + m.Name + " is stored but not run");
  Done(kCmdCreate, 0, false);
}

// Each name is looked up and dropped in its own savepoint, in list order. When a later name fails,
// the earlier drops stay done: committed outside a user transaction, or released into it inside
// one.
void Executor::RunDropObjects(const DropObjectsStatement& s) {
  for (const auto& name : s.Names) {
    // The type branch does its own lookup and IF EXISTS handling, so none of the module resolution
    // below applies to it.
    if (s.ObjectKind == "type") {
      DropAliasType(name, s.IfExists);
      continue;
    }
    Translator tr(state_, catalog_);
    ResolvedName n = tr.Resolve(name);
    auto m = catalog_.FindModule(n.Db, n.Schema, n.Name);
    // A module of a different kind counts as missing. DROP PROCEDURE naming a function therefore
    // raises 3701, or is skipped under IF EXISTS.
    if (!m || !KindMatches(s.ObjectKind, m->Type)) {
      if (s.IfExists) continue;
      throw SqlError(3701,
                     "Cannot drop the " + s.ObjectKind + " '" + name.back() +
                         "', because it does not exist or you do not have permission.",
                     11, 1);
    }
    Savepoint sp(state_.Db);
    catalog_.DropObject(m->ObjectId);
    sp.Commit();
  }
  // A single DONE covers the whole statement, however many names it dropped or skipped.
  Done(kCmdDrop, 0, false);
}

// Returns false for a procedure name it does not know, so the caller can handle that name. It
// returns true once it has run one of these three.
bool Executor::RunSystemProcedure(const std::string& proc, const ExecStatement& s) {
  // Procedure arguments may be bare words (EXEC sp_addtype id, 'varchar(11)').
  auto text = [&](const Expr& e) {
    // A one-part column reference is taken as its own text instead of being evaluated, so the bare
    // word id arrives as "id". Anything else is evaluated, and a NULL becomes an empty string
    // through ValueText.
    if (e.K == Expr::Kind::Column && e.Parts.size() == 1) return e.Parts[0];
    return ValueText(Evaluate(e));
  };
  // An argument passed by name wins over position. A positional argument is used only when the
  // argument at that index has no name. For example, EXEC sp_addtype ssn, 'varchar(11)', @nulltype
  // = 'NOT NULL' yields ssn, varchar(11) and NOT NULL.
  auto arg = [&](size_t position, const char* name) -> std::optional<std::string> {
    for (const auto& [n, e] : s.Args)
      if (n == name) return text(*e);
    if (position < s.Args.size() && s.Args[position].first.empty()) return text(*s.Args[position].second);
    return std::nullopt;
  };
  if (proc == "sp_addtype") {
    auto name = arg(0, "@typename"), physical = arg(1, "@phystype"), nulls = arg(2, "@nulltype");
    // The message names @typename when the type name is missing, and @phystype only when the name
    // was given but the physical type was not.
    if (!name || !physical)
      throw SqlError(201, "Procedure or function 'sp_addtype' expects parameter '" +
                              std::string(name ? "@phystype" : "@typename") + "', which was not supplied.");
    // The type text is lowered before parsing, so 'VARCHAR(11)' is accepted. Text that does not
    // parse raises 15036.
    auto base = ParseSqlTypeText(ToLower(*physical));
    if (!base) throw SqlError(15036, "The data type '" + *physical + "' does not exist.");
    // Without @nulltype the type is nullable. After upper-casing, only the exact texts NOT NULL
    // and NONULL make it non-nullable; 'null' or any other text leaves it nullable.
    std::string nullType = nulls ? ToUpper(*nulls) : "NULL";
    bool nullable = nullType != "NOT NULL" && nullType != "NONULL";
    // Splitting the name lets 'sales.ssn' create the type in schema sales. A one-part name falls
    // back to dbo.
    AddAliasType(SplitObjectName(*name), *base, nullable);
    Done(kCmdNone, 0, false);
    return true;
  }
  if (proc == "sp_droptype") {
    auto name = arg(0, "@typename");
    if (!name)
      throw SqlError(201, "Procedure or function 'sp_droptype' expects parameter '@typename', which was not supplied.");
    // sp_droptype has no IF EXISTS form, so a missing type always raises 218.
    DropAliasType(SplitObjectName(*name), false);
    Done(kCmdNone, 0, false);
    return true;
  }
  if (proc == "sp_dboption") {
    // Database options (trunc. log on chkpt., select into/bulkcopy) change nothing here.
    if (auto db = arg(0, "@dbname"); db && !catalog_.DatabaseName(*db))
      throw SqlError(15010, "The database '" + *db + "' does not exist. Supply a valid database name.");
    Done(kCmdNone, 0, false);
    return true;
  }
  return false;
}

}  // namespace tds
