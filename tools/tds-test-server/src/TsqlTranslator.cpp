// T-SQL to SQLite translation.
#include "TsqlTranslator.h"

#include <strings.h>
#include <algorithm>
#include <set>

#include "CatalogViews.h"
#include "SqlError.h"
#include "Storage.h"
#include "TsqlParser.h"

namespace tds {
namespace {

// Shorthand for quoting an identifier that is written into the generated SQLite text.
std::string Q(const std::string& name) { return QuoteSqliteName(name); }

// The three predicates below treat an unknown type as not matching, so callers such as Plus fall
// back to the path that does not depend on types.
bool IsStringType(const std::optional<SqlType>& t) { return t && t->IsCharacter(); }
bool IsNumberType(const std::optional<SqlType>& t) {
  return t && (t->IsInteger() || t->IsExactNumeric() || t->Id == TypeId::Float || t->Id == TypeId::Real);
}
bool IsDateType(const std::optional<SqlType>& t) {
  return t && (t->Id == TypeId::DateTime || t->Id == TypeId::SmallDateTime || t->Id == TypeId::DateTime2 ||
               t->Id == TypeId::Date || t->Id == TypeId::DateTimeOffset);
}

// Orders numeric types so ArithmeticResult can pick the wider operand; Float and any type not
// listed get rank 9, above everything else.
int NumberRank(const SqlType& t) {
  switch (t.Id) {
    case TypeId::Bit: return 0;
    case TypeId::TinyInt: return 1;
    case TypeId::SmallInt: return 2;
    case TypeId::Int: return 3;
    case TypeId::BigInt: return 4;
    case TypeId::SmallMoney: return 5;
    case TypeId::Money: return 6;
    case TypeId::Decimal:
    case TypeId::Numeric: return 7;
    case TypeId::Real: return 8;
    default: return 9;
  }
}

// Result type of arithmetic on two numeric types: the higher-ranked operand wins, a decimal result
// takes precision 38 and the larger scale of the exact operands, and bit, tinyint and smallint
// results widen to int. So int with decimal(10,2) gives decimal(38,2), tinyint with smallint gives
// int, and int with money gives money.
SqlType ArithmeticResult(const SqlType& a, const SqlType& b) {
  const SqlType& hi = NumberRank(a) >= NumberRank(b) ? a : b;
  if (hi.IsExactNumeric() && (hi.Id == TypeId::Decimal || hi.Id == TypeId::Numeric))
    return {TypeId::Decimal, 0, 38, std::max(a.IsExactNumeric() ? a.Scale : 0, b.IsExactNumeric() ? b.Scale : 0)};
  if (hi.Id == TypeId::Bit || hi.Id == TypeId::TinyInt || hi.Id == TypeId::SmallInt) return {TypeId::Int};
  return hi;
}

// ASCII lower-casing; aliases and column names are compared in this form.
std::string Lower(std::string s) { return ToLower(std::move(s)); }

// The integer value of a binary literal of at most eight bytes, as SQL Server converts 0x0F to 15.
std::optional<std::string> IntegerOfBinary(const Expr& e) {
  // Anything other than a binary literal, or one longer than 16 hex digits, keeps its translated
  // form; 16 hex digits fill exactly 64 bits.
  if (e.K != Expr::Kind::Literal || e.LiteralKind != TokenKind::Binary || e.Text.size() > 16) return std::nullopt;
  uint64_t v = e.Text.empty() ? 0 : std::stoull(e.Text, nullptr, 16);
  // The bits are read as a signed 64-bit value, so 0x0F becomes 15 while 0xFFFFFFFFFFFFFFFF
  // becomes -1.
  return std::to_string(int64_t(v));
}

}  // namespace

// Gives a literal the type SQL Server would: numbers by significant digits and scale, strings by
// length within the type's limit, binary by byte count; other literal kinds get no type.
std::optional<SqlType> LiteralType(const Expr& e) {
  switch (e.LiteralKind) {
    case TokenKind::Number: {
      const std::string& t = e.Text;
      // Any exponent makes the literal float, whatever its digits.
      if (t.find_first_of("eE") != std::string::npos) return SqlType{TypeId::Float};
      size_t dot = t.find('.');
      std::string digits = t;
      digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
      // Leading zeros do not count toward precision, and an all-zero literal still has precision
      // 1, so 000 is an int.
      size_t firstNonZero = digits.find_first_not_of('0');
      int precision = firstNonZero == std::string::npos ? 1 : int(digits.size() - firstNonZero);
      if (dot == std::string::npos) {
        // Up to nine significant digits always fit an int; ten-digit literals are compared as text
        // against the int maximum, so 2147483647 is int while 2147483648 becomes numeric(10,0).
        if (precision <= 9 || (precision == 10 && t <= "2147483647")) return SqlType{TypeId::Int};
        return SqlType{TypeId::Numeric, 0, std::min(38, precision), 0};
      }
      // Scale is the number of digits after the point, and precision is raised to cover it: 123.45
      // gives numeric(5,2), and 0.005, with one significant digit, gives numeric(3,3).
      int scale = int(t.size() - dot - 1);
      precision = std::max(precision, scale);
      if (precision == 0) precision = 1;
      return SqlType{TypeId::Numeric, 0, std::min(38, precision), std::min(scale, 38)};
    }
    // Strings take their length kept between 1 and the type's limit of 8000 (4000 for nvarchar).
    case TokenKind::String: return SqlType{TypeId::VarChar, std::clamp(int(e.Text.size()), 1, 8000)};
    case TokenKind::NString: return SqlType{TypeId::NVarChar, std::clamp(int(e.Text.size()), 1, 4000)};
    // Two hex digits per byte, rounding up, so 0xABC is varbinary(2).
    case TokenKind::Binary: return SqlType{TypeId::VarBinary, std::clamp(int(e.Text.size() + 1) / 2, 1, 8000)};
    default: return std::nullopt;
  }
}

// Splits a one- to four-part name into database, schema and object. A fourth, server-level part is
// dropped, a missing or empty schema part becomes dbo, and a missing or empty database part
// becomes the session's current database.
ResolvedName Translator::Resolve(const std::vector<std::string>& partsIn) {
  std::vector<std::string> parts = partsIn;
  if (parts.size() == 4) parts.erase(parts.begin());
  ResolvedName r;
  r.Name = parts.back();
  r.Schema = parts.size() >= 2 && !parts[parts.size() - 2].empty() ? parts[parts.size() - 2] : "dbo";
  r.Db = parts.size() == 3 && !parts[0].empty() ? parts[0] : state_.Database;
  // Temporary tables are placed in tempdb under a name carrying the session id, so #t on session
  // 53 becomes #t__53; no catalog check is made for them.
  if (!r.Name.empty() && r.Name[0] == '#') {
    r.Db = "tempdb";
    r.Schema = "dbo";
    r.Name = r.Name + "__" + std::to_string(state_.Spid);
    r.Temporary = true;
    return r;
  }
  // An unknown database fails with the invalid-object error on the name as the client wrote it,
  // parts joined by dots; an unknown schema is kept as written rather than rejected.
  if (auto canonical = catalog_.DatabaseName(r.Db)) r.Db = *canonical;
  else {
    std::string written;
    for (const auto& p : partsIn) written += (written.empty() ? "" : ".") + p;
    throw InvalidObject(written);
  }
  if (auto schema = catalog_.SchemaName(r.Db, r.Schema)) r.Schema = *schema;
  return r;
}

// Resolves a name and looks the table up, failing with the invalid-object error on the written
// name when the catalog has no such table.
TableInfo Translator::RequireTable(const std::vector<std::string>& parts) {
  ResolvedName n = Resolve(parts);
  auto t = catalog_.FindTable(n.Db, n.Schema, n.Name);
  if (!t) {
    std::string written;
    for (const auto& p : parts) written += (written.empty() ? "" : ".") + p;
    throw InvalidObject(written);
  }
  return *t;
}

// Searches scopes innermost first, so a subquery's own alias shadows an outer one of the same
// name; aliases are stored lower-cased, which makes the match case-insensitive.
const Translator::Source* Translator::FindSource(const std::string& alias) const {
  std::string a = Lower(alias);
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
    for (const auto& s : f->Sources)
      if (s.Alias == a) return &s;
  return nullptr;
}

// A qualified column looks only in the source with that alias; an unqualified one takes the first
// source, innermost scope first, that has a column of that name.
std::optional<SqlType> Translator::ColumnType(const std::vector<std::string>& parts) const {
  std::string col = Lower(parts.back());
  // The outer optional says whether the column was found and the inner one holds its type, which
  // may be unknown; a found column with an unknown type therefore ends the search instead of
  // falling through to an outer scope.
  auto look = [&](const Source& s) -> std::optional<std::optional<SqlType>> {
    for (const auto& [name, type] : s.Columns)
      if (Lower(name) == col) return type;
    return std::nullopt;
  };
  // A qualifier that names no source in scope gives no type rather than an error.
  if (parts.size() >= 2) {
    const Source* s = FindSource(parts[parts.size() - 2]);
    if (s)
      if (auto t = look(*s)) return *t;
    return std::nullopt;
  }
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
    for (const auto& s : f->Sources)
      if (auto t = look(s)) return *t;
  return std::nullopt;
}

// Opens a scope holding one table, aliased by the given name or else the table's own name; the
// caller closes it with PopScope.
void Translator::PushTable(const TableInfo& table, const std::string& alias) {
  Frame f;
  Source s;
  s.Alias = Lower(alias.empty() ? table.Name : alias);
  for (const auto& c : table.Columns) s.Columns.emplace_back(c.Name, c.Type);
  s.ColumnsKnown = true;
  f.Sources.push_back(std::move(s));
  frames_.push_back(std::move(f));
}

// Popping with no scope open does nothing.
void Translator::PopScope() {
  if (!frames_.empty()) frames_.pop_back();
}

// Comma-joins the FROM items. Each TableSource call also registers its sources in the innermost
// frame, so a frame must be open before this runs.
std::string Translator::TranslateFromList(const std::vector<std::unique_ptr<TableRef>>& from) {
  std::string sql;
  for (size_t k = 0; k < from.size(); ++k) {
    if (k) sql += ", ";
    sql += TableSource(*from[k]);
  }
  return sql;
}

// Emits one WITH clause for the query's CTEs and records each CTE's column names and types in
// ctes_, where later one-part table references find them.
std::string Translator::TranslateCtes(const std::vector<CommonTableExpr>& ctes) {
  if (ctes.empty()) return {};
  std::string sql = "WITH ";
  for (size_t k = 0; k < ctes.size(); ++k) {
    const auto& c = ctes[k];
    if (k) sql += ", ";
    // Register first so a recursive reference resolves.
    ctes_[Lower(c.Name)] = {};
    std::vector<std::optional<SqlType>> types;
    bool complete = false;
    sql += Q(c.Name);
    if (!c.Columns.empty()) {
      sql += "(";
      for (size_t i = 0; i < c.Columns.size(); ++i) sql += (i ? ", " : "") + Q(c.Columns[i]);
      sql += ")";
    }
    sql += " AS (" + Query(*c.Query, &types, &complete) + ")";
    std::vector<std::pair<std::string, std::optional<SqlType>>> cols;
    bool known = false;
    // Columns are inferred only when the first branch is a plain query specification. A
    // parenthesized nested first branch leaves the list empty, which later marks the CTE's columns
    // as unknown.
    if (!c.Query->Specs.empty() && c.Query->NestedIndex[0] < 0) cols = ItemColumns(c.Query->Specs[0], known);
    // An explicit column list renames the inferred columns by position, and names beyond them get
    // no type; WITH c(x, y) AS (SELECT 1) gives x as int and y untyped.
    if (!c.Columns.empty()) {
      std::vector<std::pair<std::string, std::optional<SqlType>>> named;
      for (size_t i = 0; i < c.Columns.size(); ++i)
        named.emplace_back(c.Columns[i], i < cols.size() ? cols[i].second : std::nullopt);
      cols = std::move(named);
    }
    // Replaces the empty placeholder that was registered before the body was translated.
    ctes_[Lower(c.Name)] = cols;
  }
  return sql + " ";
}

// Translates a whole SELECT and reports per-column types; TypesComplete turns false when some star
// could not be expanded to known columns.
TranslatedQuery Translator::TranslateSelect(const Select& s) {
  TranslatedQuery q;
  bool complete = true;
  q.Sql = Query(s, &q.Types, &complete);
  q.TypesComplete = complete;
  return q;
}

// Builds the SQLite text for a possibly compound query: CTEs first, then each branch joined by its
// set operator, then ORDER BY and the row limit.
std::string Translator::Query(const Select& s, std::vector<std::optional<SqlType>>* types, bool* complete) {
  std::string sql = TranslateCtes(s.With);
  bool single = s.Specs.size() == 1;
  for (size_t k = 0; k < s.Specs.size(); ++k) {
    if (k)
      sql += " " +
             std::string(s.SetOps[k - 1] == "union all" ? "UNION ALL"
                         : s.SetOps[k - 1] == "union"   ? "UNION"
                         : s.SetOps[k - 1] == "except"  ? "EXCEPT"
                                                        : "INTERSECT") +
             " ";
    if (s.NestedIndex[k] >= 0) {
      // complete is shared by every branch, while only the first branch receives the types vector,
      // since it names and types the result columns.
      sql += "SELECT * FROM (" + Query(*s.Nested[s.NestedIndex[k]], k == 0 ? types : nullptr, complete) + ")";
      continue;
    }
    const QuerySpec& spec = s.Specs[k];
    // In a compound query a branch's own TOP is written as a LIMIT inside a SELECT * FROM (...)
    // wrapper, because SQLite takes LIMIT only at the end of the whole compound; a single query's
    // TOP is instead appended after ORDER BY below.
    bool limitInside = !single && spec.Top;
    std::string body = Spec(spec, limitInside, k == 0 ? types : nullptr, complete);
    sql += limitInside ? "SELECT * FROM (" + body + ")" : body;
  }
  if (!s.OrderBy.empty()) {
    // ORDER BY sees the select list's aliases and the FROM sources of a single query.
    if (single && s.NestedIndex[0] < 0) {
      // Re-enter the scope of the first SELECT so ORDER BY can name its tables.
      frames_.emplace_back();
      // Spec closed its frame when it returned, so the FROM items are translated again only to
      // register their sources; the text they return is discarded.
      for (const auto& r : s.Specs[0].From) TableSource(*r);
    }
    sql += " ORDER BY ";
    for (size_t k = 0; k < s.OrderBy.size(); ++k) {
      if (k) sql += ", ";
      sql += TranslateExpr(*s.OrderBy[k].E) + (s.OrderBy[k].Descending ? " DESC" : "");
    }
    // Closes the scope opened above so the frame stack stays balanced.
    if (single && s.NestedIndex[0] < 0) PopScope();
  }
  const QuerySpec* first = single && s.NestedIndex[0] < 0 ? &s.Specs[0] : nullptr;
  // TOP 100 PERCENT is treated as no limit, any other percentage is rejected, and a plain TOP
  // becomes LIMIT.
  if (first && first->Top &&
      !(first->TopPercent && first->Top->K == Expr::Kind::Literal && first->Top->Text == "100")) {
    if (first->TopPercent) throw NotSupported("TOP ... PERCENT");
    sql += " LIMIT (" + TranslateExpr(*first->Top) + ")";
  } else if (s.Fetch || s.Offset) {
    // OFFSET without FETCH still needs a LIMIT clause in SQLite, and -1 there means no upper
    // bound.
    sql += " LIMIT " + (s.Fetch ? "(" + TranslateExpr(*s.Fetch) + ")" : std::string("-1"));
    if (s.Offset) sql += " OFFSET (" + TranslateExpr(*s.Offset) + ")";
  }
  return sql;
}

// Lists the name and type of each output column of a query specification by opening a fresh frame,
// registering its FROM sources again and inferring each item. known ends false when a star covers
// a source whose columns are unknown or matches no source.
std::vector<std::pair<std::string, std::optional<SqlType>>> Translator::ItemColumns(const QuerySpec& spec,
                                                                                    bool& known) {
  // Called while the spec's FROM sources are still in scope or re-resolvable.
  std::vector<std::pair<std::string, std::optional<SqlType>>> cols;
  known = true;
  Frame f;
  frames_.push_back(f);
  for (const auto& r : spec.From) TableSource(*r);
  for (const auto& item : spec.Items) {
    if (item.E->K == Expr::Kind::Star) {
      bool expanded = false;
      // A bare star takes every source in the frame, while t.* takes only the source whose alias
      // matches the last name part.
      for (const auto& src : frames_.back().Sources) {
        if (!item.E->Parts.empty() && src.Alias != Lower(item.E->Parts.back())) continue;
        if (!src.ColumnsKnown) {
          known = false;
          continue;
        }
        for (const auto& c : src.Columns) cols.push_back(c);
        expanded = true;
      }
      if (!expanded) known = false;
      continue;
    }
    // Unaliased expressions other than column references get an empty name, matching the empty
    // alias Spec writes for them.
    std::string name = item.HasAlias                     ? item.Alias
                       : item.E->K == Expr::Kind::Column ? item.E->Parts.back()
                                                         : std::string();
    cols.emplace_back(name, InferType(*item.E));
  }
  PopScope();
  return cols;
}

// Translates one query specification. A frame is pushed before FROM is translated so that the
// select list, WHERE, GROUP BY and HAVING resolve names against those sources; the FROM text is
// built first but placed after the select list.
std::string Translator::Spec(const QuerySpec& spec, bool topAsLimit, std::vector<std::optional<SqlType>>* types,
                             bool* complete) {
  // SELECT ... INTO fails with SQL Server's keyword syntax error unless the caller has set
  // AllowInto.
  if (!spec.Into.empty() && !AllowInto) throw SqlError(156, "Incorrect syntax near the keyword 'INTO'.", 15);
  if (spec.TopWithTies) throw NotSupported("TOP ... WITH TIES");
  frames_.emplace_back();
  std::string from;
  if (!spec.From.empty()) from = " FROM " + TranslateFromList(spec.From);
  std::string sql = "SELECT ";
  if (spec.Distinct) sql += "DISTINCT ";
  for (size_t k = 0; k < spec.Items.size(); ++k) {
    const SelectItem& item = spec.Items[k];
    if (k) sql += ", ";
    if (item.E->K == Expr::Kind::Star) {
      if (item.E->Parts.empty()) {
        sql += "*";
      } else {
        // A qualified star must name a source of this query, or it fails with error 4104 naming
        // the parts as written.
        const Source* s = FindSource(item.E->Parts.back());
        if (!s) {
          std::string written;
          for (const auto& p : item.E->Parts) written += (written.empty() ? "" : ".") + p;
          throw SqlError(4104, "The multi-part identifier \"" + written + "\" could not be bound.");
        }
        sql += Q(item.E->Parts.back()) + ".*";
      }
      // A star adds one type per column of each source it covers, so the list lines up with the
      // columns SQLite returns; a source with unknown columns clears complete instead.
      if (types) {
        bool expanded = false;
        for (const auto& src : frames_.back().Sources) {
          if (!item.E->Parts.empty() && src.Alias != Lower(item.E->Parts.back())) continue;
          if (!src.ColumnsKnown) {
            if (complete) *complete = false;
            continue;
          }
          for (const auto& c : src.Columns) types->push_back(c.second);
          expanded = true;
        }
        if (!expanded && complete) *complete = false;
      }
      continue;
    }
    sql += TranslateExpr(*item.E);
    // Aliases are quoted as written. An expression with neither an alias nor a column name gets an
    // empty alias, so its result column has no name rather than SQLite's expression text.
    if (item.HasAlias) sql += " AS " + Q(item.Alias);
    else if (item.E->K != Expr::Kind::Column) sql += " AS \"\"";
    if (types) types->push_back(InferType(*item.E));
  }
  sql += from;
  if (spec.Where) sql += " WHERE " + TranslateExpr(*spec.Where);
  if (!spec.GroupBy.empty()) {
    sql += " GROUP BY ";
    for (size_t k = 0; k < spec.GroupBy.size(); ++k) sql += (k ? ", " : "") + TranslateExpr(*spec.GroupBy[k]);
  }
  if (spec.Having) sql += " HAVING " + TranslateExpr(*spec.Having);
  if (topAsLimit && spec.Top) sql += " LIMIT (" + TranslateExpr(*spec.Top) + ")";
  // Closes this specification's scope; Query opens it again when ORDER BY needs the sources.
  PopScope();
  return sql;
}

// Translates one FROM item and registers what it exposes as sources in the innermost frame, which
// the caller must have opened. A join translates both sides before its ON condition, so ON sees
// both sides.
std::string Translator::TableSource(const TableRef& r) {
  switch (r.K) {
    case TableRef::Kind::Join: {
      std::string left = TableSource(*r.Left);
      std::string right = TableSource(*r.Right);
      std::string type = r.JoinType == "left"    ? "LEFT JOIN"
                         : r.JoinType == "right" ? "RIGHT JOIN"
                         : r.JoinType == "full"  ? "FULL JOIN"
                         : r.JoinType == "cross" ? "CROSS JOIN"
                                                 : "JOIN";
      std::string sql = left + " " + type + " " + right;
      if (r.On) sql += " ON " + TranslateExpr(*r.On);
      return sql;
    }
    case TableRef::Kind::Derived: {
      if (!r.ColumnAliases.empty()) throw NotSupported("column aliases on derived tables");
      // A derived table without an alias fails with the syntax error SQL Server reports at its
      // closing parenthesis.
      if (!r.HasAlias) throw SqlError(102, "Incorrect syntax near ')'.", 15);
      std::string inner = Query(*r.Query, nullptr, nullptr);
      Source s;
      s.Alias = Lower(r.Alias);
      // Columns are inferred only when the first branch is a plain specification; otherwise the
      // source keeps ColumnsKnown false, and a star over it leaves the types incomplete.
      if (!r.Query->Specs.empty() && r.Query->NestedIndex[0] < 0) {
        bool known = false;
        s.Columns = ItemColumns(r.Query->Specs[0], known);
        s.ColumnsKnown = known;
      }
      frames_.back().Sources.push_back(std::move(s));
      return "(" + inner + ") AS " + Q(r.Alias);
    }
    case TableRef::Kind::Values: {
      if (!r.HasAlias) throw SqlError(102, "Incorrect syntax near ')'.", 15);
      std::string sql = "(";
      Source s;
      s.Alias = Lower(r.Alias);
      // A table value constructor becomes a UNION ALL of one SELECT per row. Only the first row
      // carries column aliases, which name the compound's columns, and its value types stand for
      // each whole column; unnamed columns are called column1, column2 and so on.
      for (size_t row = 0; row < r.Rows.size(); ++row) {
        if (row) sql += " UNION ALL ";
        sql += "SELECT ";
        for (size_t c = 0; c < r.Rows[row].size(); ++c) {
          if (c) sql += ", ";
          sql += TranslateExpr(*r.Rows[row][c]);
          std::string name = c < r.ColumnAliases.size() ? r.ColumnAliases[c] : "column" + std::to_string(c + 1);
          if (row == 0) {
            sql += " AS " + Q(name);
            s.Columns.emplace_back(name, InferType(*r.Rows[row][c]));
          }
        }
      }
      s.ColumnsKnown = true;
      frames_.back().Sources.push_back(std::move(s));
      return sql + ") AS " + Q(r.Alias);
    }
    case TableRef::Kind::Named: break;
  }
  // Without an explicit alias the last name part serves as the alias, so dbo.t is referred to as
  // t.
  std::string alias = r.HasAlias ? r.Alias : r.Name.back();
  // A common table expression in scope.
  if (r.Name.size() == 1) {
    // Only one-part names can denote a CTE, and a CTE in scope is chosen before catalog views and
    // tables of the same name.
    auto cte = ctes_.find(Lower(r.Name[0]));
    if (cte != ctes_.end()) {
      Source s;
      s.Alias = Lower(alias);
      s.Columns = cte->second;
      // An empty column list, as for a recursive reference met while its CTE is still being
      // translated, marks the columns unknown.
      s.ColumnsKnown = !cte->second.empty();
      frames_.back().Sources.push_back(std::move(s));
      return Q(r.Name[0]) + (r.HasAlias ? " AS " + Q(alias) : std::string());
    }
  }
  // Catalog views.
  {
    // Parts are handled as in Resolve, except that an unknown database name falls back to the
    // current database here instead of failing.
    std::vector<std::string> parts = r.Name;
    if (parts.size() == 4) parts.erase(parts.begin());
    std::string db = state_.Database;
    if (parts.size() == 3 && !parts[0].empty()) {
      auto canonical = catalog_.DatabaseName(parts[0]);
      if (canonical) db = *canonical;
    }
    std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
    if (auto view = CatalogViewSql(schema, parts.back(), db)) {
      // Columns SQLite computes carry no type; the catalog's own names tell it.
      Source s;
      s.Alias = Lower(alias);
      // Running the view's SQL with LIMIT 0 returns no rows but lets SQLite report each column's
      // name and declared type; a column without a declared type, or whose declaration does not
      // parse, takes its type from its name through CatalogColumnType.
      SqliteStatement probe(state_.Db, "SELECT * FROM " + *view + " LIMIT 0");
      for (int k = 0; k < sqlite3_column_count(probe.Get()); ++k) {
        std::string name = sqlite3_column_name(probe.Get(), k);
        std::optional<SqlType> type;
        if (const char* decl = sqlite3_column_decltype(probe.Get(), k)) type = ParseStorageDeclaration(decl);
        if (!type) type = CatalogColumnType(name);
        s.Columns.emplace_back(name, type);
      }
      s.ColumnsKnown = true;
      frames_.back().Sources.push_back(std::move(s));
      return *view + " AS " + Q(alias);
    }
  }
  TableInfo t = RequireTable(r.Name);
  Source s;
  s.Alias = Lower(alias);
  for (const auto& c : t.Columns) s.Columns.emplace_back(c.Name, c.Type);
  s.ColumnsKnown = true;
  frames_.back().Sources.push_back(std::move(s));
  // The table is read under its storage name but aliased with the T-SQL alias, so qualified column
  // references in the query still match.
  return Q(t.StorageName) + " AS " + Q(alias);
}

std::string Translator::LiteralSql(const Expr& e) {
  switch (e.LiteralKind) {
    case TokenKind::Number: {
      std::string digits;
      for (char c : e.Text)
        if (isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
      size_t nz = digits.find_first_not_of('0');
      size_t significant = nz == std::string::npos ? 0 : digits.size() - nz;
      bool exponent = e.Text.find_first_of("eE") != std::string::npos;
      // Literals beyond what a double or a 64-bit integer holds travel as text and stay exact.
      bool isInt = e.Text.find('.') == std::string::npos && !exponent;
      // Integers of more than 18 significant digits and decimals of more than 15 are sent as
      // quoted text so no digit is lost: 12345678901234567890 becomes '12345678901234567890',
      // while 1e30 stays a number because it has an exponent.
      if (!exponent && ((isInt && significant > 18) || (!isInt && significant > 15))) return QuoteSqliteText(e.Text);
      std::string t = e.Text;
      // A bare leading or trailing point is padded with a zero, so .5 becomes 0.5 and 5. becomes
      // 5.0.
      if (!t.empty() && t[0] == '.') t = "0" + t;
      if (!t.empty() && t.back() == '.') t += "0";
      return t;
    }
    case TokenKind::String:
    case TokenKind::NString: return QuoteSqliteText(e.Text);
    case TokenKind::Binary: {
      std::string hex = e.Text;
      // An odd count of hex digits gets a leading zero so the blob literal holds whole bytes:
      // 0xABC becomes X'0ABC'.
      if (hex.size() % 2) hex = "0" + hex;
      return "X'" + hex + "'";
    }
    // Any other literal kind, NULL among them, is written as NULL.
    default: return "NULL";
  }
}

// Chooses what + and - mean from the operands' inferred types: string concatenation, adding days
// to a date, or numeric arithmetic. When the types do not decide it, + is left to qm_add at run
// time.
std::string Translator::Plus(const Expr& e, const char* op) {
  auto ta = InferType(*e.Args[0]), tb = InferType(*e.Args[1]);
  std::string a = TranslateExpr(*e.Args[0]), b = TranslateExpr(*e.Args[1]);
  if (std::string(op) == "+") {
    if (IsStringType(ta) && IsStringType(tb)) return "(" + a + " || " + b + ")";
    // A number added to a date counts days, so getdate() + 1 becomes qm_dateadd('day', 1, ...).
    if (IsDateType(ta) && IsNumberType(tb)) return "qm_dateadd('day', " + b + ", " + a + ")";
    if (IsNumberType(ta) && IsNumberType(tb)) return "(" + a + " + " + b + ")";
    return "qm_add(" + a + ", " + b + ")";
  }
  // Subtracting a number from a date adds its negation in days; the parentheses make an operand
  // such as 1 + 2 negated as a whole.
  if (IsDateType(ta) && IsNumberType(tb)) return "qm_dateadd('day', -(" + b + "), " + a + ")";
  return "(" + a + " - " + b + ")";
}

// Builds the OVER clause of a window or aggregate call, or nothing when the call has none;
// PARTITION BY, ORDER BY and the frame text come in that order, the frame copied verbatim.
std::string Translator::OverSql(const Expr& e) {
  if (!e.HasOver) return {};
  std::string sql = " OVER (";
  if (!e.PartitionBy.empty()) {
    sql += "PARTITION BY ";
    for (size_t k = 0; k < e.PartitionBy.size(); ++k) sql += (k ? ", " : "") + TranslateExpr(*e.PartitionBy[k]);
  }
  if (!e.OverOrder.empty()) {
    sql += (e.PartitionBy.empty() ? "" : " ") + std::string("ORDER BY ");
    for (size_t k = 0; k < e.OverOrder.size(); ++k)
      sql += (k ? ", " : "") + TranslateExpr(*e.OverOrder[k].E) + (e.OverOrder[k].Descending ? " DESC" : "");
  }
  if (!e.FrameText.empty()) sql += " " + e.FrameText;
  return sql + ")";
}

// Maps a T-SQL function call to SQLite text (a SQLite built-in, a qm_ function or an inline
// expression) and raises SQL Server's errors for wrong argument counts and unknown names.
std::string Translator::Function(const Expr& e) {
  const std::string& f = e.Text;
  auto arg = [&](size_t k) { return TranslateExpr(*e.Args.at(k)); };
  auto args = [&](size_t from = 0) {
    std::string s;
    for (size_t k = from; k < e.Args.size(); ++k) s += (k > from ? ", " : "") + arg(k);
    return s;
  };
  // need fails with error 174 when the argument count is outside lo to hi.
  auto need = [&](size_t lo, size_t hi) {
    if (e.Args.size() < lo || e.Args.size() > hi)
      throw SqlError(174, "The " + f + " function requires " + std::to_string(lo) + " argument(s).", 15);
  };
  // A schema-qualified call is checked against the catalog first. A stored module that is neither
  // a procedure nor a trigger is reported as unsupported, a schema other than dbo or sys gives
  // error 4121, and calls through dbo or sys go on as built-ins.
  if (e.Parts.size() > 1) {
    // A function of the database: stored, but this server does not run it.
    std::vector<std::string> name(e.Parts.begin(), e.Parts.end());
    ResolvedName n = Resolve(name);
    if (auto m = catalog_.FindModule(n.Db, n.Schema, n.Name); m && m->Type != "P" && m->Type != "TR")
      throw NotSupported("running user-defined functions (" + m->Schema + "." + m->Name + ")");
    if (Lower(e.Parts[e.Parts.size() - 2]) != "dbo" && Lower(e.Parts[e.Parts.size() - 2]) != "sys")
      throw SqlError(4121, "Cannot find either column \"" + e.Parts[0] +
                               "\" or the user-defined function or aggregate \"" + f + "\", or the name is ambiguous.");
  }
  static const std::set<std::string> aggregates = {"count",      "count_big", "sum", "avg",          "min",     "max",
                                                   "string_agg", "stdev",     "var", "checksum_agg", "grouping"};
  // Supported aggregates keep their names except count_big, which becomes count, and string_agg,
  // which becomes group_concat. DISTINCT and a star argument pass through, and an OVER clause
  // makes the call a window aggregate.
  if (aggregates.count(f)) {
    std::string name = f == "count_big" ? "count" : f == "string_agg" ? "group_concat" : f;
    if (f == "stdev" || f == "var" || f == "checksum_agg" || f == "grouping")
      throw NotSupported("the " + f + " aggregate");
    std::string inner = e.StarArgument ? "*" : (e.Distinct ? "DISTINCT " : "") + args();
    return name + "(" + inner + ")" + OverSql(e);
  }
  if (f == "row_number" || f == "rank" || f == "dense_rank" || f == "ntile" || f == "lag" || f == "lead" ||
      f == "first_value" || f == "last_value") {
    // Ranking and offset functions must have OVER, or they fail with error 10753.
    if (!e.HasOver) throw SqlError(10753, "The function '" + f + "' must have an OVER clause.", 15);
    return f + "(" + args() + ")" + OverSql(e);
  }
  if (f == "getdate" || f == "current_timestamp") return "qm_getdate('datetime')";
  if (f == "getutcdate") return "qm_getdate('utc')";
  if (f == "sysdatetime") return "qm_getdate('datetime2')";
  if (f == "sysutcdatetime") return "qm_getdate('utc2')";
  if (f == "sysdatetimeoffset") return "qm_getdate('datetimeoffset')";
  if (f == "isnull") {
    need(2, 2);
    return "ifnull(" + args() + ")";
  }
  if (f == "coalesce") {
    // Fewer than two arguments always fails through need, and any higher count passes.
    if (e.Args.size() < 2) need(2, 99);
    return "coalesce(" + args() + ")";
  }
  // These functions are written under their own names with their arguments unchanged.
  if (f == "nullif" || f == "abs" || f == "upper" || f == "lower" || f == "replace" || f == "sqrt" || f == "exp" ||
      f == "sign" || f == "sin" || f == "cos" || f == "tan" || f == "atan" || f == "asin" || f == "acos" || f == "pi" ||
      f == "radians" || f == "degrees" || f == "unicode" || f == "iif")
    return f + "(" + args() + ")";
  if (f == "char" || f == "nchar") {
    need(1, 1);
    // char and nchar both map to SQLite's char(), which builds a character from a code point.
    return "char(" + arg(0) + ")";
  }
  if (f == "ascii") {
    need(1, 1);
    // ascii maps to SQLite's unicode(), the code point of the first character.
    return "unicode(" + arg(0) + ")";
  }
  // With two arguments log uses the change-of-base rule, so log(8, 2) becomes ln(8) / ln(2), which
  // is 3.
  if (f == "log") return e.Args.size() == 2 ? "(ln(" + arg(0) + ") / ln(" + arg(1) + "))" : "ln(" + arg(0) + ")";
  if (f == "log10") return "log10(" + arg(0) + ")";
  if (f == "power") {
    need(2, 2);
    return "pow(" + args() + ")";
  }
  if (f == "square") {
    need(1, 1);
    return "(" + arg(0) + " * " + arg(0) + ")";
  }
  // Scales a random integer into the range 0 to 0.999999999 in steps of one billionth.
  if (f == "rand") return "(abs(random()) % 1000000000) / 1000000000.0";
  if (f == "ltrim" || f == "rtrim" || f == "trim")
    return f + "(" + arg(0) + (e.Args.size() > 1 ? ", " + arg(1) : "") + ")";
  if (f == "len") {
    need(1, 1);
    return "qm_len(" + arg(0) + ")";
  }
  if (f == "datalength") {
    need(1, 1);
    // datalength must know whether characters take one or two bytes; a value not known to be a
    // single-byte character type is passed as unicode.
    auto t = InferType(*e.Args[0]);
    bool unicode = !t || !t->IsCharacter() || t->IsUnicode();
    return "qm_datalength(" + arg(0) + ", " + (unicode ? "1" : "0") + ")";
  }
  if (f == "substring") {
    need(3, 3);
    return "substr(" + args() + ")";
  }
  if (f == "left") {
    need(2, 2);
    // left(s, n) becomes the first n characters, taken by substr from position 1.
    return "substr(" + arg(0) + ", 1, " + arg(1) + ")";
  }
  if (f == "right") {
    need(2, 2);
    return "qm_right(" + args() + ")";
  }
  if (f == "charindex") {
    need(2, 3);
    return "qm_charindex(" + args() + ")";
  }
  if (f == "patindex") {
    need(2, 2);
    return "qm_charindex(replace(" + arg(0) + ", '%', ''), " + arg(1) + ")";
  }
  if (f == "replicate") {
    need(2, 2);
    return "qm_replicate(" + args() + ")";
  }
  if (f == "space") {
    need(1, 1);
    // space(n) repeats a single blank n times.
    return "qm_replicate(' ', " + arg(0) + ")";
  }
  if (f == "reverse") {
    need(1, 1);
    return "qm_reverse(" + arg(0) + ")";
  }
  if (f == "quotename") {
    need(1, 2);
    return "qm_quotename(" + args() + ")";
  }
  if (f == "concat") return "qm_concat(" + args() + ")";
  // concat_ws(sep, a, b, c) becomes qm_concat(a, sep, b, sep, c): the separator's SQL goes before
  // every argument after the first.
  if (f == "concat_ws") {
    std::string s = "qm_concat(";
    for (size_t k = 1; k < e.Args.size(); ++k) s += (k > 1 ? ", " + arg(0) + ", " : "") + arg(k);
    return s + ")";
  }
  if (f == "newid" || f == "newsequentialid") return "qm_newid()";
  if (f == "round") {
    need(2, 3);
    return "qm_round(" + args() + ")";
  }
  if (f == "ceiling") {
    need(1, 1);
    return "qm_ceiling(" + arg(0) + ")";
  }
  if (f == "floor") {
    need(1, 1);
    return "qm_floor(" + arg(0) + ")";
  }
  if (f == "dateadd") {
    need(3, 3);
    return "qm_dateadd(" + args() + ")";
  }
  if (f == "datediff" || f == "datediff_big") {
    need(3, 3);
    return "qm_datediff(" + args() + ")";
  }
  if (f == "datepart") {
    need(2, 2);
    return "qm_datepart(" + args() + ")";
  }
  if (f == "year" || f == "month" || f == "day") {
    need(1, 1);
    return "qm_datepart('" + f + "', " + arg(0) + ")";
  }
  if (f == "eomonth") {
    need(1, 1);
    // Casting the date to varchar(7) keeps its year and month, appending -01 gives the first of
    // that month, and adding one month and then subtracting one day gives the month's last day.
    return "qm_cast(qm_dateadd('day', -1, qm_dateadd('month', 1, qm_cast(qm_cast(" + arg(0) +
           ", 'date', 0, 0), 'varchar(7)', 0, 0) || '-01')), 'date', 0, 0)";
  }
  if (f == "datefromparts") {
    need(3, 3);
    // The three parts are zero-padded into a year-month-day string and cast to date.
    return "qm_cast(printf('%04d-%02d-%02d', " + args() + "), 'date', 0, 0)";
  }
  if (f == "isdate") return "qm_isdate(" + arg(0) + ")";
  if (f == "isnumeric") return "qm_isnumeric(" + arg(0) + ")";
  if (f == "object_id") {
    need(1, 2);
    return "qm_object_id(" + args() + ")";
  }
  if (f == "object_name") return "qm_object_name(" + args() + ")";
  if (f == "col_name") {
    need(2, 2);
    return "qm_col_name(" + args() + ")";
  }
  if (f == "type_name" || f == "type_id") {
    need(1, 1);
    return "qm_" + f + "(" + arg(0) + ")";
  }
  if (f == "db_name") return "qm_db_name(" + args() + ")";
  if (f == "db_id") return "qm_db_id(" + args() + ")";
  if (f == "schema_name") return "qm_schema_name(" + args() + ")";
  if (f == "schema_id") return "qm_schema_id(" + args() + ")";
  if (f == "columnproperty") {
    need(3, 3);
    return "qm_columnproperty(" + args() + ")";
  }
  if (f == "objectproperty" || f == "objectpropertyex") {
    need(2, 2);
    return "qm_objectproperty(" + args() + ")";
  }
  if (f == "serverproperty") {
    need(1, 1);
    return "qm_serverproperty(" + arg(0) + ")";
  }
  // The several user and login functions each share one qm_ call.
  if (f == "user_name" || f == "current_user" || f == "session_user") return "qm_user_name()";
  if (f == "suser_sname" || f == "suser_name" || f == "original_login") return "qm_suser_sname()";
  if (f == "host_name") return "qm_host_name()";
  if (f == "app_name") return "qm_app_name()";
  if (f == "scope_identity") return "qm_scope_identity()";
  if (f == "ident_current") {
    need(1, 1);
    return "qm_ident_current(" + arg(0) + ")";
  }
  if (f == "ident_seed" || f == "ident_incr") {
    need(1, 1);
    return "qm_ident_property(" + arg(0) + ", '" + (f == "ident_seed" ? "seed" : "incr") + "')";
  }
  // @@identity written as a function name is handled like scope_identity.
  if (f == "@@identity") return "qm_scope_identity()";
  if (f == "error_message" || f == "error_number") return "NULL";
  if (f == "choose") {
    // choose(i, a, b) becomes CASE i WHEN 1 THEN a WHEN 2 THEN b END, so an index outside the list
    // gives NULL.
    std::string s = "CASE " + arg(0);
    for (size_t k = 1; k < e.Args.size(); ++k) s += " WHEN " + std::to_string(k) + " THEN " + arg(k);
    return s + " END";
  }
  if (f == "fulltextserviceproperty") return "0";
  if (f == "databasepropertyex") {
    need(2, 2);
    // Only these property names get fixed answers, and any other gives NULL.
    return "CASE lower(" + arg(1) +
           ") WHEN 'status' THEN 'ONLINE' WHEN 'collation' THEN 'SQL_Latin1_General_CP1_CI_AS' "
           "WHEN 'recovery' THEN 'SIMPLE' WHEN 'updateability' THEN 'READ_WRITE' WHEN 'useraccess' THEN 'MULTI_USER' "
           "ELSE NULL END";
  }
  if (f == "is_srvrolemember" || f == "is_member" || f == "has_dbaccess") return "1";
  // str(x) is written as a number right-aligned in ten characters with no decimals.
  if (f == "str") return "printf('%10.0f', " + arg(0) + ")";
  // A name not handled above fails with error 195.
  throw SqlError(195, "'" + f + "' is not a recognized built-in function name.", 15, 10);
}

// Recursively translates an expression node: names are quoted, operators are mapped where SQLite
// differs, and subqueries go back through Query without collecting types.
std::string Translator::TranslateExpr(const Expr& e) {
  switch (e.K) {
    case Expr::Kind::Literal: return LiteralSql(e);
    case Expr::Kind::Column: {
      // While RowPrefix is set, each column reference becomes that prefix followed by the bare
      // column name, with any qualifier dropped.
      if (!RowPrefix.empty()) return RowPrefix + Q(e.Parts.back());
      if (e.Parts.size() == 1) return Q(e.Parts[0]);
      return Q(e.Parts[e.Parts.size() - 2]) + "." + Q(e.Parts.back());
    }
    case Expr::Kind::Star: return "*";
    case Expr::Kind::Variable: {
      // Variables must be declared in the session state, or they fail with error 137; they are
      // written under their T-SQL name, which SQLite reads as a named parameter.
      if (!state_.Variables.count(e.Text))
        throw SqlError(137, "Must declare the scalar variable \"" + e.Text + "\".", 15, 2);
      return e.Text;
    }
    case Expr::Kind::SystemVariable:
      if (e.Text == "identity") return "qm_scope_identity()";
      return "qm_sysvar('" + e.Text + "')";
    case Expr::Kind::Function: return Function(e);
    case Expr::Kind::Unary: {
      if (e.Text == "not") return "(NOT " + TranslateExpr(*e.Args[0]) + ")";
      if (e.Text == "+") return TranslateExpr(*e.Args[0]);
      // A minus on a numeric literal is folded into the literal itself, so a large literal that
      // LiteralSql sends as quoted text stays text with the sign inside: -12345678901234567890
      // becomes '-12345678901234567890'.
      if (e.Text == "-" && e.Args[0]->K == Expr::Kind::Literal && e.Args[0]->LiteralKind == TokenKind::Number) {
        std::string inner = LiteralSql(*e.Args[0]);
        if (inner[0] == '\'') return "'-" + inner.substr(1);
        return "-" + inner;
      }
      return "(" + e.Text + " " + TranslateExpr(*e.Args[0]) + ")";
    }
    case Expr::Kind::Binary: {
      const std::string& op = e.Text;
      if (op == "+" || op == "-") return Plus(e, op.c_str());
      std::string a = TranslateExpr(*e.Args[0]), b = TranslateExpr(*e.Args[1]);
      // For bitwise operators, % and *, an operand that is a binary literal is read as its integer
      // value.
      if (op == "&" || op == "|" || op == "^" || op == "%" || op == "*") {
        // A binary constant in arithmetic is the integer its bytes spell: sysstat & 0xf.
        a = IntegerOfBinary(*e.Args[0]).value_or(a);
        b = IntegerOfBinary(*e.Args[1]).value_or(b);
      }
      if (op == "and") return "(" + a + " AND " + b + ")";
      if (op == "or") return "(" + a + " OR " + b + ")";
      // Division goes through qm_div rather than SQLite's own operator.
      if (op == "/") return "qm_div(" + a + ", " + b + ")";
      // SQLite has no exclusive-or operator; (a | b) - (a & b) keeps the bits set in exactly one
      // operand, so 5 ^ 3 becomes 7 - 1, which is 6.
      if (op == "^") return "((" + a + " | " + b + ") - (" + a + " & " + b + "))";
      if (op == "||") return "(" + a + " || " + b + ")";
      // Other operators, comparisons among them, are written as infix between the translated
      // operands.
      return "(" + a + " " + op + " " + b + ")";
    }
    case Expr::Kind::Case: {
      // Args hold the optional CASE operand first, then the WHEN/THEN pairs, then the optional
      // ELSE value last.
      std::string sql = "CASE";
      size_t k = 0;
      if (e.HasCaseOperand) sql += " " + TranslateExpr(*e.Args[k++]);
      size_t pairsEnd = e.Args.size() - (e.HasElse ? 1 : 0);
      for (; k + 1 < pairsEnd + 1 && k < pairsEnd; k += 2)
        sql += " WHEN " + TranslateExpr(*e.Args[k]) + " THEN " + TranslateExpr(*e.Args[k + 1]);
      if (e.HasElse) sql += " ELSE " + TranslateExpr(*e.Args.back());
      return sql + " END";
    }
    case Expr::Kind::Cast:
      // The target type travels as its declaration text, together with the conversion style and
      // whether this is a TRY_CAST.
      return "qm_cast(" + TranslateExpr(*e.Args[0]) + ", " + QuoteSqliteText(TypeDeclaration(*e.CastType)) + ", " +
             std::to_string(e.Style) + ", " + (e.TryCast ? "1" : "0") + ")";
    // Subqueries push their own frames above the current ones, so their columns can refer to outer
    // aliases.
    case Expr::Kind::Subquery: return "(" + Query(*e.Query, nullptr, nullptr) + ")";
    case Expr::Kind::Exists: return "EXISTS (" + Query(*e.Query, nullptr, nullptr) + ")";
    case Expr::Kind::InList: {
      std::string sql = TranslateExpr(*e.Args[0]) + (e.Not ? " NOT IN (" : " IN (");
      for (size_t k = 1; k < e.Args.size(); ++k) sql += (k > 1 ? ", " : "") + TranslateExpr(*e.Args[k]);
      return "(" + sql + "))";
    }
    case Expr::Kind::InSelect:
      return "(" + TranslateExpr(*e.Args[0]) + (e.Not ? " NOT IN (" : " IN (") + Query(*e.Query, nullptr, nullptr) +
             "))";
    case Expr::Kind::Between:
      return "(" + TranslateExpr(*e.Args[0]) + (e.Not ? " NOT BETWEEN " : " BETWEEN ") + TranslateExpr(*e.Args[1]) +
             " AND " + TranslateExpr(*e.Args[2]) + ")";
    case Expr::Kind::Like:
      // SQLite's LIKE knows no [0-9] classes; qm_like matches as SQL Server does.
      return std::string(e.Not ? "(NOT " : "(") + "qm_like(" + TranslateExpr(*e.Args[0]) + ", " +
             TranslateExpr(*e.Args[1]) + (e.Args.size() > 2 ? ", " + TranslateExpr(*e.Args[2]) : std::string()) + "))";
    case Expr::Kind::IsNull: return "(" + TranslateExpr(*e.Args[0]) + (e.Not ? " IS NOT NULL)" : " IS NULL)");
    case Expr::Kind::Paren: return "(" + TranslateExpr(*e.Args[0]) + ")";
    // A bare DEFAULT in an expression fails with SQL Server's keyword syntax error.
    case Expr::Kind::Default: throw SqlError(156, "Incorrect syntax near the keyword 'DEFAULT'.", 15);
  }
  return "NULL";
}

// Infers an expression's SQL Server type without running it; an empty result means unknown.
std::optional<SqlType> Translator::InferType(const Expr& e) {
  switch (e.K) {
    case Expr::Kind::Literal: return LiteralType(e);
    case Expr::Kind::Column: return ColumnType(e.Parts);
    case Expr::Kind::Variable: {
      auto it = state_.Variables.find(e.Text);
      if (it == state_.Variables.end()) return std::nullopt;
      return it->second.Type;
    }
    case Expr::Kind::SystemVariable:
      if (e.Text == "version") return SqlType{TypeId::NVarChar, 300};
      if (e.Text == "servername" || e.Text == "servicename" || e.Text == "language")
        return SqlType{TypeId::NVarChar, 128};
      if (e.Text == "identity") return SqlType{TypeId::Numeric, 0, 38, 0};
      if (e.Text == "spid" || e.Text == "langid" || e.Text == "datefirst") return SqlType{TypeId::SmallInt};
      if (e.Text == "dbts") return SqlType{TypeId::VarBinary, 8};
      if (e.Text == "textsize" || e.Text == "rowcount" || e.Text == "trancount" || e.Text == "error")
        return SqlType{TypeId::Int};
      return std::nullopt;
    case Expr::Kind::Cast: return e.CastType;
    case Expr::Kind::Paren: return InferType(*e.Args[0]);
    case Expr::Kind::Unary:
      // Logical and comparison results get no type.
      if (e.Text == "not") return std::nullopt;
      return InferType(*e.Args[0]);
    case Expr::Kind::Binary: {
      if (e.Text == "and" || e.Text == "or" || e.Text == "=" || e.Text == "<>" || e.Text == "<" || e.Text == ">" ||
          e.Text == "<=" || e.Text == ">=")
        return std::nullopt;
      auto a = InferType(*e.Args[0]), b = InferType(*e.Args[1]);
      // Concatenated strings add their lengths within the type's limit, so varchar(10) +
      // nvarchar(5) gives nvarchar(15); any max, text or ntext operand gives a max type.
      if (e.Text == "+" && IsStringType(a) && IsStringType(b)) {
        bool unicode = a->IsUnicode() || b->IsUnicode();
        int limit = unicode ? 4000 : 8000;
        if (a->IsMax() || b->IsMax() || a->Id == TypeId::Text || b->Id == TypeId::NText || a->Id == TypeId::NText)
          return SqlType{unicode ? TypeId::NVarChar : TypeId::VarChar, kMaxLength};
        return SqlType{unicode ? TypeId::NVarChar : TypeId::VarChar, std::min(limit, a->Length + b->Length)};
      }
      // A date plus or minus a number keeps the date's type.
      if ((e.Text == "+" || e.Text == "-") && IsDateType(a) && IsNumberType(b)) return a;
      if (IsNumberType(a) && IsNumberType(b)) return ArithmeticResult(*a, *b);
      return std::nullopt;
    }
    case Expr::Kind::Case: {
      // The widest of the branch types, so no branch's value is cut.
      std::optional<SqlType> result;
      // Starts at the first THEN value, skipping the CASE operand when there is one; each later
      // THEN value is two entries on.
      size_t k = e.HasCaseOperand ? 2 : 1;
      size_t pairsEnd = e.Args.size() - (e.HasElse ? 1 : 0);
      std::vector<const Expr*> branches;
      for (; k < pairsEnd; k += 2) branches.push_back(e.Args[k].get());
      if (e.HasElse) branches.push_back(e.Args.back().get());
      for (const Expr* b : branches) {
        auto t = InferType(*b);
        if (!t) continue;
        if (!result) {
          result = t;
          continue;
        }
        // Two string branches merge into the longer length, unicode if either is, so varchar(5)
        // and nvarchar(20) give nvarchar(20). Two numeric branches merge through ArithmeticResult,
        // and any other mismatch makes the type unknown.
        if (IsStringType(result) && IsStringType(t)) {
          bool unicode = result->IsUnicode() || t->IsUnicode();
          bool max = result->IsMax() || t->IsMax() || result->IsLob() || t->IsLob();
          int length = std::max(result->Length, t->Length);
          result = SqlType{unicode ? TypeId::NVarChar : TypeId::VarChar,
                           max ? kMaxLength : std::min(length, unicode ? 4000 : 8000)};
        } else if (IsNumberType(result) && IsNumberType(t)) {
          result = ArithmeticResult(*result, *t);
        } else if (!(*result == *t)) {
          return std::nullopt;
        }
      }
      return result;
    }
    case Expr::Kind::Subquery: {
      // A scalar subquery takes the type of its first select item, inferred in a freshly opened
      // scope.
      if (e.Query->Specs.empty() || e.Query->NestedIndex[0] >= 0) return std::nullopt;
      bool known = false;
      auto cols = ItemColumns(e.Query->Specs[0], known);
      if (cols.empty()) return std::nullopt;
      return cols[0].second;
    }
    case Expr::Kind::Function: {
      const std::string& f = e.Text;
      auto first = [&]() -> std::optional<SqlType> { return e.Args.empty() ? std::nullopt : InferType(*e.Args[0]); };
      // count is int and count_big bigint.
      if (f == "count") return SqlType{TypeId::Int};
      if (f == "count_big" || f == "datediff_big") return SqlType{TypeId::BigInt};
      if (f == "getdate" || f == "getutcdate") return SqlType{TypeId::DateTime};
      if (f == "sysdatetime" || f == "sysutcdatetime") return SqlType{TypeId::DateTime2, 0, 0, 7};
      if (f == "sysdatetimeoffset") return SqlType{TypeId::DateTimeOffset, 0, 0, 7};
      if (f == "newid" || f == "newsequentialid") return SqlType{TypeId::UniqueIdentifier};
      // Ranking functions are bigint, and the other functions listed here are int.
      if (f == "len" || f == "charindex" || f == "datediff" || f == "datepart" || f == "year" || f == "month" ||
          f == "day" || f == "object_id" || f == "type_id" || f == "db_id" || f == "schema_id" ||
          f == "columnproperty" || f == "objectproperty" || f == "objectpropertyex" || f == "isdate" ||
          f == "isnumeric" || f == "row_number" || f == "rank" || f == "dense_rank" || f == "ntile" ||
          f == "patindex" || f == "ascii" || f == "unicode")
        return SqlType{f == "row_number" || f == "rank" || f == "dense_rank" ? TypeId::BigInt : TypeId::Int};
      if (f == "datalength") return SqlType{TypeId::Int};
      if (f == "db_name" || f == "object_name" || f == "schema_name" || f == "col_name" || f == "type_name" ||
          f == "user_name" || f == "suser_sname" || f == "suser_name" || f == "host_name" || f == "app_name" ||
          f == "current_user" || f == "original_login")
        return SqlType{TypeId::NVarChar, 128};
      if (f == "serverproperty") return SqlType{TypeId::SqlVariant};
      if (f == "quotename") return SqlType{TypeId::NVarChar, 258};
      if (f == "scope_identity" || f == "ident_current" || f == "ident_seed" || f == "ident_incr")
        return SqlType{TypeId::Numeric, 0, 38, 0};
      if (f == "sum") {
        auto t = first();
        if (!t) return std::nullopt;
        // Sums of small integer types are int, decimal sums keep their scale at precision 38,
        // smallmoney sums are money, and real sums are float.
        if (t->Id == TypeId::TinyInt || t->Id == TypeId::SmallInt || t->Id == TypeId::Int || t->Id == TypeId::Bit)
          return SqlType{TypeId::Int};
        if (t->Id == TypeId::Decimal || t->Id == TypeId::Numeric) return SqlType{t->Id, 0, 38, t->Scale};
        if (t->Id == TypeId::SmallMoney) return SqlType{TypeId::Money};
        if (t->Id == TypeId::Real) return SqlType{TypeId::Float};
        return t;
      }
      if (f == "avg") {
        auto t = first();
        if (!t) return std::nullopt;
        if (t->Id == TypeId::TinyInt || t->Id == TypeId::SmallInt || t->Id == TypeId::Int || t->Id == TypeId::Bit)
          return SqlType{TypeId::Int};
        // Decimal averages get precision 38 and a scale of at least 6, so the average of a
        // decimal(10,2) column is decimal(38,6).
        if (t->Id == TypeId::Decimal || t->Id == TypeId::Numeric)
          return SqlType{TypeId::Decimal, 0, 38, std::max(6, t->Scale)};
        if (t->Id == TypeId::Real) return SqlType{TypeId::Float};
        return t;
      }
      if (f == "min" || f == "max" || f == "isnull" || f == "abs" || f == "upper" || f == "lower" || f == "ltrim" ||
          f == "rtrim" || f == "trim" || f == "reverse" || f == "replace" || f == "lag" || f == "lead" ||
          f == "first_value" || f == "last_value" || f == "round" || f == "ceiling" || f == "floor" || f == "nullif" ||
          f == "dateadd") {
        // dateadd keeps its date argument's type when that is a date or time type, and otherwise
        // gives datetime.
        if (f == "dateadd" && e.Args.size() == 3) {
          auto t = InferType(*e.Args[2]);
          return t && t->IsDateTime() ? t : SqlType{TypeId::DateTime};
        }
        if (f == "replace") {
          auto t = first();
          // replace can lengthen a string, so a bounded character argument widens to the full 4000
          // or 8000.
          if (t && t->IsCharacter() && !t->IsMax())
            return SqlType{t->IsUnicode() ? TypeId::NVarChar : TypeId::VarChar, t->IsUnicode() ? 4000 : 8000};
          return t;
        }
        return first();
      }
      if (f == "coalesce") {
        // coalesce takes the type of the first argument whose type is known.
        for (const auto& a : e.Args)
          if (auto t = InferType(*a)) return t;
        return std::nullopt;
      }
      if (f == "substring" || f == "left" || f == "right") {
        auto t = first();
        // substring, left and right keep the argument's character type and length, with a length
        // of at least 1.
        if (t && t->IsCharacter())
          return SqlType{t->IsUnicode() ? TypeId::NVarChar : TypeId::VarChar,
                         t->IsMax() ? kMaxLength : std::max(1, t->Length)};
        return t;
      }
      if (f == "concat" || f == "concat_ws" || f == "string_agg") {
        // string_agg always gives a max type. concat and concat_ws give max only when some
        // argument is a large object, and unicode when any argument is.
        bool unicode = false, max = f == "string_agg";
        for (const auto& a : e.Args) {
          auto t = InferType(*a);
          if (t && t->IsUnicode()) unicode = true;
          if (t && t->IsLob()) max = true;
        }
        return SqlType{unicode ? TypeId::NVarChar : TypeId::VarChar, max ? kMaxLength : (unicode ? 4000 : 8000)};
      }
      if (f == "replicate") {
        auto t = first();
        bool unicode = t && t->IsUnicode();
        if (t && t->IsLob()) return SqlType{unicode ? TypeId::NVarChar : TypeId::VarChar, kMaxLength};
        return SqlType{unicode ? TypeId::NVarChar : TypeId::VarChar, unicode ? 4000 : 8000};
      }
      if (f == "space") return SqlType{TypeId::VarChar, 8000};
      if (f == "char") return SqlType{TypeId::Char, 1};
      if (f == "nchar") return SqlType{TypeId::NChar, 1};
      if (f == "power" || f == "sqrt" || f == "exp" || f == "log" || f == "log10" || f == "rand" || f == "pi" ||
          f == "sin" || f == "cos" || f == "tan" || f == "atan" || f == "asin" || f == "acos" || f == "square")
        return SqlType{TypeId::Float};
      if (f == "eomonth" || f == "datefromparts") return SqlType{TypeId::Date};
      // iif takes the type of its true branch.
      if (f == "iif" && e.Args.size() == 3) return InferType(*e.Args[1]);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

}  // namespace tds
