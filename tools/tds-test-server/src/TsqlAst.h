// Syntax tree of the T-SQL the server understands: expressions, queries and statements.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SqlTypes.h"
#include "TsqlLexer.h"

namespace tds {

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct OrderItem {
  ExprPtr E;
  bool Descending = false;
};

struct Expr {
  enum class Kind {
    Literal,
    Column,
    Star,
    Variable,
    SystemVariable,
    Function,
    Unary,
    Binary,
    Case,
    Cast,
    Subquery,
    Exists,
    InList,
    InSelect,
    Between,
    Like,
    IsNull,
    Paren,
    Default,
  };
  Kind K = Kind::Literal;
  int Line = 1;
  int Depth = 1;  // height of the tree below, limited so translation cannot exhaust the stack
  TokenKind LiteralKind = TokenKind::Number;  // Literal: Number, String, NString, Binary; Word for NULL
  std::string Text;                // literal text, variable name (lower case), operator, function name (lower case)
  std::vector<std::string> Parts;  // column parts, star qualifier parts
  std::vector<ExprPtr> Args;       // operands, arguments; Case: [operand] (when, then)* [else]
  std::unique_ptr<Select> Query;   // Subquery, Exists, InSelect
  bool Not = false;                // NOT IN / NOT BETWEEN / NOT LIKE / IS NOT NULL
  bool Distinct = false;           // aggregate DISTINCT
  bool StarArgument = false;       // count(*)
  bool HasCaseOperand = false, HasElse = false;
  std::optional<SqlType> CastType;  // Cast
  int Style = 0;
  bool TryCast = false;
  bool HasOver = false;  // window function
  std::vector<ExprPtr> PartitionBy;
  std::vector<OrderItem> OverOrder;
  std::string FrameText;  // ROWS/RANGE frame, passed through
};

struct SelectItem {
  ExprPtr E;
  std::string Alias;
  bool HasAlias = false;
  std::string AssignTo;  // SELECT @v = expr
};

struct TableRef {
  enum class Kind { Named, Derived, Join, Values };
  Kind K = Kind::Named;
  std::vector<std::string> Name;  // Named: parts as written (empty parts allowed: db..t)
  std::string Alias;
  bool HasAlias = false;
  std::unique_ptr<Select> Query;  // Derived
  std::vector<std::string> ColumnAliases;
  std::vector<std::vector<ExprPtr>> Rows;  // Values
  std::string JoinType;                    // inner, left, right, full, cross
  std::unique_ptr<TableRef> Left, Right;
  ExprPtr On;
  int Line = 1;
};

struct QuerySpec {
  bool Distinct = false;
  ExprPtr Top;
  bool TopPercent = false, TopWithTies = false;
  std::vector<SelectItem> Items;
  std::vector<std::string> Into;  // SELECT ... INTO table
  std::vector<std::unique_ptr<TableRef>> From;
  ExprPtr Where;
  std::vector<ExprPtr> GroupBy;
  ExprPtr Having;
};

struct CommonTableExpr {
  std::string Name;
  std::vector<std::string> Columns;
  std::unique_ptr<Select> Query;
};

struct Select {
  std::vector<CommonTableExpr> With;
  std::vector<QuerySpec> Specs;
  std::vector<std::string> SetOps;              // between specs: "union", "union all", "except", "intersect"
  std::vector<std::unique_ptr<Select>> Nested;  // a spec may be a parenthesised query instead
  std::vector<int> NestedIndex;                 // Specs index -> Nested index or -1
  std::vector<OrderItem> OrderBy;
  ExprPtr Offset, Fetch;
  bool ForXmlOrJson = false;
};

struct ColumnDef {
  std::string Name;
  SqlType Type;
  bool Nullable = true;
  bool NullSpecified = false;
  bool Identity = false;
  long long Seed = 1, Increment = 1;
  std::string DefaultText;  // the default expression as written, e.g. ((0))
  std::string DefaultName;
  bool RowGuidCol = false;
  int Line = 1;
  std::vector<std::string> TypeAlias;  // a type name that is not a system type: an alias type to look up
};

struct ConstraintDef {
  enum class Kind { PrimaryKey, Unique, ForeignKey, Check, Default };
  Kind K = Kind::PrimaryKey;
  std::string Name;
  bool Clustered = false, ClusteredSpecified = false;
  std::vector<std::pair<std::string, bool>> Columns;  // name, descending
  std::vector<std::string> RefTable;
  std::vector<std::string> RefColumns;
  std::string OnDelete, OnUpdate;
  std::string DefaultText;                // Default: expression text
  std::string ForColumn;                  // Default: FOR column; Check: the column of a column-level constraint
  std::shared_ptr<const Expr> CheckExpr;  // Check: the condition
};

struct Statement {
  enum class Kind {
    Select,
    Insert,
    Update,
    Delete,
    Truncate,
    CreateTable,
    DropTable,
    CreateIndex,
    DropIndex,
    AlterTable,
    CreateView,
    DropView,
    CreateSchema,
    DropSchema,
    CreateDatabase,
    DropDatabase,
    Use,
    SetOption,
    SetVariable,
    SetIdentityInsert,
    Declare,
    If,
    While,
    Block,
    BeginTran,
    Commit,
    Rollback,
    Print,
    RaiseError,
    Exec,
    Ignored,
    Break,
    Continue,
    Return,
    InsertBulk,
    CreateModule,
    DropObjects,
    CreateType,
  };
  explicit Statement(Kind k) : K(k) {}
  virtual ~Statement() = default;
  Kind K;
  int Line = 1;
  std::string SourceText;  // the statement's text, for errors and view definitions
};
using StatementPtr = std::unique_ptr<Statement>;

struct SelectStatement : Statement {
  SelectStatement() : Statement(Kind::Select) {}
  std::unique_ptr<Select> Query;
};

struct InsertStatement : Statement {
  InsertStatement() : Statement(Kind::Insert) {}
  std::vector<CommonTableExpr> With;
  std::vector<std::string> Table;
  std::vector<std::string> Columns;
  std::vector<std::vector<ExprPtr>> Rows;  // VALUES
  std::unique_ptr<Select> Query;           // INSERT ... SELECT
  bool DefaultValues = false;
  std::unique_ptr<Statement> ExecSource;  // INSERT ... EXEC
};

struct UpdateStatement : Statement {
  UpdateStatement() : Statement(Kind::Update) {}
  std::vector<CommonTableExpr> With;
  ExprPtr Top;
  std::vector<std::string> Table;
  std::vector<std::pair<std::vector<std::string>, ExprPtr>> Sets;  // column parts (or @var), value
  std::vector<std::string> SetOperators;                           // "=", "+=", ...
  std::vector<std::unique_ptr<TableRef>> From;
  ExprPtr Where;
};

struct DeleteStatement : Statement {
  DeleteStatement() : Statement(Kind::Delete) {}
  std::vector<CommonTableExpr> With;
  ExprPtr Top;
  std::vector<std::string> Table;
  std::vector<std::unique_ptr<TableRef>> From;
  ExprPtr Where;
};

struct TableStatement : Statement {  // TRUNCATE, DROP TABLE/VIEW, DROP INDEX, SET IDENTITY_INSERT
  explicit TableStatement(Kind k) : Statement(k) {}
  std::vector<std::vector<std::string>> Names;
  std::string IndexName;
  bool IfExists = false;
  bool On = false;
};

struct CreateTableStatement : Statement {
  CreateTableStatement() : Statement(Kind::CreateTable) {}
  std::vector<std::string> Name;
  std::vector<ColumnDef> Columns;
  std::vector<ConstraintDef> Constraints;
  std::vector<std::string> ColumnConstraintOwner;  // column name per constraint declared inline ("" for table level)
};

struct CreateIndexStatement : Statement {
  CreateIndexStatement() : Statement(Kind::CreateIndex) {}
  bool Unique = false, Clustered = false;
  std::string Name;
  std::vector<std::string> Table;
  std::vector<std::pair<std::string, bool>> Columns;
  std::vector<std::string> Include;
  std::shared_ptr<const Expr> Filter;  // WHERE of a filtered index
};

struct AlterTableStatement : Statement {
  AlterTableStatement() : Statement(Kind::AlterTable) {}
  std::vector<std::string> Table;
  enum class Action {
    AddConstraint,
    AddColumns,
    DropConstraint,
    DropColumn,
    AlterColumn,
    EnableConstraints,   // CHECK CONSTRAINT
    DisableConstraints,  // NOCHECK CONSTRAINT
    Ignore
  } A = Action::Ignore;
  std::vector<ConstraintDef> Constraints;
  std::vector<ColumnDef> Columns;
  std::vector<std::string> Names;  // dropped, enabled or disabled constraints, dropped columns
  bool IfExists = false;
  bool AllConstraints = false;  // CHECK/NOCHECK CONSTRAINT ALL
  bool NoCheck = false;         // WITH NOCHECK: existing rows are not checked
  bool WithCheck = false;       // WITH CHECK written: existing rows are checked
};

struct CreateViewStatement : Statement {
  CreateViewStatement() : Statement(Kind::CreateView) {}
  std::vector<std::string> Name;
  std::vector<std::string> Columns;
  std::unique_ptr<Select> Query;
  std::string QueryText;
  bool OrAlter = false;
};

struct NameStatement : Statement {  // CREATE/DROP SCHEMA, CREATE/DROP DATABASE, USE
  explicit NameStatement(Kind k) : Statement(k) {}
  std::vector<std::string> Names;
  bool IfExists = false;
};

struct SetOptionStatement : Statement {
  SetOptionStatement() : Statement(Kind::SetOption) {}
  std::vector<std::string> Options;  // lower case
  std::string Value;                 // lower case: on, off, a number, a word
};

struct Variable {
  std::string Name;  // lower case, with @
  SqlType Type;
  ExprPtr Init;
  bool IsTable = false;
  std::vector<std::string> TypeAlias;  // an alias type to look up instead of Type
};

struct DeclareStatement : Statement {
  DeclareStatement() : Statement(Kind::Declare) {}
  std::vector<Variable> Variables;
};

struct SetVariableStatement : Statement {
  SetVariableStatement() : Statement(Kind::SetVariable) {}
  std::string Name;
  std::string Operator;  // "=", "+=", ...
  ExprPtr Value;
};

struct IfStatement : Statement {
  explicit IfStatement(Kind k = Kind::If) : Statement(k) {}
  ExprPtr Condition;
  StatementPtr Then, Else;
};

struct BlockStatement : Statement {
  BlockStatement() : Statement(Kind::Block) {}
  std::vector<StatementPtr> Body;
};

struct MessageStatement : Statement {  // PRINT, RAISERROR, THROW, RETURN
  explicit MessageStatement(Kind k) : Statement(k) {}
  std::vector<ExprPtr> Args;
  bool IsThrow = false;
};

struct ExecStatement : Statement {
  ExecStatement() : Statement(Kind::Exec) {}
  std::vector<std::string> Procedure;
  ExprPtr DynamicSql;                                 // EXEC ('...')
  std::vector<std::pair<std::string, ExprPtr>> Args;  // optional name (lower case), value
  std::vector<bool> Output;
  std::string ReturnVariable;  // EXEC @rc = proc
};

// CREATE/ALTER PROCEDURE, FUNCTION and TRIGGER: kept with their text, never run.
struct ModuleStatement : Statement {
  ModuleStatement() : Statement(Kind::CreateModule) {}
  enum class Object { Procedure, Function, Trigger } What = Object::Procedure;
  bool Alter = false, OrAlter = false;
  std::vector<std::string> Name;
  std::vector<std::string> Table;  // a trigger's table
  std::string Events;              // a trigger's events: "INSERT,UPDATE"
  bool InsteadOf = false;
  std::string FunctionType;  // FN (scalar), IF (inline table), TF (multi-statement table)
  std::optional<SqlType> ReturnType;
  std::vector<std::string> ReturnAlias;  // a scalar function returning an alias type
  std::string Text;                      // the batch that creates it, as written
  bool QuotedIdentifier = true;          // the setting the batch was parsed with
};

// DROP PROCEDURE, FUNCTION, TRIGGER and TYPE.
struct DropObjectsStatement : Statement {
  DropObjectsStatement() : Statement(Kind::DropObjects) {}
  std::string ObjectKind;  // procedure, function, trigger, type
  std::vector<std::vector<std::string>> Names;
  bool IfExists = false;
};

// CREATE TYPE name FROM base [NULL | NOT NULL].
struct CreateTypeStatement : Statement {
  CreateTypeStatement() : Statement(Kind::CreateType) {}
  std::vector<std::string> Name;
  SqlType Base;
  bool Nullable = true;
};

struct InsertBulkStatement : Statement {
  InsertBulkStatement() : Statement(Kind::InsertBulk) {}
  std::vector<std::string> Table;
};

}  // namespace tds
